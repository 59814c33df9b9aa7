// The settings of a particle effect, read from our own JSON particle file (the format is in
// docs/particle-format.md). Every value has a default, so a file names only what differs.
#pragma once

#include "base/Types.h"
#include "render/BlendFunc.h"

#include <string>

namespace eng {

struct ParticleConfig {
    enum class PositionType { Free, Relative, Grouped };

    std::string texture;           // picture of one particle ("" = untextured squares)
    int maxParticles = 100;
    float duration = -1;           // seconds of emission; -1 emits until stopped
    float emissionRate = -1;       // particles per second; -1 = maxParticles / life
    float life = 1, lifeVariance = 0;
    float angle = 90, angleVariance = 0; // degrees, 0 = right, 90 = up
    float speed = 0, speedVariance = 0;
    Vec2 gravity;
    float radialAccel = 0, radialAccelVariance = 0;
    float tangentialAccel = 0, tangentialAccelVariance = 0;
    Vec2 sourcePositionVariance;
    float startSize = 8, startSizeVariance = 0;
    float endSize = -1, endSizeVariance = 0; // -1 keeps the start size
    float startSpin = 0, startSpinVariance = 0;
    float endSpin = 0, endSpinVariance = 0;
    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0}, endColorVariance{0, 0, 0, 0};
    PositionType positionType = PositionType::Free;
    BlendFunc blend = BlendFunc::additive();

    // false and one log line naming `name` when the text is not a valid particle file.
    static bool parse(const std::string& text, const std::string& name, ParticleConfig& out);
    // Reads an asset (parsed once and kept, see ParticleConfigCache); false and one log line
    // when it is missing or damaged.
    static bool load(const std::string& file, ParticleConfig& out);
};

} // namespace eng
