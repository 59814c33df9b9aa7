// The level's target and score strip, shown over small levels: target order and places,
// moves, the score bar and its stars, the boss bar, collect and penalty effects, target
// counts, and the last-swap indicator.
#include "props/PropsTestSupport.h"

#include "platform/AudioHelper.h"
#include "scene/CustomerShaders.h"
#include "scene/GameStar.h"
#include "scene/LevelTargetNode.h"
#include "scene/MatchNoteLayer.h"
#include "scene/TargetLayer.h"

#include "layout/AnimationManager.h"
#include "layout/LabelText.h"
#include "platform/GLProgram.h"
#include "platform/ShaderCache.h"
#include "scene/LabelBMFont.h"
#include "scene/ParticleSystem.h"
#include "scene/ProgressTimer.h"

namespace {

// Checks what the target strip shows while a small level runs beneath it. A test calls start()
// first, because hud() and hudWith() both work on the m_layer it leaves behind. It then either
// calls the strip directly, as for moves, score and boss percentage, or changes the game layer's
// collected counts or swap types and asks the strip to refresh from them. Results are read from
// the strip's nodes, its running animations and the recorded sounds.
class TargetLayerTest : public propstest::PropsTest {
  protected:
    // Looks the strip up anew on each call, so after a second start() it gives the new level's
    // strip.
    TargetLayer* hud() const { return m_layer->targetLayer.get(); }
    // A node of the wrong kind yields a marker text, so the comparison fails with a readable
    // message instead of a crash.
    std::string label(eng::Node* node) const {
        auto* font = dynamic_cast<eng::LabelBMFont*>(node);
        return font ? font->getString() : std::string("<no label>");
    }
    // A second strip over the running level with thresholds of the test's own.
    TargetLayer* hudWith(const LevelRate& rate) {
        // Null when the strip cannot be made, so callers assert on the result. Otherwise it
        // becomes a child of the level, next to the level's own strip.
        TargetLayer* layer = TargetLayer::node(m_layer, rate);
        if (layer)
            m_layer->addChild(layer, 50);
        return layer;
    }
};

TEST_F(TargetLayerTest, TargetsStandInNameOrderNinetyFivePointsApart) {
    ASSERT_NE(start(104), nullptr);
    ASSERT_NE(hud(), nullptr);
    ASSERT_EQ(hud()->getTargetNodeCount(), 3u);
    const char* names[] = {"bubble", "element2", "ice"};
    const int counts[] = {5, 12, 7};
    for (size_t i = 0; i < 3; ++i) {
        LevelTargetNode* node = hud()->getTargetNode(i);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getType(), names[i]);
        // The three nodes stand at x = 0, 95 and 190, so the first target is at the container's
        // origin.
        EXPECT_EQ(node->getPosition(), eng::Vec2(95.0f * i, 0));
        EXPECT_EQ(label(node->getCountLabel()), "0/" + std::to_string(counts[i]));
        EXPECT_EQ(node->getTargetIconContainer()->getChildrenCount(), 1u);
        // Flights go to the node's place in the world.
        EXPECT_EQ(hud()->getCollectTargetPosition(names[i]),
                  hud()->getTargetContainer()->convertToWorldSpace(eng::Vec2(95.0f * i, 0)));
    }
    EXPECT_TRUE(hud()->isTargetType("ice"));
    EXPECT_FALSE(hud()->isTargetType("element3"));
    // A type that is no target gives the zero point and not an error; isTargetType() is the way to
    // tell the two apart.
    EXPECT_EQ(hud()->getCollectTargetPosition("shell"), eng::Vec2(0, 0));
    EXPECT_EQ(label(hud()->getLevelIdLabel()), "level 104");
    EXPECT_EQ(label(hud()->getMoveCountLabel()), "20");
    // Not a boss level: stars, no boss information.
    EXPECT_TRUE(hud()->getStarContainer()->isVisible());
    EXPECT_FALSE(hud()->getBossTipNode()->isVisible());
    EXPECT_FALSE(m_log.contains("Assert failed"));
}

TEST_F(TargetLayerTest, MovesAreNeverShownBelowZero) {
    ASSERT_NE(start(104), nullptr);
    const std::pair<int, const char*> cases[] = {{7, "7"}, {0, "0"}, {-2, "0"}, {-100, "0"}};
    for (const auto& c : cases) {
        hud()->setRestMoveCount(c.first);
        EXPECT_EQ(label(hud()->getMoveCountLabel()), c.second) << c.first;
        // The stored number is clamped as well as the text: -2 is kept as 0.
        EXPECT_EQ(hud()->getShownMoves(), std::max(c.first, 0));
    }
}

