// Feeds arbitrary text to the particle-file reader, then runs what it accepted for a few
// frames and draws it headless. Damaged files must be refused with their log line; nothing
// may read out of bounds, leak, crash or emit more particles than allowed.
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "render/HeadlessRenderer.h"
#include "scene/ParticleConfig.h"
#include "scene/ParticleSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = std::string(ZELVO_TEST_FIXTURES) + "/engine/";
    std::string text(reinterpret_cast<const char*>(data), size);
    eng::ParticleConfig config;
    if (eng::ParticleConfig::parse(text, "fuzz.json", config)) {
        if (eng::ParticleSystem* system = eng::ParticleSystem::createWithConfig(config, folder)) {
            eng::HeadlessRenderer renderer;
            for (int frame = 0; frame < 5; ++frame) {
                system->update(1.0f / 60);
                if (system->getParticleCount() > system->getTotalParticles()) std::abort();
                system->draw(renderer, eng::AffineTransform());
            }
            if (renderer.getErrorCount() != 0) std::abort();
        }
    }
    eng::AutoreleasePool::current().clear();
    return 0;
}
