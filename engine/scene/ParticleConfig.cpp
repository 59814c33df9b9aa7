/*
 * Turns the JSON text of a particle effect into a ParticleConfig. load resolves the asset name and
 * hands the full path to ParticleConfigCache, which calls back into parse when it has no current
 * copy. parse fills a local config that starts from the defaults, passing each member through a
 * Reader that checks shape and range. Errors are collected rather than returned at once, so the
 * caller's config is written only after the whole text has passed.
 */
#include "scene/ParticleConfig.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "scene/ParticleConfigCache.h"

#include <json/json.h>

#include <cmath>
#include <memory>

namespace eng {

namespace {

// Reads optional members into their fields, remembering the first member of a wrong shape.
class Reader {
public:
    // Keeps a reference, not a copy, so the root must outlive the reader.
    explicit Reader(const Json::Value& root) : m_root(root) {}

    // A missing or null member leaves out as it was, which is how defaults survive. The limits are
    // inclusive and are checked as double, before the value is narrowed to float. The other
    // readers treat missing and bad members the same way.
    void number(const char* key, float& out, float min = -1e9f, float max = 1e9f) {
        const Json::Value& v = m_root[key];
        if (v.isNull()) return;
        if (!v.isNumeric() || !std::isfinite(v.asDouble()) || v.asDouble() < min || v.asDouble() > max) {
            bad(key);
            return;
        }
        out = v.asFloat();
    }
    void integer(const char* key, int& out, int min, int max) {
        const Json::Value& v = m_root[key];
        if (v.isNull()) return;
        // A number such as 50.0 counts as integral and is accepted; 50.5 is not.
        if (!v.isIntegral() || v.asInt64() < min || v.asInt64() > max) {
            bad(key);
            return;
        }
        out = v.asInt();
    }
    void vec2(const char* key, Vec2& out) {
        const Json::Value& v = m_root[key];
        if (v.isNull()) return;
        if (!v.isArray() || v.size() != 2 || !v[0].isNumeric() || !v[1].isNumeric()) {
            bad(key);
            return;
        }
        out = Vec2(v[0].asFloat(), v[1].asFloat());
    }
    void color(const char* key, Color4F& out) {
        const Json::Value& v = m_root[key];
        if (v.isNull()) return;
        if (!v.isArray() || v.size() != 4) {
            bad(key);
            return;
        }
        // Collected locally first, so a bad fourth component cannot leave the colour half changed.
        // The 0 to 1 range holds for the colour variances too, as they are read through here.
        float c[4];
        for (Json::ArrayIndex i = 0; i < 4; ++i) {
            if (!v[i].isNumeric() || v[i].asDouble() < 0 || v[i].asDouble() > 1) {
                bad(key);
                return;
            }
            c[i] = v[i].asFloat();
        }
        out = Color4F(c[0], c[1], c[2], c[3]);
    }
    void string(const char* key, std::string& out) {
        const Json::Value& v = m_root[key];
        if (v.isNull()) return;
        if (!v.isString()) {
            bad(key);
            return;
        }
        out = v.asString();
    }
    void bad(const char* key) {
        // Later errors are dropped, so the log names the first bad member in the order parse reads
        // them, not in file order.
        if (m_bad.empty()) m_bad = key;
    }
    const std::string& firstBad() const { return m_bad; }

private:
    const Json::Value& m_root;
    std::string m_bad;
};

} // namespace

bool ParticleConfig::parse(const std::string& text, const std::string& name, ParticleConfig& out) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> jsonReader(builder.newCharReader());
    if (!jsonReader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject()) {
        log("PARTICLE: \"%s\" is not a JSON object", name.c_str());
        return false;
    }
    // Work on a copy with the default values; out stays untouched on every failing path.
    ParticleConfig c;
    Reader r(root);
    r.string("texture", c.texture);
    r.integer("maxParticles", c.maxParticles, 1, 10000);
    r.number("duration", c.duration, -1);
    r.number("emissionRate", c.emissionRate, -1);
    // Zero passes here and is turned down after the reads, with a message of its own.
    r.number("life", c.life, 0);
    r.number("lifeVariance", c.lifeVariance, 0);
    r.number("angle", c.angle);
    r.number("angleVariance", c.angleVariance, 0);
    r.number("speed", c.speed);
    r.number("speedVariance", c.speedVariance, 0);
    r.vec2("gravity", c.gravity);
    r.number("radialAccel", c.radialAccel);
    r.number("radialAccelVariance", c.radialAccelVariance, 0);
    r.number("tangentialAccel", c.tangentialAccel);
    r.number("tangentialAccelVariance", c.tangentialAccelVariance, 0);
    r.vec2("sourcePositionVariance", c.sourcePositionVariance);
    r.number("startSize", c.startSize, 0);
    r.number("startSizeVariance", c.startSizeVariance, 0);
    r.number("endSize", c.endSize, -1);
    r.number("endSizeVariance", c.endSizeVariance, 0);
    r.number("startSpin", c.startSpin);
    r.number("startSpinVariance", c.startSpinVariance, 0);
    r.number("endSpin", c.endSpin);
    r.number("endSpinVariance", c.endSpinVariance, 0);
    r.color("startColor", c.startColor);
    r.color("startColorVariance", c.startColorVariance);
    r.color("endColor", c.endColor);
    r.color("endColorVariance", c.endColorVariance);
    // Preset to the default name, so a file without this member takes the first branch below,
    // while an unknown word is reported as bad.
    std::string positionType = "free";
    r.string("positionType", positionType);
    if (positionType == "free")
        c.positionType = PositionType::Free;
    else if (positionType == "relative")
        c.positionType = PositionType::Relative;
    else if (positionType == "grouped")
        c.positionType = PositionType::Grouped;
    else
        r.bad("positionType");
    // Either a preset name or an object with unsigned "src" and "dst" numbers, which are passed on
    // without checking that they are known blend factors. Without the member the default blend
    // stays.
    const Json::Value& blend = root["blend"];
    if (!blend.isNull()) {
        if (blend.isString() && blend.asString() == "additive")
            c.blend = BlendFunc::additive();
        else if (blend.isString() && blend.asString() == "alpha")
            c.blend = BlendFunc::alphaNonPremultiplied();
        else if (blend.isObject() && blend["src"].isUInt() && blend["dst"].isUInt())
            c.blend = BlendFunc{blend["src"].asUInt(), blend["dst"].asUInt()};
        else
            r.bad("blend");
    }
    if (!r.firstBad().empty()) {
        log("PARTICLE: \"%s\": bad value for \"%s\"", name.c_str(), r.firstBad().c_str());
        return false;
    }
    // Must come before the rate is worked out below, which divides by life.
    if (c.life <= 0) {
        log("PARTICLE: \"%s\": particles need a positive \"life\"", name.c_str());
        return false;
    }
    // Any negative rate means automatic: as many particles per second as keep maxParticles alive
    // for one life. With maxParticles 100 and life 2 that gives 50 per second. An explicit 0 is
    // kept as it is.
    if (c.emissionRate < 0) c.emissionRate = float(c.maxParticles) / c.life;
    out = c;
    return true;
}

bool ParticleConfig::load(const std::string& file, ParticleConfig& out) {
    FileUtils& files = FileUtils::getInstance();
    if (file.empty() || !files.isFileExist(file)) {
        log("PARTICLE: cannot open \"%s\"", file.c_str());
        return false;
    }
    // The full path identifies the file to the cache; the name as given is passed along for log
    // lines.
    return ParticleConfigCache::getInstance().load(files.fullPathForFilename(file), file, out);
}

} // namespace eng
