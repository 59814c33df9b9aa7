/*
 * Reads the JSON text of a layout into a LayoutDocument, or fails with one error message.
 * parseLayoutDocument has JsonCpp build the value tree and hands it to a Parser, which walks it
 * recursively: document reads the sequences, then node descends from the root through commonKey
 * into the children. Sequences come first because a node's animations refer to them by name and
 * are stored with their index. The small read functions check type and range and just return
 * false; the Parser methods turn that into a message. On failure the output is reset.
 */
#include "layout/LayoutDocument.h"

#include <json/json.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>

namespace eng {

namespace {

// Compared for equality in document, so a lower number is refused just like a higher one.
constexpr int kFormatVersion = 1;
// The root has depth 0, so a node at depth 64 is still accepted and one at 65 is not.
constexpr int kMaxNodeDepth = 64;
constexpr double kMaxDuration = 3600; // one hour: anything longer is a typo

// Collects the first error; every check returns false once something failed.
class Parser {
  public:
    explicit Parser(std::string& error) : m_error(error) {}

    // Returning false lets a check report and leave in one statement. The place goes before the
    // message, as in "root/children[2]: node without 'class'"; with an empty place the message
    // stands alone.
    bool fail(const std::string& where, const std::string& what) {
        if (m_error.empty())
            m_error = where.empty() ? what : where + ": " + what;
        return false;
    }

    bool document(const Json::Value& v, LayoutDocument& out);

  private:
    bool node(const Json::Value& v, const std::string& where, int depth, const LayoutDocument& doc,
              NodeSpec& out);
    bool commonKey(const std::string& key, const Json::Value& v, const std::string& where,
                   const LayoutDocument& doc, int depth, NodeSpec& out, bool& handled);
    bool sequences(const Json::Value& v, LayoutDocument& out);
    bool animations(const Json::Value& v, const std::string& where, const LayoutDocument& doc, NodeSpec& out);
    bool keyframeValue(AnimatedProperty property, const Json::Value& v, const std::string& where,
                       KeyframeValue& out);
    bool value(const Json::Value& v, const std::string& where, int depth, LayoutValue& out);

    // The caller's string, which must outlive the parser and be empty at the start, since fail
    // writes only into an empty one.
    std::string& m_error;
    size_t m_trackCount = 0; // tracks of every node read so far
};

// A key that is absent from an object reads as a JSON null, which is not numeric, so required
// numbers need no separate test for presence. Booleans are ruled out so that true cannot pass as
// 1.
bool isFiniteNumber(const Json::Value& v) {
    return v.isNumeric() && !v.isBool() && std::isfinite(v.asDouble());
}

bool readNumber(const Json::Value& v, float& out) {
    if (!isFiniteNumber(v))
        return false;
    double d = v.asDouble();
    // The limit is tested on the double, before it is narrowed to float; 1e9 itself still passes.
    if (std::fabs(d) > 1e9)
        return false; // keeps every coordinate a sane float
    out = static_cast<float>(d);
    return true;
}

bool readInt(const Json::Value& v, int lo, int hi, int& out) {
    if (!isFiniteNumber(v))
        return false;
    double d = v.asDouble();
    // Whole numbers written with a fraction pass, so 3.0 gives 3 while 3.5 fails. The range test
    // must come before the cast, because converting a double that does not fit an int is
    // undefined.
    if (d != std::floor(d) || d < lo || d > hi)
        return false;
    out = static_cast<int>(d);
    return true;
}

bool readVec2(const Json::Value& v, Vec2& out) {
    if (!v.isArray() || v.size() != 2)
        return false;
    // When only the second number is bad, out.x has already been overwritten, so callers must not
    // use out after a failure.
    return readNumber(v[0], out.x) && readNumber(v[1], out.y);
}

bool readColor(const Json::Value& v, Color3B& out) {
    if (!v.isArray() || v.size() != 3)
        return false;
    // The components are gathered here first, so out changes only when all three are valid; their
    // range makes the casts to uint8_t lossless.
    int c[3];
    for (Json::ArrayIndex i = 0; i < 3; ++i)
        if (!readInt(v[i], 0, 255, c[i]))
            return false;
    out = Color3B(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]));
    return true;
}

