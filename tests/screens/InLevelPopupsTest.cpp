// The dialogs over a level, driven by taps on a real game layer: the target announcement
// that goes with its animation, the pause dialog's switches and its end of the level, the
// out-of-moves offer with its targets, its play-on and the gem shop it opens, and no touch
// reaching the board while any of them is open.
#include "DialogTestSupport.h"

#include "platform/BackButtonHandler.h"

#include "MosaroMap.h"
#include "scene/FailedLevelLayer.h"
#include "scene/GemStorePopLayer.h"
#include "scene/LevelTargetNode.h"
#include "scene/LevelTargetPopLayer.h"
#include "scene/OutMovePopLayer.h"
#include "scene/PausePopLayer.h"

#include "layout/LabelText.h"
#include "scene/Sprite.h"

namespace {

using dialogtest::childOfType;

// Each test runs against its own level 5, started in SetUp. The tests open a dialog over it, tap
// the dialog's named controls and then read the game, the stored player data, the audio calls and
// m_probe->began, which stays at 0 as long as no touch has got through to the board.
class InLevelPopupsTest : public dialogtest::DialogTest {
protected:
    // Puts a dialog on the running level and lets it settle, so that the caller can tap it at
    // once.
    template <class T>
    T* open(T* dialog, int z) {
        // The function returns a value, so gtest's ASSERT macros cannot be used here. A null
        // dialog is recorded as a failure and handed back, and each caller repeats the check with
        // ASSERT_NE to stop its own test.
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        m_game->addChild(dialog, z);
        settle();
        return dialog;
    }
    // The base class is set up before the level is run. A fatal failure in SetUp keeps gtest from
    // running the test body, which is why the tests use m_game without checking it again.
    void SetUp() override {
        DialogTest::SetUp();
        m_game = runLevel(5); // three targets: element4, element5, bubble
        ASSERT_NE(m_game, nullptr);
    }
    GameLayer* m_game = nullptr;
};

TEST_F(InLevelPopupsTest, AnnouncementShowsTheTargetsAndGoesWithItsAnimation) {
    // The level put it up itself, over the board, when it started.
    LevelTargetPopLayer* dialog = childOfType<LevelTargetPopLayer>(m_game);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getZOrder(), 100);
    int announcements = 0;
    // childOfType hands back a single dialog, so a second announcement would go unnoticed. Each
    // direct child that is an announcement adds 1 here, and the sum has to be exactly 1.
    for (const auto& child : m_game->getChildren())
        announcements += dynamic_cast<LevelTargetPopLayer*>(child.get()) != nullptr;
    EXPECT_EQ(announcements, 1);
    eng::Node* targets = dialog->member("m_pTargetContainer");
    ASSERT_EQ(targets->getChildrenCount(), 3u);
    // Three targets stand 100 apart and centred on 0, which gives -100, 0 and 100.
    const float xs[] = {-100, 0, 100};
    const char* icons[] = {"bubble", "element4", "element5"};
    int i = 0;
    // The map of targets and the container's children are walked in step with i. The icons must
    // therefore lie in the map's own order, bubble first, and not in the order the level happens
    // to list them.
    for (const auto& target : m_game->getMosaroMap()->targets) {
        EXPECT_EQ(target.first, icons[i]);
        EXPECT_FLOAT_EQ(targets->getChildren()[i]->getPositionX(), xs[i]);
        EXPECT_FLOAT_EQ(targets->getChildren()[i]->getPositionY(), 0);
        EXPECT_FLOAT_EQ(targets->getChildren()[i]->getScale(), 0.7f);
        ++i;
    }
    // Touches straight through the dispatcher: for its two seconds it takes every one.
    auto touchBoard = [] {
        eng::TouchDispatcher::getInstance()->touchBegan(1, eng::Vec2(320, 480));
        eng::TouchDispatcher::getInstance()->touchEnded(1, eng::Vec2(320, 480));
    };
    // The two steps fall on either side of the two seconds: at 1.9 the touch is swallowed and the
    // count stays 0, at 2.1 the dialog is gone and the same touch brings the count to 1.
    step(1.9f);
    touchBoard();
    EXPECT_EQ(m_probe->began, 0);
    EXPECT_NE(childOfType<LevelTargetPopLayer>(m_game), nullptr);
    step(0.2f);
    EXPECT_EQ(childOfType<LevelTargetPopLayer>(m_game), nullptr);
    touchBoard();
    EXPECT_EQ(m_probe->began, 1);
}

