/*
 * Tests particle systems by the frames a scene runs and the draws a headless renderer records. A
 * test attaches systems to a running scene, steps whole frames, then reads particle counts, the
 * parent or the recorded triangles. Two settings files drive those tests: burst.json, which ends
 * by itself, and fountain.json, which runs until stopped. Other tests look at the settings
 * themselves: how defaults fill gaps, how bad files are refused with a log line, and when the
 * shared cache reads a file again.
 */
#include "VisualFixture.h"
#include "platform/FileUtils.h"
#include "scene/ParticleConfig.h"
#include "scene/ParticleConfigCache.h"
#include "scene/ParticleSystem.h"
#include "support/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using eng::HeadlessRenderer;
using eng::ParticleSystem;
using eng::RefPtr;

namespace {

class ParticleTest : public testsupport::VisualFixture {};

} // namespace

TEST_F(ParticleTest, FileSettingsAreReadWithDefaultsForTheRest) {
    eng::ParticleConfig c;
    ASSERT_TRUE(eng::ParticleConfig::load("burst.json", c));
    EXPECT_EQ(c.texture, "particle_8x8.png");
    EXPECT_EQ(c.maxParticles, 100);
    EXPECT_FLOAT_EQ(c.duration, 0.5f);
    EXPECT_FLOAT_EQ(c.emissionRate, 60);
    EXPECT_FLOAT_EQ(c.gravity.y, -200);
    EXPECT_FLOAT_EQ(c.endColor.g, 0.5f);
    EXPECT_EQ(c.blend, eng::BlendFunc::additive());
    EXPECT_FLOAT_EQ(c.speedVariance, 0) << "a default";
    // The struct still holds the 60 per second from burst.json. Expecting 20 / 2 = 10 shows that
    // parsing starts from defaults and does not let earlier values show through.
    ASSERT_TRUE(eng::ParticleConfig::parse(R"({"maxParticles": 20, "life": 2})", "inline", c));
    EXPECT_FLOAT_EQ(c.emissionRate, 10) << "without a rate, max particles over life";
}

TEST_F(ParticleTest, EmitsAtItsRateForItsDurationThenFinishesAndRemovesItself) {
    eng::Scene* scene = runScene();
    // The RefPtr keeps the system alive after it has removed itself from the scene, so its counts
    // and parent can still be read at the end.
    RefPtr<ParticleSystem> system = ParticleSystem::create("burst.json");
    ASSERT_TRUE(system);
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system);
    // 60 per second at 60 frames per second: one a frame; each lives 0.25 s (15 frames).
    frames(10);
    EXPECT_EQ(system->getParticleCount(), 10);
    // After 20 frames 20 particles have been born and the first 5 have outlived their 15 frames,
    // which leaves 15.
    frames(10);
    EXPECT_EQ(system->getParticleCount(), 15) << "births and deaths balance after one life";
    EXPECT_TRUE(system->isActive());
    frames(10); // 0.5 s: emission ends
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(system->getParticleCount(), 15);
    // Frame 35: births ended near frame 30, so deaths are no longer made up for. The check asks
    // just for fewer than 15, which leaves room for rounding of the frame time.
    frames(5);
    EXPECT_LT(system->getParticleCount(), 15) << "no new particles once stopped";
    EXPECT_EQ(system->getParent(), scene) << "still showing its last particles";
    // Frame 47: a particle born at frame 30 lives until about frame 45, so two spare frames remain
    // for the removal.
    frames(12);
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_EQ(system->getParent(), nullptr) << "finished and removed";
    EXPECT_EQ(system->getReferenceCount(), 1u) << "only the test holds it now";
}

