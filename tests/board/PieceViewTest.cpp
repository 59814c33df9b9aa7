// The piece views read from their layout files: every piece type's view with the sequences
// the game plays on it, the bomb view's number column, count-down and warnings, and the
// penalty view.
#include "BoardTestSupport.h"

#include "BombElement.h"
#include "Element.h"
#include "MosaroSprite.h"
#include "ReduceHp.h"

#include "base/RefPtr.h"
#include "layout/AnimationManager.h"
#include "scene/ClippingNode.h"
#include "scene/LabelBMFont.h"
#include "scene/Scene.h"

using boardtest::BoardTest;

namespace {

// Builds piece, bomb and penalty views through their factories and checks them from outside: node
// properties, label texts and the name of the running animation sequence. Tests that only inspect
// a freshly made view need no scene. Those that follow an animation put a scene on stage first,
// add the piece to it, trigger an effect and then advance the director by hand in frames of this
// length. Because time moves only through those steps, a check made right after a call sees the
// immediate change, and a check after stepping sees the movement.
constexpr float FRAME = 1.0f / 60;

class PieceViewTest : public BoardTest {
protected:
    // A running scene for views whose animations need the stage.
    eng::Scene* stage() {
        // One frame is run before the scene is handed out, so a test adds its pieces to a scene
        // the director has already taken up.
        eng::Scene* scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        eng::Director::getInstance()->step(FRAME);
        return scene;
    }
    void step(float seconds) {
        // Time is rounded up to whole frames, so a wait may run slightly longer than asked. Waits
        // in the tests therefore keep a margin of several frames around the moment they check.
        for (float t = 0; t < seconds; t += FRAME) eng::Director::getInstance()->step(FRAME);
    }
};

TEST_F(PieceViewTest, EveryPieceTypeHasAViewWithItsSequences) {
    struct Case {
        const char* type;
        std::vector<std::string> sequences;
    };
    const std::vector<std::string> fish = {"enter0", "idle0", "idle1"};
    const Case cases[] = {
        {"element1", fish},
        {"element2", fish},
        {"element3", fish},
        {"element4", fish},
        {"element5", fish},
        {"compose1", {}},
        {"compose2", {}},
        {"compose3", {}},
        {"compose4", {}},
        {"compose5", {}},
        {"compose_universal", {}},
        {"universal", {}},
        {"ice", {}},
        {"ice2", {}},
        {"ice2magicterrain", {}},
        {"shell", {"enter0", "enter1", "enter2"}},
        {"zerg", {}},
        {"end", {"enter0", "enter1"}},
        {"minifishtank", {"enter1", "enter2", "enter3"}},
        {"eatpropmonster", {"enter0", "breath", "eatProp", "jump", "jump_down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        eng::RefPtr<Element> view = Element::node(c.type);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->getElementName(), c.type);
        EXPECT_GT(view->getContentSize().width, 0);
        EXPECT_LE(view->getContentSize().width, 128);
        eng::AnimationManager* manager = view->getAnimationManager();
        // Types with an empty list are checked for name and width only. The skip comes before the
        // manager check because such a view need not have an animation manager.
        if (c.sequences.empty()) continue;
        ASSERT_NE(manager, nullptr);
        for (const std::string& name : c.sequences) EXPECT_TRUE(manager->hasSequence(name)) << name;
    }
    // The message is built only when the check fails, so front() is not called on an empty log.
    EXPECT_FALSE(m_log.contains("Assert failed")) << m_log.lines().front();
    // An unknown type gives null instead of an empty view. This comes after the log check so that
    // anything the failed lookup logs cannot spoil that result.
    EXPECT_EQ(Element::node("no_such_piece"), nullptr);
}

TEST_F(PieceViewTest, IdleAnimationsPlayOnlyOnAStillPlainFish) {
    eng::Scene* scene = stage();
    eng::RefPtr<MosaroSprite> fish = MosaroSprite::node({"element2", FLAG_BASIC}, 0, 0, 4, ROWCOL_NONE);
    scene->addChild(fish.get());
    eng::AnimationManager* manager = fish->getElement()->getAnimationManager();
    ASSERT_NE(manager, nullptr);
    fish->playIdleAnimate(true);
    EXPECT_EQ(manager->getRunningSequenceName(), "idle1");
    // Running 0.1 s past the sequence's own length makes sure it has ended. Afterwards either
    // nothing runs or the resting sequence enter0 does.
    step(manager->getSequenceDuration("idle1") + 0.1f);
    const std::string after = manager->getRunningSequenceName();
    EXPECT_TRUE(after.empty() || after == "enter0") << after;

    // Unforced, only a few draws in ten thousand start one.
    int started = 0;
    // At about 9 in 10000, 20000 draws start about 18 idles. The draws are random, so the bounds
    // are wide: 3 to 39 pass.
    for (int i = 0; i < 20000; ++i) {
        fish->playIdleAnimate(false);
        if (!manager->getRunningSequenceName().empty() && manager->getRunningSequenceName() != "enter0") {
            ++started;
            // Back to enter0 after each hit. No frame is stepped in this loop, so the idle would
            // otherwise still be running at the next draw and be counted again.
            manager->runAnimationsForSequenceNamed("enter0");
        }
    }
    EXPECT_GT(started, 2);
    EXPECT_LT(started, 40);  // about 9 per 10000

    // A bomb never idles.
    eng::RefPtr<MosaroSprite> bomb = MosaroSprite::node({"bombelement2", FLAG_BASIC | FLAG_BOMB}, 0, 1, 4, ROWCOL_NONE);
    scene->addChild(bomb.get());
    eng::AnimationManager* bombManager = bomb->getBombElement()->getAnimationManager();
    // The bomb's view may have no manager. Both readings then fall back to an empty name and the
    // comparison still holds.
    const std::string before = bombManager ? bombManager->getRunningSequenceName() : "";
    bomb->playIdleAnimate(true);
    EXPECT_EQ(bombManager ? bombManager->getRunningSequenceName() : "", before);
}

TEST_F(PieceViewTest, ShellTankAndDoorShowTheirStage) {
    stage();
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    eng::RefPtr<MosaroSprite> shell = MosaroSprite::node({"shell", FLAG_SHELL}, 0, 0, 4, ROWCOL_NONE);
    eng::RefPtr<MosaroSprite> tank = MosaroSprite::node({"minifishtank", FLAG_MINIFISHTANK}, 0, 1, 4, ROWCOL_NONE);
    eng::RefPtr<MosaroSprite> door = MosaroSprite::node({"end", FLAG_END}, 0, 2, 4, ROWCOL_NONE);
    for (MosaroSprite* p : {shell.get(), tank.get(), door.get()}) scene->addChild(p);

    // The shell's sequence number is one below its stage: stage 2 plays enter1. The field alone
    // changes nothing on screen until the update call.
    shell->shellStage = 2;
    shell->updateShellSprite();
    EXPECT_EQ(shell->getElement()->getAnimationManager()->getRunningSequenceName(), "enter1");
    // Unlike the shell, the tank uses its level directly: level 3 plays enter3.
    tank->fishTankLevel = 3;
    tank->updateFishTankSprite();
    EXPECT_EQ(tank->getElement()->getAnimationManager()->getRunningSequenceName(), "enter3");
    door->setZergDoorStatus(true);
    EXPECT_EQ(door->getElement()->getAnimationManager()->getRunningSequenceName(), "enter1");
}

TEST_F(PieceViewTest, BombViewStacksItsNumbersAboveTheWindow) {
    eng::RefPtr<BombElement> view = BombElement::node("bombelement3", 5);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getCountDown(), 5);
    ASSERT_NE(view->getClipContainer(), nullptr);
    eng::Node* column = view->getNumberColumn();
    ASSERT_NE(column, nullptr);
    // A count of 5 needs six labels, because 0 has one too.
    ASSERT_EQ(column->getChildrenCount(), 6u);
    for (int i = 0; i <= 5; ++i) {
        auto* label = dynamic_cast<eng::LabelBMFont*>(column->getChildren()[i].get());
        ASSERT_NE(label, nullptr);
        // The start number is lowest and 0 highest: "5" sits at y 30, "4" at 90 and "0" at 330.
        // The spacing of 60 is the distance the column slides down for each count.
        EXPECT_EQ(label->getString(), std::to_string(5 - i));
        EXPECT_EQ(label->getPosition(), eng::Vec2(30, (i + 0.5f) * 60));
    }
    // The column lives in a clipping node inside the layout's clip container.
    auto* clipper = dynamic_cast<eng::ClippingNode*>(column->getParent());
    ASSERT_NE(clipper, nullptr);
    EXPECT_EQ(clipper->getParent(), view->getClipContainer());
}

TEST_F(PieceViewTest, BombCountDownSlidesAndWarnsFromThree) {
    eng::Scene* scene = stage();
    eng::RefPtr<MosaroSprite> bomb = MosaroSprite::node({"bombelement1", FLAG_BASIC | FLAG_BOMB}, 0, 0, 5, ROWCOL_NONE);
    // The bomb has to join the scene before its warning node is read below.
    scene->addChild(bomb.get());
    BombElement* view = bomb->getBombElement();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->getWarningNode(), nullptr);  // loaded on entering the stage
    EXPECT_FALSE(view->getWarningNode()->isVisible());
    eng::AnimationManager* warning = eng::AnimationManager::forNode(view->getWarningNode());
    ASSERT_NE(warning, nullptr);

    struct Step {
        int shown;
        bool warned;
        const char* sequence;
    };
    const Step steps[] = {{4, false, ""}, {3, true, "boom1"}, {2, true, "boom2"}, {1, true, "boom3"}};
    // Kept as a running expectation, lowered by 60 per step, so an error in one slide also shows
    // in the later ones.
    float columnY = view->getNumberColumn()->getPositionY();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.shown);
        EXPECT_FALSE(bomb->updateBombSprite());
        // Count, warning and sequence are checked before any frame runs: they change at once,
        // while the column takes its time to follow.
        EXPECT_EQ(view->getCountDown(), s.shown);
        EXPECT_EQ(view->getWarningNode()->isVisible(), s.warned);
        EXPECT_EQ(warning->getRunningSequenceName(), s.sequence);
        step(0.75f);  // the slide takes 0.7 s
        columnY -= 60;
        EXPECT_NEAR(view->getNumberColumn()->getPositionY(), columnY, 0.01f);
    }
    // The fifth call takes the count from 1 to 0, and only this one returns true.
    EXPECT_TRUE(bomb->updateBombSprite());  // the last number
    EXPECT_EQ(view->getCountDown(), 0);

    // A bomb that starts at 2 warns first at its first step, with "boom3".
    eng::RefPtr<MosaroSprite> late = MosaroSprite::node({"bombelement2", FLAG_BASIC | FLAG_BOMB}, 0, 1, 2, ROWCOL_NONE);
    scene->addChild(late.get());
    EXPECT_FALSE(late->getBombElement()->getWarningNode()->isVisible());
    late->updateBombSprite();
    EXPECT_TRUE(late->getBombElement()->getWarningNode()->isVisible());
    // The sequence follows the number shown, not how many warnings came before: 4 minus 1 gives
    // boom3, so boom1 and boom2 are skipped.
    EXPECT_EQ(eng::AnimationManager::forNode(late->getBombElement()->getWarningNode())->getRunningSequenceName(), "boom3");
    // A plain fish has nothing to count down.
    EXPECT_FALSE(MosaroSprite::node({"element1", FLAG_BASIC}, 0, 2, 4, ROWCOL_NONE)->updateBombSprite());
}