TEST_F(InLevelPopupsTest, UnderTimeJumpTheAnnouncementCostsNoPlayTime) {
    // The automatic player's mode: the announcement's animation completes at the next step,
    // and the board takes its first touch straight after.
    eng::Director::getInstance()->setTimeJump(true);
    step();
    EXPECT_EQ(childOfType<LevelTargetPopLayer>(m_game), nullptr);
    // The flag belongs to the shared Director, so it is switched off again as soon as the single
    // step has been checked.
    eng::Director::getInstance()->setTimeJump(false);
    eng::TouchDispatcher::getInstance()->touchBegan(1, eng::Vec2(320, 480));
    eng::TouchDispatcher::getInstance()->touchEnded(1, eng::Vec2(320, 480));
    EXPECT_EQ(m_probe->began, 1);
}

TEST_F(InLevelPopupsTest, MusicToggledTwiceEndsOnWithTheIconsFollowing) {
    PausePopLayer* dialog = open(PausePopLayer::node(5), 10);
    ASSERT_NE(dialog, nullptr);
    // Music starts switched on, so the first tap turns it off and the fourth leaves it on. Each
    // tap has to change the helper's state, the player's volume and both icons together.
    const bool expected[] = {false, true, false, true};
    for (bool on : expected) {
        SCOPED_TRACE(on);
        tapNamed(dialog, "music");
        EXPECT_EQ(AudioHelper::getInstance().isMusicOn(), on);
        EXPECT_FLOAT_EQ(m_audio->getBackgroundMusicVolume(), on ? 1.0f : 0.0f);
        EXPECT_EQ(dialog->member("m_pMusicOnIcon")->isVisible(), on);
        EXPECT_EQ(dialog->member("m_pMusicOffIcon")->isVisible(), !on);
    }
    // The default passed is false, so the check passes only if true was really stored under the
    // key; an absent entry would fail it.
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("music_on", false));
    // A new dialog shows the stored state.
    tapNamed(dialog, "music");
    // The fifth tap has just switched the music off. This dialog is read without being added to
    // the level, so its icons must be right as soon as node() returns. Sound was not touched and
    // still shows its on icon.
    PausePopLayer* again = PausePopLayer::node(5);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->member("m_pMusicOnIcon")->isVisible());
    EXPECT_TRUE(again->member("m_pMusicOffIcon")->isVisible());
    EXPECT_TRUE(again->member("m_pSoundOnIcon")->isVisible());
    EXPECT_EQ(m_probe->began, 0);
}

TEST_F(InLevelPopupsTest, SoundSwitchedOffSilencesItsOwnClick) {
    PausePopLayer* dialog = open(PausePopLayer::node(5), 10);
    ASSERT_NE(dialog, nullptr);
    // Only the calls made by the tap below should be searched for the order of volume and click.
    m_audio->clearCalls();
    tapNamed(dialog, "sound");
    EXPECT_FALSE(AudioHelper::getInstance().isSoundOn());
    EXPECT_TRUE(dialog->member("m_pSoundOffIcon")->isVisible());
    // The volume goes to 0 before the click is played.
    const auto& calls = m_audio->getCalls();
    // -1 stands for not found, and the loop keeps the last index at which each call occurs.
    int volumeAt = -1, clickAt = -1;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].op == "setEffectsVolume" && calls[i].volume == 0.0f) volumeAt = static_cast<int>(i);
        if (calls[i].op == "playEffect" && calls[i].path == sound::BUTTON) clickAt = static_cast<int>(i);
    }
    // This has to come first: with volumeAt still at -1, a click at index 0 would pass the next
    // comparison although the volume was never set.
    ASSERT_GE(volumeAt, 0);
    EXPECT_GT(clickAt, volumeAt);
}

