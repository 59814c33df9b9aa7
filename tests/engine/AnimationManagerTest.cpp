// Animation sequences of layout files: timing against the stepped clock, the delegate, the
// sequence that plays by itself, chaining, values from the file, and the time-jump mode.
#include "LayoutTestSupport.h"

using namespace eng;
using testsupport::LogCapture;
using testsupport::RecordingDelegate;

namespace {

class AnimationManagerTest : public testsupport::LayoutFixture {
  protected:
    // Loads anim.ccbi onto the running scene; "move" starts by itself.
    void load() {
        reader = LayoutReader::create(library());
        root = reader->readNodeGraphFromFile("anim.ccbi");
        ASSERT_TRUE(root);
        fish = root->getChildByName("fish");
        ASSERT_NE(fish, nullptr);
        manager = reader->getAnimationManager();
        ASSERT_TRUE(manager);
        manager->setDelegate(&delegate);
        runScene()->addChild(root.get());
    }

    void TearDown() override {
        manager.reset();
        root.reset();
        reader.reset();
        testsupport::LayoutFixture::TearDown();
    }

    RefPtr<LayoutReader> reader;
    RefPtr<Node> root;
    Node* fish = nullptr;
    RefPtr<AnimationManager> manager;
    RecordingDelegate delegate;
};

TEST_F(AnimationManagerTest, AutoPlaySequenceStartsOnLoadAndMovesAlongItsKeyframes) {
    LogCapture quiet; // the file binds a member nobody takes: not what this test looks at
    load();
    EXPECT_EQ(manager->getAutoPlaySequenceName(), "move");
    EXPECT_EQ(manager->getRunningSequenceName(), "move");
    // The first keyframe applies at once, before any frame ran.
    EXPECT_EQ(fish->getPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(fish->getScale(), 3); // "move" does not scale: the file's value stays
    frames(15);                           // 0.25 s of 0.5 s
    EXPECT_NEAR(fish->getPositionX(), 50, 1e-3);
    EXPECT_NEAR(fish->getPositionY(), 25, 1e-3);
    frames(14);
    EXPECT_NEAR(fish->getPositionX(), 100 * 29 / 30.0f, 1e-3);
    EXPECT_TRUE(delegate.completed.empty());
    // At the end "move" holds its last keyframe until the chained "idle" starts in the same
    // frame, and "idle" (which does not move the fish) puts it back where the file has it.
    frames(1);
    EXPECT_EQ(delegate.completed, (std::vector<std::string>{"move"}));
    EXPECT_EQ(fish->getPosition(), Vec2(10, 10));
}

TEST_F(AnimationManagerTest, CompletionReachesTheDelegateInTheFrameTheSequenceEnds) {
    LogCapture quiet;
    load();
    manager->runAnimationsForSequenceNamed("blink"); // 0.3 s, no chained sequence
    const uint64_t start = director()->getTotalFrames();
    frames(17);
    EXPECT_TRUE(delegate.completed.empty());
    EXPECT_EQ(manager->getRunningSequenceName(), "blink");
    frames(1); // 18 frames of 1/60 s are 0.3 s
    ASSERT_EQ(delegate.completed, (std::vector<std::string>{"blink"}));
    EXPECT_EQ(delegate.frames[0], start + 18);
    EXPECT_EQ(manager->getRunningSequenceName(), "");
    frames(60);
    EXPECT_EQ(delegate.completed.size(), 1u); // told once
}

TEST_F(AnimationManagerTest, ChainedSequenceFollowsAndTheDelegateMayOverrideIt) {
    LogCapture quiet;
    load();
    frames(30); // "move" ends, "idle" (which chains to itself) begins
    EXPECT_EQ(delegate.completed, (std::vector<std::string>{"move"}));
    EXPECT_EQ(manager->getRunningSequenceName(), "idle");
    frames(30); // half of "idle": scale at its middle keyframe
    EXPECT_NEAR(fish->getScaleX(), 2, 1e-4);
    EXPECT_NEAR(fish->getScaleY(), 4, 1e-4);
    EXPECT_EQ(fish->getPosition(), Vec2(10, 10)); // "idle" does not move: back to the file's position
    frames(30);
    EXPECT_EQ(delegate.completed, (std::vector<std::string>{"move", "idle"}));
    EXPECT_EQ(manager->getRunningSequenceName(), "idle"); // looping

    // A delegate that starts a sequence of its own wins over the chain.
    delegate.onCompleted = [this](const std::string& name) {
        if (name == "idle")
            manager->runAnimationsForSequenceNamed("blink");
    };
    frames(60);
    EXPECT_EQ(manager->getRunningSequenceName(), "blink");
}

TEST_F(AnimationManagerTest, RestartingASequenceDropsTheOldRunWithoutTellingAnyone) {
    LogCapture quiet;
    load();
    frames(10);
    manager->runAnimationsForSequenceNamed("move");
    EXPECT_EQ(fish->getPosition(), Vec2(0, 0));
    frames(29);
    EXPECT_TRUE(delegate.completed.empty()); // the first run would have ended here
    frames(1);
    EXPECT_EQ(delegate.completed, (std::vector<std::string>{"move"}));

    manager->stopAnimations();
    Vec2 stoppedAt = fish->getPosition();
    frames(120);
    EXPECT_EQ(fish->getPosition(), stoppedAt);
    EXPECT_EQ(manager->getRunningSequenceName(), "");
    EXPECT_EQ(delegate.completed.size(), 1u);
}

// A tree kept to be shown again starts over as the reader left it.
TEST_F(AnimationManagerTest, RewindPutsTheFileValuesBackAndStartsTheOwnSequenceAgain) {
    LogCapture quiet;
    load();
    manager->runAnimationsForSequenceNamed("tint");
    frames(6); // half-way: turned and tinted
    fish->setVisible(false);
    ASSERT_NEAR(fish->getRotation(), 45, 1e-3);
    ASSERT_NE(fish->getColor(), Color3B::white());

    manager->rewind();
    EXPECT_EQ(manager->getRunningSequenceName(), "move");
    EXPECT_EQ(fish->getPosition(), Vec2(0, 0)); // the first keyframe of "move"
    EXPECT_FLOAT_EQ(fish->getScale(), 3);
    EXPECT_FLOAT_EQ(fish->getRotation(), 0);
    EXPECT_EQ(fish->getColor(), Color3B::white());
    EXPECT_EQ(fish->getOpacity(), 255);
    EXPECT_TRUE(fish->isVisible());
    // The stopped "tint" never reports its end; "move" ends after its own 0.5 s.
    frames(29);
    EXPECT_TRUE(delegate.completed.empty());
    frames(1);
    EXPECT_EQ(delegate.completed, (std::vector<std::string>{"move"}));
}

TEST_F(AnimationManagerTest, VisibilityOpacityColourRotationAndEasings) {
    LogCapture quiet;
    load();
    manager->runAnimationsForSequenceNamed("blink");
    EXPECT_TRUE(fish->isVisible());
    EXPECT_EQ(fish->getOpacity(), 0); // first keyframe at 0.1 s holds from the start
    frames(6);                        // 0.1 s: hidden; opacity starts rising from 0
    EXPECT_FALSE(fish->isVisible());
    EXPECT_EQ(fish->getOpacity(), 0);
    frames(6); // 0.2 s: visible again; opacity half-way
    EXPECT_TRUE(fish->isVisible());
    EXPECT_EQ(fish->getOpacity(), 100);
    frames(6);
    EXPECT_EQ(fish->getOpacity(), 200);

    manager->runAnimationsForSequenceNamed("tint");
    EXPECT_EQ(fish->getOpacity(), 255); // back to the file's value
    frames(6);                          // 0.1 s of 0.2 s
    EXPECT_EQ(fish->getColor(), Color3B(100, 50, 25));
    EXPECT_NEAR(fish->getRotation(), 45, 1e-3); // "in" easing: a quarter of the way at half time
    frames(6);
    EXPECT_EQ(fish->getColor(), Color3B(200, 100, 50));
    EXPECT_FLOAT_EQ(fish->getRotation(), 180);
}

TEST_F(AnimationManagerTest, TimeJumpCompletesASequenceAtTheNextUpdate) {
    LogCapture quiet;
    load();
    director()->setTimeJump(true);
    manager->runAnimationsForSequenceNamed("tint");
    EXPECT_TRUE(delegate.completed.empty()); // nothing completes inside the call that starts it
    frames(1);
    EXPECT_EQ(delegate.completed, (std::vector<std::string>{"tint"}));
    EXPECT_EQ(fish->getColor(), Color3B(200, 100, 50));
    EXPECT_FLOAT_EQ(fish->getRotation(), 180);
}

TEST_F(AnimationManagerTest, TimeJumpPlaysALoopingChainOneRoundPerFrameAndEndsEachJump) {
    LogCapture log;
    load();
    director()->setTimeJump(true);
    manager->runAnimationsForSequenceNamed("idle"); // chains to itself for ever
    frames(3);
    const size_t afterThree = delegate.completed.size();
    EXPECT_GE(afterThree, 3u);
    EXPECT_LE(afterThree, 6u);
    frames(3);
    EXPECT_GE(delegate.completed.size(), afterThree + 3);
    EXPECT_LE(delegate.completed.size(), afterThree + 6);
    for (const std::string& name : delegate.completed)
        EXPECT_EQ(name, "idle");
    EXPECT_EQ(log.count("time jump stopped"), 0);
    // Stopping it while its next round waits for the frame: nothing starts again.
    manager->stopAnimations();
    const size_t stopped = delegate.completed.size();
    frames(2);
    EXPECT_EQ(delegate.completed.size(), stopped);
    EXPECT_EQ(manager->getRunningSequenceName(), "");
}

TEST_F(AnimationManagerTest, ZeroLengthSequenceCompletesAtTheNextFrame) {
    LogCapture quiet;
    load();
    manager->runAnimationsForSequenceNamed("empty");
    EXPECT_TRUE(delegate.completed.empty());
    frames(1);
    EXPECT_EQ(delegate.completed, (std::vector<std::string>{"empty"}));
}

TEST_F(AnimationManagerTest, UnknownSequenceFailsTheCheckAndChangesNothing) {
    LogCapture log;
    load();
    manager->runAnimationsForSequenceNamed("nope");
    EXPECT_TRUE(log.contains("Assert failed: AnimationManager: no sequence named \"nope\""));
    EXPECT_EQ(manager->getRunningSequenceName(), "move");
    EXPECT_FALSE(manager->hasSequence("nope"));
    EXPECT_FLOAT_EQ(manager->getSequenceDuration("idle"), 1.0f);
    EXPECT_EQ(manager->getSequenceNames(),
              (std::vector<std::string>{"move", "idle", "blink", "tint", "empty"}));
}

// A tree that is not on the stage waits: its sequence starts when it enters.
TEST_F(AnimationManagerTest, SequenceWaitsUntilItsTreeIsShown) {
    LogCapture quiet;
    reader = LayoutReader::create(library());
    root = reader->readNodeGraphFromFile("anim.ccbi");
    ASSERT_TRUE(root);
    Scene* scene = runScene();
    frames(60);
    EXPECT_EQ(reader->getAnimationManager()->getRunningSequenceName(), "move");
    EXPECT_EQ(root->getChildByName("fish")->getPosition(), Vec2(0, 0));
    scene->addChild(root.get());
    frames(15);
    EXPECT_NEAR(root->getChildByName("fish")->getPositionX(), 50, 1e-3);
}

TEST(EasingTest, CurvesStartAtZeroAndEndAtOne) {
    const struct {
        Easing easing;
        float half;
    } cases[] = {{Easing::Linear, 0.5f}, {Easing::Instant, 0.0f}, {Easing::In, 0.25f},
                 {Easing::Out, 0.75f},   {Easing::InOut, 0.5f},   {Easing::BackOut, 1.0876975f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(easeFraction(c.easing, 0), 0) << static_cast<int>(c.easing);
        EXPECT_FLOAT_EQ(easeFraction(c.easing, 1), 1) << static_cast<int>(c.easing);
        EXPECT_NEAR(easeFraction(c.easing, 0.5f), c.half, 1e-5) << static_cast<int>(c.easing);
    }
}

} // namespace