// The percentage is 38 + 50 * score / full, held at 88: 180 of 360 gives 63, 36 gives 43, and 5000
// gives the same as 360.
TEST_F(TargetLayerTest, ScoreBarRunsFromThirtyEightToEightyEightPercent) {
    ASSERT_NE(start(104), nullptr);
    // Stars 100, 200, 300; the bar is full at 360.
    const std::pair<int, float> cases[] = {
        {0, 38.0f}, {180, 63.0f}, {360, 88.0f}, {5000, 88.0f}, {36, 43.0f}};
    for (const auto& c : cases) {
        // A fresh strip for each score, so every case starts from the empty bar at 38 and not from
        // the previous score.
        TargetLayer* layer = hudWith({100, 200, 300, 360});
        ASSERT_NE(layer, nullptr);
        EXPECT_FLOAT_EQ(layer->getScoreBar()->getPercentage(), 38.0f);
        layer->setScore(c.first);
        EXPECT_NEAR(layer->getScoreBar()->getPercentage(), c.second, 1e-4) << c.first;
        // Removed again so that the strips do not pile up on the level.
        layer->removeFromParent();
    }
}

TEST_F(TargetLayerTest, OneScoreChangeAnnouncesTwoStarsAndALowerScoreNothing) {
    ASSERT_NE(start(104), nullptr);
    TargetLayer* layer = hudWith({100, 200, 300, 360});
    ASSERT_NE(layer, nullptr);
    m_audio->clearCalls();
    // Jumps over the limits at 100 and 200 in one call; both stars must be announced, not just the
    // higher one.
    layer->setScore(250);
    EXPECT_EQ(layer->getStarsReached(), 2);
    EXPECT_EQ(played(sound::ACHIEVE_STAR1), 1);
    EXPECT_EQ(played(sound::ACHIEVE_STAR2), 1);
    EXPECT_EQ(played(sound::ACHIEVE_STAR3), 0);
    eng::Node* stars = layer->getStarContainer();
    // Gives the sequence running on a star at this moment, or an empty name when nothing plays.
    auto running = [&](size_t i) {
        return eng::AnimationManager::forNode(stars->getChildren()[i].get())->getRunningSequenceName();
    };
    EXPECT_EQ(running(0), "show");
    EXPECT_EQ(running(1), "show");
    EXPECT_EQ(running(2), "");
    // Lets the "show" animations run out, so that one found on star 0 later could only be a
    // restart.
    seconds(0.5f);
    m_audio->clearCalls();
    // Falls below the second limit and crosses it again. Stars once reached stay reached, so
    // neither call makes a sound or lowers the count.
    layer->setScore(120);
    layer->setScore(250);
    EXPECT_TRUE(m_audio->getCalls().empty());
    EXPECT_EQ(layer->getStarsReached(), 2);
    EXPECT_EQ(running(0), "");
    // Meeting the limit exactly is enough for the star.
    layer->setScore(300);
    EXPECT_EQ(played(sound::ACHIEVE_STAR3), 1);
    EXPECT_EQ(layer->getStarsReached(), 3);
    EXPECT_EQ(running(2), "show");
}

TEST_F(TargetLayerTest, StarMarkersSitWhereTheBarReachesTheirThresholds) {
    ASSERT_NE(start(104), nullptr);
    TargetLayer* layer = hudWith({100, 150, 300, 300});
    ASSERT_NE(layer, nullptr);
    eng::Node* stars = layer->getStarContainer();
    ASSERT_EQ(stars->getChildrenCount(), 3u);
    // The angle is 270 degrees minus the bar's fraction of a full turn at that score. For 150 of
    // 300 the bar is at 0.25 + 0.38 = 0.63, so the star is at 270 - 226.8 = 43.2. The last limit
    // equals the full score, so its star marks the bar's end at 0.88.
    const float expected[] = {270 - (100.0f / 300 * 0.5f + 0.38f) * 360, 270 - (0.25f + 0.38f) * 360, -46.8f};
    for (size_t i = 0; i < 3; ++i) {
        auto* star = dynamic_cast<GameStar*>(stars->getChildren()[i].get());
        ASSERT_NE(star, nullptr);
        EXPECT_NEAR(star->getRotation(), expected[i], 1e-3) << i;
        // The picture stays upright.
        EXPECT_NEAR(star->getContainer()->getRotation(), -expected[i], 1e-3) << i;
    }
}

TEST_F(TargetLayerTest, BossBarShowsTheHitPointsInPercent) {
    ASSERT_NE(start(104), nullptr);
    // The boss uses the score bar with a narrower range, 60.5 + 25.5 * percent / 100, so 50
    // percent gives 73.25. The cases run down and then up on one strip, as the bar must follow in
    // both directions.
    const struct {
        int percent;
        const char* text;
        float bar;
    } cases[] = {{50, "50%", 73.25f}, {0, "0%", 60.5f}, {100, "100%", 86.0f}};
    for (const auto& c : cases) {
        hud()->setBossHpPercertage(c.percent);
        EXPECT_EQ(label(hud()->getBossHpLabel()), c.text);
        EXPECT_NEAR(hud()->getScoreBar()->getPercentage(), c.bar, 1e-4);
    }
}