// 12 (points) or "25%" (of the parent's length).
bool readLength(const Json::Value& v, LayoutLength& out) {
    if (v.isString()) {
        std::string s = v.asString();
        // At least one character must stand before the percent sign, so "%" alone fails.
        if (s.size() < 2 || s.back() != '%')
            return false;
        s.pop_back();
        char* end = nullptr;
        double d = std::strtod(s.c_str(), &end);
        // strtod stops at the first character it cannot use, so the whole rest must be consumed:
        // "25%" becomes "25" and gives 25, not 0.25, while "25x%" stops at the x and fails. The
        // first test catches text that holds no number.
        if (end == s.c_str() || *end != '\0' || !std::isfinite(d) || std::fabs(d) > 1e6)
            return false;
        out.value = static_cast<float>(d);
        out.percent = true;
        return true;
    }
    out.percent = false;
    return readNumber(v, out.value);
}

bool readLengthPair(const Json::Value& v, LayoutLength& a, LayoutLength& b) {
    return v.isArray() && v.size() == 2 && readLength(v[0], a) && readLength(v[1], b);
}

bool readScale(const Json::Value& v, Vec2& out) {
    float s = 0;
    // A single number scales both axes, so 2 gives (2, 2); anything else must be a pair such as
    // [2, 3].
    if (readNumber(v, s)) {
        out = Vec2(s, s);
        return true;
    }
    return readVec2(v, out);
}

bool readCorner(const std::string& s, LayoutCorner& out) {
    static const struct {
        const char* name;
        LayoutCorner corner;
    } kNames[] = {{"bottomLeft", LayoutCorner::BottomLeft},
                  {"topLeft", LayoutCorner::TopLeft},
                  {"topRight", LayoutCorner::TopRight},
                  {"bottomRight", LayoutCorner::BottomRight},
                  {"center", LayoutCorner::Center}};
    for (const auto& n : kNames) {
        if (s == n.name) {
            out = n.corner;
            return true;
        }
    }
    return false;
}

bool readTarget(const Json::Value& v, LayoutTarget& out) {
    if (!v.isString())
        return false;
    if (v.asString() == "root")
        out = LayoutTarget::Root;
    else if (v.asString() == "owner")
        out = LayoutTarget::Owner;
    else
        return false;
    return true;
}

bool Parser::value(const Json::Value& v, const std::string& where, int depth, LayoutValue& out) {
    // Callers start at depth 0 and each list adds one. In [[[[1]]]] the number sits at depth 4 and
    // passes; with one more pair of brackets it sits at 5 and fails.
    if (depth > 4)
        return fail(where, "lists nested too deeply");
    if (v.isBool())
        out = LayoutValue(v.asBool());
    else if (v.isString())
        out = LayoutValue(v.asString());
    else if (v.isNumeric()) {
        if (!std::isfinite(v.asDouble()))
            return fail(where, "number out of range");
        out = LayoutValue(v.asDouble());
    } else if (v.isArray()) {
        std::vector<LayoutValue> list;
        for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
            LayoutValue item;
            // The nested call has already reported the error under the same place, so it is only
            // passed on.
            if (!value(v[i], where, depth + 1, item))
                return false;
            list.push_back(std::move(item));
        }
        out = LayoutValue(std::move(list));
    } else if (v.isNull()) {
        out = LayoutValue();
    } else {
        return fail(where, "an object is not a property value");
    }
    return true;
}