TEST_F(InLevelPopupsTest, ResumeCloseAndBackKeyRemoveThePauseDialog) {
    // Each way out gets a fresh dialog and cleared audio calls, so the single click sound counted
    // at the end belongs to that way alone.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        PausePopLayer* dialog = open(PausePopLayer::node(5), 10);
        ASSERT_NE(dialog, nullptr);
        m_audio->clearCalls();
        if (way == 0) tapNamed(dialog, "resume");
        if (way == 1) tapNamed(dialog, "close");
        if (way == 2) BackButtonHandler::getInstance().BackButtonPressed();
        EXPECT_EQ(childOfType<PausePopLayer>(m_game), nullptr);
        EXPECT_EQ(played("playEffect", sound::BUTTON), 1);
    }
    // This is the first tap meant for the board after three dialogs. A count of exactly 1 shows
    // both that touches arrive again and that none of the earlier taps leaked through.
    tapAt(eng::Vec2(320, 480));
    EXPECT_EQ(m_probe->began, 1);
    // The key went back to the level: the next press pauses again, once.
    BackButtonHandler::getInstance().BackButtonPressed();
    step();
    // All pause dialogs are counted, because a handler left behind by one of the three closed
    // dialogs could answer the same key press and open a second one.
    int pauses = 0;
    for (const auto& child : m_game->getChildren()) pauses += dynamic_cast<PausePopLayer*>(child.get()) != nullptr;
    EXPECT_EQ(pauses, 1);
}

TEST_F(InLevelPopupsTest, EndingTheGameShowsTheFailedDialogAndCountsNoFailure) {
    // Both numbers are read before the dialog opens, since the test is about them not changing
    // rather than about their values.
    const int failures = DBHandler::m_instance.getLevelFailNum(5);
    const int livesBefore = lives();
    PausePopLayer* dialog = open(PausePopLayer::node(5), 10);
    ASSERT_NE(dialog, nullptr);
    tapNamed(dialog, "endGame");
    EXPECT_EQ(childOfType<PausePopLayer>(m_game), nullptr);
    auto* failed = childOfType<FailedLevelLayer>(m_game);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->getZOrder(), 10);
    EXPECT_EQ(failed->getLevel(), 5);
    // A failure or a lost life might be booked a little later than the tap, so the level runs on
    // for a second before the numbers are compared.
    step(1.0f);
    EXPECT_EQ(DBHandler::m_instance.getLevelFailNum(5), failures);
    EXPECT_EQ(lives(), livesBefore);
    EXPECT_EQ(m_probe->began, 0);
}

TEST_F(InLevelPopupsTest, OutOfMovesShowsTheTargetsWithWhatWasCollected) {
    m_game->restMove = 0;
    m_game->collected["bubble"] = 8;   // reached
    m_game->collected["element4"] = 3; // short; element5 not collected at all
    OutMovePopLayer* dialog = open(OutMovePopLayer::node(m_game), 10);
    ASSERT_NE(dialog, nullptr);
    eng::Node* targets = dialog->member("m_pTargetContainer");
    ASSERT_EQ(targets->getChildrenCount(), 3u);
    struct Case {
        float x;
        const char* type;
        const char* count;
        bool completed;
    };
    // The offer spaces its targets 90 apart. Bubble has 8 of 8 and counts as completed, element4
    // has 3 of 15 and is short, and element5, which has no entry in collected, must read as 0/15.
    const Case cases[] = {{-90, "bubble", "8/8", true}, {0, "element4", "3/15", false}, {90, "element5", "0/15", false}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* node = dynamic_cast<LevelTargetNode*>(targets->getChildren()[i].get());
        ASSERT_NE(node, nullptr);
        EXPECT_FLOAT_EQ(node->getPositionX(), cases[i].x);
        EXPECT_FLOAT_EQ(node->getPositionY(), 0);
        EXPECT_FLOAT_EQ(node->getScale(), 1.2f);
        EXPECT_FALSE(node->getBG()->isVisible());
        EXPECT_EQ(node->getType(), cases[i].type);
        EXPECT_EQ(eng::labelText(node->getCountLabel()), cases[i].count);
        EXPECT_EQ(node->isCompleted(), cases[i].completed);
        EXPECT_EQ(node->getCompletedIcon()->isVisible(), cases[i].completed);
        EXPECT_EQ(node->getCrossIcon()->isVisible(), !cases[i].completed);
        // The label's colour follows the same completed flag as the icons and is compared channel
        // by channel.
        const eng::Color3B colour = node->getCountLabel()->getColor();
        const eng::Color3B want = cases[i].completed ? LevelTargetNode::COMPLETED_COLOR : LevelTargetNode::FAILED_COLOR;
        EXPECT_EQ(colour.r, want.r);
        EXPECT_EQ(colour.g, want.g);
        EXPECT_EQ(colour.b, want.b);
        auto* icon = dynamic_cast<eng::Sprite*>(node->getTargetIconContainer()->getChildren().at(0).get());
        ASSERT_NE(icon, nullptr);
        EXPECT_FLOAT_EQ(icon->getScale(), 0.5f);
    }
}