TEST_F(ParticleTest, WhileNothingIsDrawnASystemMakesNoParticlesButKeepsItsClock) {
    eng::Scene* scene = runScene();
    RefPtr<ParticleSystem> system = ParticleSystem::create("burst.json");
    ASSERT_TRUE(system);
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system);
    // Without a renderer the frames still advance time but nothing is drawn.
    director()->setRenderer(nullptr);
    frames(10);
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_TRUE(system->isActive());
    // 31 frames in all make about 0.517 s, just beyond the 0.5 s duration.
    frames(21); // past its 0.5 s: it stops, and with nothing left to show it goes
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(system->getParent(), nullptr);
    director()->setRenderer(&m_renderer);
    // Auto-remove took the system out of the scene, so it has to be reset and also added again
    // before it can emit.
    system->resetSystem();
    scene->addChild(system);
    frames(10);
    EXPECT_EQ(system->getParticleCount(), 10) << "drawn again, it emits again";
}

TEST_F(ParticleTest, StopResetAndAFullSystem) {
    eng::Scene* scene = runScene();
    ParticleSystem* fountain = ParticleSystem::create("fountain.json"); // 5 at most, 30 per second, long lives
    ASSERT_NE(fountain, nullptr);
    scene->addChild(fountain);
    // 60 frames at 30 per second would give 30 particles; the limit of 5 has to hold them back.
    frames(60);
    EXPECT_EQ(fountain->getParticleCount(), 5);
    EXPECT_TRUE(fountain->isFull());
    EXPECT_TRUE(fountain->isActive()) << "a duration of -1 emits until stopped";
    fountain->stopSystem();
    EXPECT_FALSE(fountain->isActive());
    frames(10);
    EXPECT_EQ(fountain->getParticleCount(), 5) << "stopping keeps the particles already out";
    EXPECT_EQ(fountain->getParent(), scene) << "auto-remove is off by default";
    fountain->resetSystem();
    EXPECT_TRUE(fountain->isActive());
    EXPECT_EQ(fountain->getParticleCount(), 0);
    // The reset also has to clear the emission clock: 4 frames at half a particle each give
    // exactly 2.
    frames(4); // 30 per second: one every two frames
    EXPECT_EQ(fountain->getParticleCount(), 2);
}

TEST_F(ParticleTest, SameStepsGiveTheSameParticles) {
    eng::Scene* scene = runScene();
    ParticleSystem* a = ParticleSystem::create("burst.json");
    // Both systems run side by side in one scene. If they drew their random values in turn from
    // one shared sequence, the second would get other numbers and the positions would differ.
    ParticleSystem* b = ParticleSystem::create("burst.json");
    ASSERT_TRUE(a && b);
    scene->addChild(a);
    scene->addChild(b);
    frames(12);
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    bool spread = false;
    for (int i = 0; i < a->getParticleCount(); ++i) {
        EXPECT_EQ(a->getParticles()[size_t(i)].position, b->getParticles()[size_t(i)].position);
        // Compares with particle 0, so index 0 itself adds nothing. One differing velocity is
        // enough to show that the equal positions above are not simply due to missing variance.
        spread |= a->getParticles()[size_t(i)].velocity.x != a->getParticles()[0].velocity.x;
    }
    EXPECT_TRUE(spread) << "the angle variance does spread them";
}

TEST_F(ParticleTest, FreeParticlesStayWhereTheyWereBornGroupedOnesMoveWithTheNode) {
    eng::Scene* scene = runScene();
    ParticleSystem* free = ParticleSystem::create("burst.json");
    ParticleSystem* grouped = ParticleSystem::create("fountain.json");
    ASSERT_TRUE(free && grouped);
    scene->addChild(free);
    scene->addChild(grouped);
    // Three frames in all: the fountain needs two for its first particle, and both systems must
    // have drawn something before records 0 and 1 are read.
    frames(2);
    frames(1);
    auto freeBounds = m_renderer.recordsOfKind(HeadlessRenderer::DrawKind::Triangles)[0].worldBounds;
    auto groupedBounds = m_renderer.recordsOfKind(HeadlessRenderer::DrawKind::Triangles)[1].worldBounds;
    // The moves come after the bounds were taken, so a difference in the next records stems from
    // the node position alone.
    free->setPosition(500, 0);
    grouped->setPosition(500, 0);
    // Let both move no further: particles stay put under zero time.
    director()->step(0);
    auto recs = m_renderer.recordsOfKind(HeadlessRenderer::DrawKind::Triangles);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].source, "particles");
    EXPECT_EQ(recs[0].texture, fixture("particle_8x8.png"));
    EXPECT_EQ(recs[0].blend, eng::BlendFunc::additive());
    EXPECT_EQ(recs[0].worldBounds, freeBounds);
    EXPECT_FLOAT_EQ(recs[1].worldBounds.origin.x, groupedBounds.origin.x + 500);
}

