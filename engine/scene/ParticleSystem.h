// A particle effect read from our JSON particle file (docs/particle-format.md). While active
// it emits particles at its emission rate, for its duration (or until stopped); each
// particle lives its life and moves under the settings. When it is no longer active and the
// last particle has died, the system is finished, and removes itself from its parent when
// asked to. The simulation runs on the director's clock and its own random generator, so
// the same steps give the same particles every run, with or without a window.
#pragma once

#include "base/RefPtr.h"
#include "platform/Texture2D.h"
#include "render/Renderer.h"
#include "scene/Node.h"
#include "scene/ParticleConfig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class ParticleSystem : public Node {
public:
    using PositionType = ParticleConfig::PositionType;

    struct Particle {
        Vec2 position; // in the space its position type keeps it in
        Vec2 startPosition;
        Vec2 velocity;
        float radialAccel = 0, tangentialAccel = 0;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
    };

    // nullptr and one log line when the file is missing or damaged (the texture named in
    // it is looked for beside the file first; an unreadable one is logged and the particles
    // are drawn untextured).
    static ParticleSystem* create(const std::string& file);
    static ParticleSystem* createWithConfig(const ParticleConfig& config, const std::string& folder = "");

    // Starts emitting afresh: every particle removed, the clock back at 0.
    void resetSystem();
    // Stops emitting; particles already out live on.
    void stopSystem();
    bool isActive() const { return m_active; }
    bool isFull() const { return int(m_particles.size()) >= m_config.maxParticles; }
    int getParticleCount() const { return int(m_particles.size()); }
    const std::vector<Particle>& getParticles() const { return m_particles; }
    float getElapsed() const { return float(m_elapsed); }

    void setAutoRemoveOnFinish(bool remove) { m_autoRemoveOnFinish = remove; }
    bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }

    void setDuration(float duration) { m_config.duration = duration; }
    float getDuration() const { return m_config.duration; }
    void setEmissionRate(float rate) { m_config.emissionRate = rate; }
    float getEmissionRate() const { return m_config.emissionRate; }
    void setTotalParticles(int count);
    int getTotalParticles() const { return m_config.maxParticles; }
    void setLife(float life) { m_config.life = life; }
    float getLife() const { return m_config.life; }
    void setPositionType(PositionType type) { m_config.positionType = type; }
    PositionType getPositionType() const { return m_config.positionType; }
    void setBlendFunc(const BlendFunc& blend) { m_config.blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_config.blend; }
    void setTexture(Texture2D* texture) { m_texture = texture; }
    Texture2D* getTexture() const { return m_texture.get(); }
    const ParticleConfig& getConfig() const { return m_config; }
    void setRandomSeed(uint32_t seed) { m_random = seed ? seed : 1; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& worldTransform) override;

private:
    ParticleSystem();
    bool initWithConfig(const ParticleConfig& config, const std::string& folder);
    void addParticle();
    float random11(); // uniform in [-1, 1]
    // From the node's space to the space particles of the current type are kept in.
    AffineTransform nodeToParticleSpace() const;

    ParticleConfig m_config;
    RefPtr<Texture2D> m_texture;
    std::vector<Particle> m_particles;
    bool m_active = true;
    bool m_autoRemoveOnFinish = false;
    double m_elapsed = 0;
    double m_emitCounter = 0; // particles owed to the emission rate
    uint32_t m_random = 0x2545F491u;
};

} // namespace eng
