/*
 * Simulates a particle effect on the CPU and hands it to the renderer as one batch of textured
 * triangles. A settings struct is checked and copied in once, then each update() first emits the
 * particles owed, next ages and moves the living ones, and last removes a finished system from its
 * parent if that was asked for. Positions are stored in a space chosen by the position type, so
 * addParticle() and draw() must agree on it: the first maps into that space, the second picks the
 * transform that leads out of it. Updates are scheduled only between onEnter() and onExit().
 */
#include "scene/ParticleSystem.h"

#include "base/Log.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "platform/GLProgram.h"
#include "platform/ShaderCache.h"
#include "platform/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Used at birth, so that variance cannot push a colour out of range, and again in draw(), where a
// channel outside 0..1 would not fit the conversion to uint8_t after rounding drift.
Color4F clamped(const Color4F& c) {
    auto f = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return Color4F(f(c.r), f(c.g), f(c.b), f(c.a));
}

} // namespace

ParticleSystem::ParticleSystem() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setShaderProgram(ShaderCache::getInstance()->programForKey(GLProgram::SHADER_POSITION_TEXTURE_COLOR));
}

ParticleSystem* ParticleSystem::create(const std::string& file) {
    ParticleConfig config;
    if (!ParticleConfig::load(file, config)) return nullptr;
    std::string fullPath = FileUtils::getInstance().fullPathForFilename(file);
    // The folder keeps its trailing slash because initWithConfig() joins it to the texture name
    // directly. A path without a slash gives an empty folder, and the texture is then looked up by
    // its plain name.
    auto slash = fullPath.find_last_of('/');
    return createWithConfig(config, slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1));
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config, const std::string& folder) {
    auto* system = new ParticleSystem();
    if (!system->initWithConfig(config, folder)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleSystem::initWithConfig(const ParticleConfig& config, const std::string& folder) {
    // Both are divisors or limits further on: a life of 0 would break the default emission rate
    // below, and a system without room for one particle could never emit.
    if (config.maxParticles < 1 || config.life <= 0) {
        log("PARTICLE: a particle system needs at least one particle and a positive life");
        return false;
    }
    m_config = config;
    // A negative rate means one that keeps the system just full: 100 particles living 2 seconds
    // give 50 a second. It is worked out once here, so a later setLife() or setTotalParticles()
    // leaves the rate as it is.
    if (m_config.emissionRate < 0) m_config.emissionRate = float(m_config.maxParticles) / m_config.life;
    if (!m_config.texture.empty()) {
        FileUtils& files = FileUtils::getInstance();
        std::string besides = folder + m_config.texture;
        m_texture = TextureCache::getInstance()->addImage(!folder.empty() && files.isFileExist(besides) ? besides
                                                                                                        : m_config.texture);
    }
    // Without a texture the particles are drawn as plain coloured squares, so the shader set by
    // the constructor, which samples one, is replaced.
    if (!m_texture) setShaderProgram(ShaderCache::getInstance()->programForKey(GLProgram::SHADER_POSITION_COLOR));
    m_particles.reserve(size_t(m_config.maxParticles));
    return true;
}

// Keeps at least one particle. Lowering the count below the number alive drops those at the end of
// the vector at once, which need not be the oldest, since removal in update() reorders it.
void ParticleSystem::setTotalParticles(int count) {
    m_config.maxParticles = std::max(1, count);
    if (int(m_particles.size()) > m_config.maxParticles) m_particles.resize(size_t(m_config.maxParticles));
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// The random generator is not rewound: a second run continues its sequence and differs from the
// first unless setRandomSeed() is called again.
void ParticleSystem::resetSystem() {
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_particles.clear();
}

void ParticleSystem::stopSystem() {
    m_active = false;
    m_elapsed = m_config.duration;
    m_emitCounter = 0;
}

float ParticleSystem::random11() {
    // xorshift32: small, fast and the same on every platform.
    m_random ^= m_random << 13;
    // The state must never be 0, because shifts and xors of 0 stay 0 and every result would be -1.
    // The initial value is not 0, and setRandomSeed() turns a seed of 0 into 1.
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    return float(m_random) / 4294967295.0f * 2.0f - 1.0f;
}

AffineTransform ParticleSystem::nodeToParticleSpace() const {
    // Free particles stay where they are in the world when the node moves, Relative ones follow
    // the parent but not the node, and Grouped ones move with the node, so they need no mapping.
    // The case chosen here must match the one in draw().
    switch (m_config.positionType) {
    case PositionType::Free: return nodeToWorldTransform();
    case PositionType::Relative: return nodeToParentTransform();
    case PositionType::Grouped: break;
    }
    return AffineTransform();
}

void ParticleSystem::addParticle() {
    const ParticleConfig& c = m_config;
    Particle p;
    p.timeToLive = std::max(0.0f, c.life + c.lifeVariance * random11());
    Vec2 local(c.sourcePositionVariance.x * random11(), c.sourcePositionVariance.y * random11());
    // Only the birth position goes through the node's transform. The angle, speed and
    // accelerations below are used along the axes of the particle's space as they stand, so
    // turning the node does not turn them.
    p.position = nodeToParticleSpace().apply(local);
    p.startPosition = p.position;
    Color4F start = clamped(Color4F(c.startColor.r + c.startColorVariance.r * random11(),
                                    c.startColor.g + c.startColorVariance.g * random11(),
                                    c.startColor.b + c.startColorVariance.b * random11(),
                                    c.startColor.a + c.startColorVariance.a * random11()));
    Color4F end = clamped(Color4F(c.endColor.r + c.endColorVariance.r * random11(),
                                  c.endColor.g + c.endColorVariance.g * random11(),
                                  c.endColor.b + c.endColorVariance.b * random11(),
                                  c.endColor.a + c.endColorVariance.a * random11()));
    // Variance can bring the life down to 0, and the floor keeps the divisions below finite. Such
    // a particle is removed in the same update() that made it, before it is drawn.
    float life = std::max(p.timeToLive, 1e-6f);
    p.color = start;
    // Change per second, so that the colour arrives at its end value just as the life runs out:
    // alpha from 1 to 0 over 2 seconds gives -0.5.
    p.deltaColor = Color4F((end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                           (end.a - start.a) / life);
    float startSize = std::max(0.0f, c.startSize + c.startSizeVariance * random11());
    p.size = startSize;
    // A negative end size means the particle keeps its starting size. No random number is drawn in
    // that case, so this setting also shifts the values that every later draw receives.
    if (c.endSize < 0) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.0f, c.endSize + c.endSizeVariance * random11());
        p.deltaSize = (endSize - startSize) / life;
    }
    float startSpin = c.startSpin + c.startSpinVariance * random11();
    float endSpin = c.endSpin + c.endSpinVariance * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;
    float angle = (c.angle + c.angleVariance * random11()) * kDegToRad;
    float speed = c.speed + c.speedVariance * random11();
    p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
    p.radialAccel = c.radialAccel + c.radialAccelVariance * random11();
    p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVariance * random11();
    m_particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (dt < 0) return;
    // While the director draws nothing (a series of automatic plays) no particle would ever be
    // seen: the system keeps its clock and stops when it would, but makes none.
    const bool unseen = Director::getInstance()->getRenderer() == nullptr;
    // The clock runs only while the rate is positive, so a system with a rate of 0 neither emits
    // nor reaches the end of its duration by itself.
    if (m_active && m_config.emissionRate > 0) {
        // Particles owed accumulate with time; a full system owes nothing, so it does not
        // burst when particles die.
        if (!isFull() && !unseen) m_emitCounter += double(dt) * double(m_config.emissionRate);
        // The fraction left over is carried to the next step, which keeps the average rate right
        // at any frame time: 50 a second over 0.05 s owes 2.5, so two are made now and 0.5 stays
        // in the counter.
        while (!isFull() && m_emitCounter >= 1.0) {
            addParticle();
            m_emitCounter -= 1.0;
        }
        if (isFull()) m_emitCounter = 0;
        m_elapsed += dt;
        // A negative duration never ends. The test comes after the emission, so even with a
        // duration of 0 the first step can emit before the system stops.
        if (m_config.duration >= 0 && m_elapsed > m_config.duration) stopSystem();
    }
    // Particles made above are aged in this same step too. The index moves on only when the
    // particle survives.
    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which makes removal cheap but does not keep the
            // order. It has not been stepped yet, so the same index is visited again.
            m_particles[i] = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        // Radial acceleration points away from where the particle started, tangential
        // acceleration a quarter turn from it.
        Vec2 offset = p.position - p.startPosition;
        float len = offset.length();
        // A particle still at its starting point has no outward direction. Both accelerations are
        // then zero for this step, and dividing by the length is avoided.
        Vec2 radial = len > 0 ? offset / len : Vec2();
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + m_config.gravity;
        // The velocity changes first and the position uses the new value. Swapping the two would
        // alter every path.
        p.velocity += accel * dt;
        p.position += p.velocity * dt;
        p.color = Color4F(p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                          p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt);
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    if (!m_active && m_particles.empty() && m_autoRemoveOnFinish && getParent()) {
        // The parent may hold the last reference, so this one keeps the object alive until the
        // function has returned.
        RefPtr<Node> keep = this;
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& worldTransform) {
    if (m_particles.empty()) return;
    TrianglesCommand command;
    command.texture = m_texture.get();
    // Particles kept in world or parent space are drawn through the matching transform.
    switch (m_config.positionType) {
    case PositionType::Free: command.transform = AffineTransform(); break;
    // The world transform with the node's own part undone is the parent's, which is the space
    // these positions were stored in.
    case PositionType::Relative: command.transform = worldTransform.concat(nodeToParentTransform().inverse()); break;
    case PositionType::Grouped: command.transform = worldTransform; break;
    }
    command.blend = m_config.blend;
    command.program = getShaderProgram();
    command.source = "particles";
    uint8_t opacity = getDisplayedOpacity();
    // Indices are 16 bits wide and a particle takes four vertices, so at most 16383 are drawn and
    // the highest index is 65531. Those beyond that are still simulated.
    size_t count = std::min(m_particles.size(), size_t(65535 / 4));
    command.vertices.reserve(count * 4);
    command.indices.reserve(count * 6);
    for (size_t i = 0; i < count; ++i) {
        const Particle& p = m_particles[i];
        Color4F c = clamped(p.color);
        // The node's opacity scales the particle's own alpha: 0.5 at an opacity of 128 comes out
        // at about 64.
        Color4B color(uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255),
                      uint8_t(c.a * 255 * float(opacity) / 255.0f));
        float h = p.size / 2;
        float r = -p.rotation * kDegToRad; // spin is clockwise
        float cs = std::cos(r), sn = std::sin(r);
        auto corner = [&](float x, float y) { return p.position + Vec2(x * cs - y * sn, x * sn + y * cs); };
        auto base = uint16_t(command.vertices.size());
        // Corners go bottom left, bottom right, top left, top right. Texture v runs downwards, so
        // the bottom corners take 1, and the indices below rely on this order to form two
        // triangles sharing the diagonal.
        command.vertices.push_back({corner(-h, -h), color, Vec2(0, 1)});
        command.vertices.push_back({corner(h, -h), color, Vec2(1, 1)});
        command.vertices.push_back({corner(-h, h), color, Vec2(0, 0)});
        command.vertices.push_back({corner(h, h), color, Vec2(1, 0)});
        for (uint16_t k : {0, 1, 2, 2, 1, 3}) command.indices.push_back(uint16_t(base + k));
    }
    renderer.drawTriangles(command);
}

} // namespace eng