bool Parser::keyframeValue(AnimatedProperty property, const Json::Value& v, const std::string& where,
                           KeyframeValue& out) {
    // Stays false unless a case accepts the value. Each case fills just the fields its property
    // uses; the others keep the defaults of KeyframeValue.
    bool ok = false;
    switch (property) {
    case AnimatedProperty::Position: {
        Vec2 p;
        ok = readVec2(v, p);
        out.x = p.x;
        out.y = p.y;
        break;
    }
    case AnimatedProperty::Scale: {
        Vec2 s;
        ok = readScale(v, s);
        out.x = s.x;
        out.y = s.y;
        break;
    }
    case AnimatedProperty::Rotation:
        ok = readNumber(v, out.x);
        break;
    case AnimatedProperty::Opacity: {
        // Opacity must be a whole number in the file but is stored in the float x, where
        // in-between values can be represented.
        int o = 0;
        ok = readInt(v, 0, 255, o);
        out.x = static_cast<float>(o);
        break;
    }
    case AnimatedProperty::Visible:
        ok = v.isBool();
        if (ok)
            out.visible = v.asBool();
        break;
    case AnimatedProperty::Color:
        ok = readColor(v, out.color);
        break;
    }
    if (!ok)
        return fail(where, std::string("bad value for ") + animatedPropertyName(property));
    return true;
}

bool Parser::animations(const Json::Value& v, const std::string& where, const LayoutDocument& doc,
                        NodeSpec& out) {
    if (!v.isObject())
        return fail(where, "'animations' must be an object");
    for (const std::string& seqName : v.getMemberNames()) {
        // Works only because document has read every sequence before the first node.
        int seq = doc.findSequence(seqName);
        if (seq < 0)
            return fail(where, "animation of undeclared sequence \"" + seqName + "\"");
        const Json::Value& props = v[seqName];
        if (!props.isObject())
            return fail(where, "animation \"" + seqName + "\" must be an object");
        float duration = doc.sequences[static_cast<size_t>(seq)].duration;
        for (const std::string& propName : props.getMemberNames()) {
            std::string at = where + ": animation \"" + seqName + "\" " + propName;
            NodeTrack nt;
            // The index into doc.sequences is stored instead of the name, so that list must keep
            // its order once nodes have been read.
            nt.sequence = static_cast<size_t>(seq);
            if (!animatedPropertyFromName(propName, nt.track.property))
                return fail(at, "not an animated property");
            const Json::Value& frames = props[propName];
            if (!frames.isArray() || frames.empty())
                return fail(at, "keyframes must be a non-empty list");
            for (Json::ArrayIndex i = 0; i < frames.size(); ++i) {
                const Json::Value& f = frames[i];
                if (!f.isObject())
                    return fail(at, "a keyframe must be an object");
                Keyframe k;
                // A keyframe without a time fails here too, since the absent key reads as null.
                if (!readNumber(f["time"], k.time) || k.time < 0)
                    return fail(at, "keyframe time must be >= 0");
                // The small slack forgives rounding: with a duration of 2, a keyframe at 2.00005
                // passes and one at 2.001 fails.
                if (k.time > duration + 1e-4f)
                    return fail(at, "keyframe after the end of its sequence");
                // Keeps the ascending order that KeyframeTrack requires. Equal times are allowed,
                // so 0, 1, 1, 2 passes while 0, 1, 0.5 fails.
                if (!nt.track.keyframes.empty() && k.time < nt.track.keyframes.back().time)
                    return fail(at, "keyframe times must not decrease");
                if (!f.isMember("value"))
                    return fail(at, "keyframe without value");
                if (!keyframeValue(nt.track.property, f["value"], at, k.value))
                    return false;
                // Without this key the keyframe stays Linear, the default of Keyframe. The name is
                // checked for visibility tracks as well, although their easing is replaced below.
                if (f.isMember("easing")) {
                    if (!f["easing"].isString() || !easingFromName(f["easing"].asString(), k.easing))
                        return fail(at, "unknown easing");
                }
                // A visibility change has no in-between: it happens at its keyframe.
                if (nt.track.property == AnimatedProperty::Visible)
                    k.easing = Easing::Instant;
                nt.track.keyframes.push_back(k);
            }
            out.tracks.push_back(std::move(nt));
            // One parser reads the whole tree, so this adds up over all nodes until document
            // copies it to the result.
            ++m_trackCount;
        }
    }
    return true;
}