TEST_F(InLevelPopupsTest, PlayOnWithNineteenGemsOpensTheShopAndKeepsTheOffer) {
    // One gem below the price of 20, so the purchase must be refused without taking anything.
    setGems(19);
    m_game->restMove = 0;
    m_game->gameState = GameLayer::STATE_ENDED;
    OutMovePopLayer* dialog = open(OutMovePopLayer::node(m_game), 10);
    ASSERT_NE(dialog, nullptr);
    tapNamed(dialog, "playOn");
    // The shop is looked for under the offer, not under the level: it hangs on the dialog that
    // opened it, which stays in place beneath.
    auto* shop = childOfType<GemStorePopLayer>(dialog);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getZOrder(), 1024);
    EXPECT_EQ(gems(), 19);
    EXPECT_EQ(m_game->getRestMove(), 0);
    // Comparing the pointer shows that it is the same offer and not a new one opened in its place.
    EXPECT_EQ(childOfType<OutMovePopLayer>(m_game), dialog);

    // The shop closes back to the offer, which still plays on once gems are there.
    settle();
    tapNamed(shop, "close");
    EXPECT_EQ(childOfType<GemStorePopLayer>(dialog), nullptr);
    EXPECT_EQ(childOfType<OutMovePopLayer>(m_game), dialog);
    // The charge adds 10 gems, 19 + 10 = 29, and the second attempt then pays 20 and leaves 9.
    ASSERT_TRUE(DBHandler::m_instance.updateForCharge("order", "com.zelvo.gem.tier1"));
    EXPECT_EQ(gems(), 29);
    tapNamed(dialog, "playOn");
    EXPECT_EQ(gems(), 9);
    EXPECT_EQ(m_game->getRestMove(), 5);
    EXPECT_EQ(childOfType<OutMovePopLayer>(m_game), nullptr);
    EXPECT_EQ(m_probe->began, 0);
}

TEST_F(InLevelPopupsTest, PlayOnWithTwentyGemsResumesWithFiveMoves) {
    // Exactly the price: 20 gems are enough and leave 0, whereas 19 send the player to the shop.
    setGems(20);
    m_game->restMove = 0;
    // The game is put in the ended state so that the later check for STATE_PLAYING proves that
    // play-on brought it back.
    m_game->gameState = GameLayer::STATE_ENDED;
    OutMovePopLayer* dialog = open(OutMovePopLayer::node(m_game), 10);
    ASSERT_NE(dialog, nullptr);
    tapNamed(dialog, "playOn");
    EXPECT_EQ(gems(), 0);
    EXPECT_EQ(m_game->getRestMove(), 5);
    EXPECT_EQ(m_game->gameState, GameLayer::STATE_PLAYING);
    EXPECT_EQ(childOfType<OutMovePopLayer>(m_game), nullptr);
    EXPECT_EQ(childOfType<GemStorePopLayer>(m_game), nullptr);
    // Back to the board: touches reach it again.
    tapAt(eng::Vec2(320, 480));
    EXPECT_EQ(m_probe->began, 1);
}

TEST_F(InLevelPopupsTest, GivingUpOpensTheFailedDialog) {
    // Out of moves, the level offers five more moves by itself.
    m_game->restMove = 0;
    OutMovePopLayer* dialog = nullptr;
    // The level decides when to make its offer, so the test steps until the dialog appears. The
    // limit of 600 steps turns an offer that never comes into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 600 && !dialog; ++i) {
        step();
        dialog = childOfType<OutMovePopLayer>(m_game);
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getZOrder(), 10);
    // This dialog did not come through open(), so it has to be given time to settle here before it
    // is tapped.
    settle();
    tapNamed(dialog, "close");
    EXPECT_EQ(childOfType<OutMovePopLayer>(m_game), nullptr);
    auto* failed = childOfType<FailedLevelLayer>(m_game);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->getZOrder(), 10);
    EXPECT_EQ(failed->getLevel(), 5);
    EXPECT_EQ(m_probe->began, 0);
}

} // namespace