TEST_F(TargetLayerTest, AnyFishTargetBouncesForEveryFishAndARunningBounceIsNotRestarted) {
    ASSERT_NE(start(105), nullptr);
    LevelTargetNode* target = hud()->getTargetNode(0);
    ASSERT_NE(target, nullptr);
    // The type "element0" stands for any fish, so a plain fish and a bomb fish both have to
    // trigger it.
    ASSERT_EQ(target->getType(), "element0");
    eng::Node* icon = target->getTargetIconContainer();
    for (const char* fish : {"element1", "element5", "bombelement3"}) {
        SCOPED_TRACE(fish);
        m_audio->clearCalls();
        hud()->playCollectEffect(fish);
        EXPECT_EQ(played(sound::FLY_TARGET), 1);
        EXPECT_EQ(icon->getNumberOfRunningActions(), 1u);
        // A few frames in, the icon has to be out of shape; otherwise the checks on the second
        // call would prove nothing about a running bounce.
        step(6);
        const float squash = icon->getScaleX();
        EXPECT_NE(squash, 1.0f);
        // Again while it runs: the sound, but the same bounce.
        hud()->playCollectEffect(fish);
        EXPECT_EQ(played(sound::FLY_TARGET), 2);
        // Still one action: a second bounce on top would start from the squashed scale and could
        // leave the icon deformed.
        EXPECT_EQ(icon->getNumberOfRunningActions(), 1u);
        seconds(0.5f);
        EXPECT_EQ(icon->getNumberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(icon->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(icon->getScaleY(), 1.0f);
    }
    m_audio->clearCalls();
    // A bubble is not a fish, so even the any-fish target ignores it.
    hud()->playCollectEffect("bubble");
    EXPECT_EQ(played(sound::FLY_TARGET), 0);
    EXPECT_EQ(icon->getNumberOfRunningActions(), 0u);
}

TEST_F(TargetLayerTest, CountTurnsGreenWhenReachedAndRedWithTheCrossWhenLost) {
    ASSERT_NE(start(105), nullptr);
    LevelTargetNode* target = hud()->getTargetNode(0);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(label(target->getCountLabel()), "0/12");
    // The strip keeps no count of its own here; updateTarget() reads this map, so the test can set
    // progress without playing.
    m_layer->collected["element0"] = 7;
    hud()->updateTarget();
    EXPECT_EQ(label(target->getCountLabel()), "7/12");
    EXPECT_FALSE(target->getCompletedIcon()->isVisible());
    m_layer->collected["element0"] = 12;
    hud()->updateTarget();
    EXPECT_EQ(label(target->getCountLabel()), "12/12");
    EXPECT_TRUE(target->getCompletedIcon()->isVisible());
    EXPECT_EQ(target->getCountLabel()->getColor(), eng::Color3B(0, 129, 14));
    // A reached target keeps its green when the level is lost.
    hud()->showFailedFlag();
    EXPECT_TRUE(target->getCompletedIcon()->isVisible());
    EXPECT_FALSE(target->getCrossIcon()->isVisible());

    // Starts another level, whose targets are all unfinished. The node held in target belongs to
    // the level before and is not used from here on.
    ASSERT_NE(start(104), nullptr);
    m_layer->collected["element2"] = 5;
    hud()->updateTarget();
    hud()->showFailedFlag();
    for (size_t i = 0; i < hud()->getTargetNodeCount(); ++i) {
        LevelTargetNode* node = hud()->getTargetNode(i);
        SCOPED_TRACE(node->getType());
        EXPECT_TRUE(node->getCrossIcon()->isVisible());
        EXPECT_FALSE(node->getCompletedIcon()->isVisible());
        EXPECT_EQ(node->getCountLabel()->getColor(), eng::Color3B(180, 29, 0));
    }
    // Losing changes the colour and the icon but leaves the progress text as it was.
    EXPECT_EQ(label(hud()->getTargetNode(1)->getCountLabel()), "5/12");
}

TEST_F(TargetLayerTest, PenaltyNumberOnlyForAmountsAtOrBelowZero) {
    ASSERT_NE(start(104), nullptr);
    LevelTargetNode* fish = hud()->getTargetNode(1);
    ASSERT_EQ(fish->getType(), "element2");
    // The number is added as a child of the target node, so the child count tells whether one was
    // shown.
    const size_t children = fish->getChildrenCount();
    hud()->playReduceTargetNumEffect("element2", 3);
    EXPECT_EQ(fish->getChildrenCount(), children);
    // Level 104 has no element3 target, so this call must not put a number on the element2 node
    // either.
    hud()->playReduceTargetNumEffect("element3", -2);
    EXPECT_EQ(fish->getChildrenCount(), children);
    hud()->playReduceTargetNumEffect("element2", -2);
    ASSERT_EQ(fish->getChildrenCount(), children + 1);
    EXPECT_EQ(hud()->getTargetNode(0)->getChildrenCount(), hud()->getTargetNode(2)->getChildrenCount());
    // The number removes itself: still there after 4.9 s, gone by 5.1 s.
    seconds(4.9f);
    EXPECT_EQ(fish->getChildrenCount(), children + 1);
    seconds(0.2f);
    EXPECT_EQ(fish->getChildrenCount(), children);
}

TEST_F(TargetLayerTest, LastSwapIndicatorAnimatesOnlyWhenTheTypeChanges) {
    ASSERT_NE(start(104), nullptr);
    eng::AnimationManager* manager = eng::AnimationManager::forNode(hud());
    ASSERT_NE(manager, nullptr);
    // Each row is compared with the one before it. A bomb fish is shown as its plain fish, so
    // "bombelement4" followed by "element4" does not animate. Clearing does not animate either,
    // but the next type after it does.
    struct Swap {
        const char* compose;
        const char* fish;
        bool animates;
        const char* shown;
    } swaps[] = {
        {"compose2", "element2", true, "element/element2.png"},
        {"compose2", "element2", false, "element/element2.png"},
        {"compose4", "bombelement4", true, "element/element4.png"},
        {"compose4", "element4", false, "element/element4.png"},
        {"", "", false, ""},
        {"compose1", "element1", true, "element/element1.png"},
    };
    for (const Swap& s : swaps) {
        SCOPED_TRACE(std::string(s.compose) + " " + s.fish);
        m_layer->composeType = s.compose;
        m_layer->composeBaseType = s.fish;
        hud()->showCurrentBasicSprite();
        EXPECT_EQ(manager->getRunningSequenceName(), s.animates ? "switch" : "");
        EXPECT_EQ(hud()->getShownImage(), s.shown);
        // Ends the "switch" sequence, so a name found in the next row can only come from that
        // row's own call.
        seconds(0.5f);
    }
    // After a cleared colour the current slot is grey; a shown colour has the standard look.
    m_layer->composeType.clear();
    m_layer->composeBaseType.clear();
    hud()->showCurrentBasicSprite();
    EXPECT_EQ(hud()->getCurrentElement2()->getShaderProgram(),
              eng::ShaderCache::getInstance()->programForKey(CustomerShaders::GREY_KEY));
    EXPECT_FALSE(hud()->getCurElement2Effect()->isVisible());
    EXPECT_TRUE(hud()->getCurrentElement1()->isVisible());
}

TEST_F(TargetLayerTest, TwoComposingSwapsOfOneTypeAnimateTheIndicatorOnce) {
    ASSERT_NE(start(104), nullptr);
    eng::AnimationManager* manager = eng::AnimationManager::forNode(hud());
    int switches = 0;
    for (int i = 0; i < 2; ++i) {
        // What the swap logic leaves after a composing swap of element3.
        m_layer->composeType = "compose3";
        m_layer->composeBaseType = "element3";
        hud()->showCurrentBasicSprite();
        // The comparison adds 1 when the animation runs and 0 otherwise; the second round has to
        // add 0.
        switches += manager->getRunningSequenceName() == "switch";
        seconds(0.5f);
    }
    EXPECT_EQ(switches, 1);
}

TEST_F(TargetLayerTest, MatchNoteButtonOpensTheNoteUnlessATutorialRuns) {
    ASSERT_NE(start(104), nullptr);
    // Counts the notes that are open on the strip, so a second one opened by mistake would show as
    // well.
    auto notes = [this] {
        int n = 0;
        for (const auto& child : hud()->getChildren())
            n += dynamic_cast<MatchNoteLayer*>(child.get()) != nullptr;
        return n;
    };
    // The tutorial case has to come first: the other one leaves a note open, and the count of zero
    // would then fail.
    for (bool guide : {true, false}) {
        m_layer->guideActive = guide;
        m_audio->clearCalls();
        const eng::Vec2 at = hud()->getCurPropElementPosition();
        auto* touch = eng::TouchDispatcher::getInstance();
        // The touch goes through the dispatcher at the button's place, so the whole way from touch
        // to handler is covered, not just the handler.
        touch->touchBegan(3, at);
        touch->touchEnded(3, at);
        EXPECT_EQ(played(sound::BUTTON), guide ? 0 : 1) << guide;
        EXPECT_EQ(notes(), guide ? 0 : 1) << guide;
    }
}

} // namespace