bool Parser::commonKey(const std::string& key, const Json::Value& v, const std::string& where,
                       const LayoutDocument& doc, int depth, NodeSpec& out, bool& handled) {
    // Two results are reported: false means an error, while handled tells whether the key is one
    // that every node class shares. Only the last branch clears handled, and it still returns
    // true, so that node can keep the key as a class-specific property.
    handled = true;
    const std::string at = where + ": '" + key + "'";
    if (key == "class") {
        if (!v.isString() || v.asString().empty())
            return fail(at, "must be a class name");
        out.className = v.asString();
    } else if (key == "base") {
        if (!v.isString() || v.asString().empty())
            return fail(at, "must be a class name");
        out.baseClass = v.asString();
    } else if (key == "name") {
        if (!v.isString())
            return fail(at, "must be a text");
        out.name = v.asString();
    } else if (key == "member") {
        if (!v.isString() || v.asString().empty())
            return fail(at, "must be a member name");
        out.member = v.asString();
    } else if (key == "memberOf") {
        if (!readTarget(v, out.memberTarget))
            return fail(at, "must be \"root\" or \"owner\"");
    } else if (key == "tag") {
        int t = 0;
        // The lower bound is one above the smallest int, so -2147483648 is refused.
        if (!readInt(v, -2147483647, 2147483647, t))
            return fail(at, "must be an integer");
        out.tag = t;
    } else if (key == "z") {
        if (!readInt(v, -1000000, 1000000, out.z))
            return fail(at, "must be an integer");
    } else if (key == "position") {
        LayoutLength x, y;
        if (!readLengthPair(v, x, y))
            return fail(at, "must be [x, y] in points or \"N%\"");
        out.x = x;
        out.y = y;
    } else if (key == "positionFrom") {
        if (!v.isString() || !readCorner(v.asString(), out.corner))
            return fail(at, "unknown corner");
    } else if (key == "anchor") {
        Vec2 a;
        if (!readVec2(v, a))
            return fail(at, "must be [x, y]");
        out.anchor = a;
    } else if (key == "scale") {
        Vec2 s;
        if (!readScale(v, s))
            return fail(at, "must be a number or [x, y]");
        out.scale = s;
    } else if (key == "rotation") {
        float r = 0;
        if (!readNumber(v, r))
            return fail(at, "must be a number");
        out.rotation = r;
    } else if (key == "opacity") {
        int o = 0;
        if (!readInt(v, 0, 255, o))
            return fail(at, "must be an integer 0..255");
        out.opacity = static_cast<uint8_t>(o);
    } else if (key == "color") {
        Color3B c;
        if (!readColor(v, c))
            return fail(at, "must be [r, g, b] with 0..255");
        out.color = c;
    } else if (key == "visible" || key == "cascadeOpacity" || key == "cascadeColor") {
        if (!v.isBool())
            return fail(at, "must be true or false");
        if (key == "visible")
            out.visible = v.asBool();
        else if (key == "cascadeOpacity")
            out.cascadeOpacity = v.asBool();
        else
            out.cascadeColor = v.asBool();
    } else if (key == "size") {
        LayoutLength w, h;
        if (!readLengthPair(v, w, h))
            return fail(at, "must be [width, height] in points or \"N%\"");
        // Only lengths in points are tested for their sign: [-5, 10] fails, while a percentage is
        // taken as written.
        if ((!w.percent && w.value < 0) || (!h.percent && h.value < 0))
            return fail(at, "must not be negative");
        out.width = w;
        out.height = h;
    } else if (key == "children") {
        if (!v.isArray())
            return fail(at, "must be a list of nodes");
        for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
            // Each child is read into a fresh NodeSpec and moved into the list only when it is
            // complete. The recursion runs through node with depth + 1, and the place grows with
            // it, as in "root/children[0]/children[2]".
            NodeSpec child;
            std::ostringstream childWhere;
            childWhere << where << "/children[" << i << "]";
            if (!node(v[i], childWhere.str(), depth + 1, doc, child))
                return false;
            out.children.push_back(std::move(child));
        }
    } else if (key == "custom") {
        if (!v.isObject())
            return fail(at, "must be an object");
        for (const std::string& name : v.getMemberNames()) {
            const Json::Value& c = v[name];
            // Stricter than an ordinary property: lists and null are refused here, although value
            // would accept them.
            if (!(c.isBool() || c.isString() || isFiniteNumber(c)))
                return fail(at, "custom property \"" + name + "\" must be a boolean, number or text");
            LayoutValue lv;
            if (!value(c, at, 0, lv))
                return false;
            out.custom[name] = std::move(lv);
        }
    } else if (key == "animations") {
        // Gets the node's place rather than at, because animations adds the sequence and property
        // names itself.
        return animations(v, where, doc, out);
    } else {
        handled = false;
    }
    return true;
}