TEST_F(ParticleTest, BadParticleFilesGiveNoSystemAndALogLine) {
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"no_such_effect.json", "cannot open"},
        {"particle_truncated.json", "not a JSON object"},
        {"particle_bad_value.json", "\"life\""},
        {"particle_bad_type.json", "\"positionType\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A new capture for each file, so the count of one line belongs to this file alone.
        testsupport::LogCapture log;
        EXPECT_EQ(ParticleSystem::create(c.file), nullptr);
        // An ASSERT, because the checks below index the first line and an empty log has none.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.says), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.file), std::string::npos) << log.lines()[0];
    }
}

// A particle file is parsed once and kept; a changed file is read again, and with assets
// promised fixed the kept settings stay until the promise ends.
TEST_F(ParticleTest, ParsedFilesAreKeptUntilTheFileChanges) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run at the same time from writing to
    // each other's file.
    const fs::path dir = fs::temp_directory_path() / ("zelvo_particles_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "effect.json").string();
    // The stream closes when the lambda returns, so the file is complete on disk before the next
    // load reads it.
    auto write = [&](int maxParticles) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "{\"maxParticles\": " << maxParticles << ", \"life\": 1}";
    };
    eng::ParticleConfigCache& cache = eng::ParticleConfigCache::getInstance();
    // The cache is shared by the whole process; emptying it first makes the sizes checked below
    // count from zero.
    cache.purge();
    write(7);
    eng::ParticleConfig c;
    ASSERT_TRUE(eng::ParticleConfig::load(path, c));
    EXPECT_EQ(c.maxParticles, 7);
    EXPECT_EQ(cache.size(), 1u);
    ASSERT_TRUE(eng::ParticleConfig::load(path, c));
    EXPECT_EQ(cache.size(), 1u);

    write(12); // a different size: a new stamp
    ASSERT_TRUE(eng::ParticleConfig::load(path, c));
    EXPECT_EQ(c.maxParticles, 12);

    eng::FileUtils::getInstance().setAssetsFixed(true);
    write(9);
    ASSERT_TRUE(eng::ParticleConfig::load(path, c));
    EXPECT_EQ(c.maxParticles, 12) << "fixed assets: the kept settings";
    eng::FileUtils::getInstance().setAssetsFixed(false);
    // No new write is needed: the 9 written under the promise is found as soon as the stamp is
    // looked at again.
    ASSERT_TRUE(eng::ParticleConfig::load(path, c));
    EXPECT_EQ(c.maxParticles, 9);

    { // a damaged file is not kept: it fails, and is logged, every time
        // The braces end the stream's life here, which flushes and closes the file before the
        // loads below.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "{ damaged";
    }
    // The second round shows that the failure itself is not remembered: the file is read and
    // reported again.
    for (int round = 0; round < 2; ++round) {
        testsupport::LogCapture log;
        EXPECT_FALSE(eng::ParticleConfig::load(path, c));
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // The entry from the last good version has to go as well, or old settings would outlive the
    // damaged file.
    EXPECT_EQ(cache.size(), 0u);
    // With an error code the clean-up does not throw if the folder cannot be removed.
    std::error_code ec;
    fs::remove_all(dir, ec);
}