TEST_F(PieceViewTest, PenaltyViewShowsTheSignedChange) {
    for (int n : {-2, -10, 3}) {
        eng::RefPtr<ReduceHp> view = ReduceHp::node(n);
        ASSERT_TRUE(view);
        ASSERT_NE(view->getReduceNumLabel(), nullptr);
        // A loss carries its minus sign, but a gain has no plus: 3 reads "3".
        EXPECT_EQ(view->getReduceNumLabel()->getString(), std::to_string(n));
    }
}

TEST_F(PieceViewTest, MedicineBottleSquashesThePieceAndSettlesBack) {
    eng::Scene* scene = stage();
    eng::RefPtr<MosaroSprite> p = MosaroSprite::node({"element2", FLAG_BASIC}, 0, 0, 4, ROWCOL_NONE);
    p->setPosition(eng::Vec2(200, 300));
    scene->addChild(p.get());
    p->showMedicineBottleEffect();
    EXPECT_EQ(p->getElement()->getAnimationManager()->getRunningSequenceName(), "idle1");
    // Stops short of the pause's end, so the piece must still be centred and unscaled.
    step(0.6f);  // the 0.7 s pause
    EXPECT_EQ(p->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(p->getScaleX(), 1.0f);
    step(0.2f);  // squashing on its bottom edge
    EXPECT_EQ(p->getAnchorPoint(), eng::Vec2(0.5f, 0.0f));
    EXPECT_GT(p->getScaleX(), 1.0f);
    EXPECT_LT(p->getScaleY(), 1.0f);
    // Moving the anchor from centre to bottom lowers the position by half the height, which keeps
    // the piece where it was on screen. A piece 100 high would go from 300 to 250.
    EXPECT_FLOAT_EQ(p->getPositionY(), 300 - p->getContentSize().height / 2);
    // Brings the total to about 1.5 s, past the end of the effect. Anchor and position must both
    // be restored, or the piece would stay half its height off its cell.
    step(0.7f);  // 1.32 s in all
    EXPECT_EQ(p->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(p->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(p->getScaleY(), 1.0f);
    EXPECT_EQ(p->getPosition(), eng::Vec2(200, 300));
    EXPECT_EQ(p->getNumberOfRunningActions(), 0u);
}

} // namespace