bool Parser::node(const Json::Value& v, const std::string& where, int depth, const LayoutDocument& doc,
                  NodeSpec& out) {
    // Tested before anything is read, so the recursion through children is bounded.
    if (depth > kMaxNodeDepth)
        return fail(where, "nodes nested too deeply");
    if (!v.isObject())
        return fail(where, "a node must be an object");
    // Needed up front, because the loop below sees only keys that are present and would never
    // notice a missing class.
    if (!v.isMember("class"))
        return fail(where, "node without 'class'");
    for (const std::string& key : v.getMemberNames()) {
        bool handled = false;
        if (!commonKey(key, v[key], where, doc, depth, out, handled))
            return false;
        if (handled)
            continue;
        // A key that commonKey does not know is no error here: its value is kept under its name,
        // whatever the class of the node.
        LayoutValue lv;
        if (!value(v[key], where + ": '" + key + "'", 0, lv))
            return false;
        out.properties[key] = std::move(lv);
    }
    return true;
}

bool Parser::sequences(const Json::Value& v, LayoutDocument& out) {
    if (!v.isArray())
        return fail("sequences", "must be a list");
    // Names must be unique, because findSequence returns the first match and a second sequence of
    // that name could never be reached.
    std::set<std::string> names;
    int autoPlays = 0;
    for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
        const Json::Value& s = v[i];
        std::ostringstream where;
        where << "sequences[" << i << "]";
        if (!s.isObject())
            return fail(where.str(), "must be an object");
        SequenceSpec spec;
        if (!s["name"].isString() || s["name"].asString().empty())
            return fail(where.str(), "needs a name");
        spec.name = s["name"].asString();
        if (!names.insert(spec.name).second)
            return fail(where.str(), "duplicate sequence \"" + spec.name + "\"");
        // Zero and exactly 3600 seconds are both accepted; a missing duration reads as null and
        // fails.
        if (!readNumber(s["duration"], spec.duration) || spec.duration < 0 || spec.duration > kMaxDuration)
            return fail(where.str(), "duration must be seconds >= 0");
        if (s.isMember("autoPlay")) {
            if (!s["autoPlay"].isBool())
                return fail(where.str(), "'autoPlay' must be true or false");
            spec.autoPlay = s["autoPlay"].asBool();
            // The counter moves only for sequences that do play by themselves, because && skips
            // the increment for the others. With one at most, the result of autoPlaySequence is
            // unambiguous.
            if (spec.autoPlay && ++autoPlays > 1)
                return fail(where.str(), "more than one sequence plays by itself");
        }
        if (s.isMember("next")) {
            if (!s["next"].isString())
                return fail(where.str(), "'next' must be a sequence name");
            spec.next = s["next"].asString();
        }
        out.sequences.push_back(std::move(spec));
    }
    // Done after the loop, when all names are known, so a sequence may name a later one or itself
    // as its successor. An empty name means that nothing follows.
    for (const SequenceSpec& s : out.sequences)
        if (!s.next.empty() && out.findSequence(s.next) < 0)
            return fail("sequence \"" + s.name + "\"", "'next' names no sequence");
    return true;
}

bool Parser::document(const Json::Value& v, LayoutDocument& out) {
    if (!v.isObject())
        return fail("", "the document must be an object");
    // The version comes first, so that a file in another format is refused for that reason and not
    // for some key further down. A value such as 2 passes this range and fails at the next check
    // with its own message.
    if (!readInt(v["layout"], 0, 1000, out.version))
        return fail("", "missing format version 'layout'");
    if (out.version != kFormatVersion)
        return fail("", "unsupported format version");
    if (v.isMember("spriteSheets")) {
        const Json::Value& sheets = v["spriteSheets"];
        if (!sheets.isArray())
            return fail("spriteSheets", "must be a list of file names");
        for (Json::ArrayIndex i = 0; i < sheets.size(); ++i) {
            if (!sheets[i].isString() || sheets[i].asString().empty())
                return fail("spriteSheets", "must be a list of file names");
            out.spriteSheets.push_back(sheets[i].asString());
        }
    }
    // Must stay ahead of the root. A file without sequences is valid, but then any animation in
    // its nodes fails as undeclared.
    if (v.isMember("sequences") && !sequences(v["sequences"], out))
        return false;
    if (!v.isMember("root"))
        return fail("", "missing 'root'");
    if (!node(v["root"], "root", 0, out, out.root))
        return false;
    out.trackCount = m_trackCount;
    return true;
}

} // namespace

// Returns the index or -1. The parser calls it on the document it is still filling, so it sees
// just the sequences read so far.
int LayoutDocument::findSequence(const std::string& name) const {
    for (size_t i = 0; i < sequences.size(); ++i)
        if (sequences[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int LayoutDocument::autoPlaySequence() const {
    for (size_t i = 0; i < sequences.size(); ++i)
        if (sequences[i].autoPlay)
            return static_cast<int>(i);
    return -1;
}

// On success error is empty and out holds the document; on failure error holds the message and out
// is an empty document. Whatever out held before is lost in both cases.
bool parseLayoutDocument(const std::string& text, LayoutDocument& out, std::string& error) {
    error.clear();
    out = LayoutDocument();
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["allowComments"] = true; // hand-written files may explain themselves
    // Text after the end of the document is an error instead of being ignored.
    builder["failIfExtra"] = true;
    // Without this, a key written twice would silently keep only one of its values.
    builder["rejectDupKeys"] = true;
    // A node level takes two JSON levels, its object and its children list, so 64 levels of nodes
    // need about 130. Nodes nested a little too deeply therefore get the parser's own message
    // before this limit is met.
    builder["stackLimit"] = 300;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string jsonError;
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &root, &jsonError);
    } catch (const std::exception& e) { // JsonCpp throws when nesting exceeds the stack limit
        jsonError = e.what();
    }
    if (!parsed) {
        // JsonCpp reports "* Line 3, Column 5\n  Syntax error ..."; keep the first line of it.
        std::string first = jsonError.substr(0, jsonError.find('\n'));
        if (!first.empty() && first[0] == '*')
            first.erase(0, 2);
        error = "not valid JSON (" + first + ")";
        return false;
    }
    Parser parser(error);
    bool ok = false;
    try {
        ok = parser.document(root, out);
    } catch (const std::exception& e) { // a value accessed with the wrong type: treat as damage
        // If a check had already reported something, fail keeps that earlier message.
        parser.fail("", e.what());
    }
    if (!ok) {
        // Nodes and sequences read before the error are thrown away, so the caller cannot build
        // from part of a file.
        out = LayoutDocument();
        return false;
    }
    return true;
}

} // namespace eng
