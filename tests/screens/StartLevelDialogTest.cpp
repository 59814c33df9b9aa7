// The level-start dialog and the buy dialog, driven by taps: targets and stars, the booster
// row, buying with the start dialog's discount and at full price in the level, gems short,
// starting with and without lives, closing, and modality over the map.
#include "DialogTestSupport.h"

#include "platform/BackButtonHandler.h"

#include "MosaroMap.h"
#include "scene/BuyItemPopLayer.h"
#include "scene/GemStorePopLayer.h"
#include "scene/ItemNode.h"
#include "scene/RestoreHeartPopLayer.h"
#include "scene/StartLevelLayer.h"

#include "layout/LabelText.h"
#include "scene/LabelBMFont.h"
#include "scene/Sprite.h"

namespace {

using dialogtest::childOfType;
using dialogtest::findNamed;

// Tests the start and buy dialogs by tapping named nodes and row slots, then reading back gems,
// lives, item stock and the nodes left on screen. The usual path is open(), a tap on a slot,
// buyDialog() to fetch the dialog that tap created, and a tap on its "buy" button. Gems, lives and
// stock belong to the player's stored state and not to the dialog, so a test prepares what it
// needs before opening. The unlock level g_nLevel is likewise set before open(). Taps that fall
// through the dialogs are counted by m_probe.
class StartLevelDialogTest : public dialogtest::DialogTest {
protected:
    // The dialog over a running map stand-in, its opening animation over.
    StartLevelLayer* open(int level) {
        eng::Layer* base = runBase();
        StartLevelLayer* dialog = StartLevelLayer::node(level);
        // EXPECT is used because a fatal ASSERT cannot return from a function with a result. Null
        // goes back to the caller, and each caller asserts on it.
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        base->addChild(dialog, 2);
        settle();
        return dialog;
    }
    // Position in the row is not the item index: 0 is the plus-five booster, and 1 to 4 hold items
    // 0 to 3.
    ItemNode* booster(StartLevelLayer* dialog, int i) {
        return dynamic_cast<ItemNode*>(dialog->member("m_pBoostersContainer")->getChildren().at(i).get());
    }
    // The buy dialog is a child of the start dialog. Null means none is open, which the tests use
    // as proof that it closed or never appeared.
    BuyItemPopLayer* buyDialog(StartLevelLayer* dialog) { return childOfType<BuyItemPopLayer>(dialog); }
};

TEST_F(StartLevelDialogTest, TargetsAreCentredInTableOrder) {
    struct Case {
        int level;
        std::vector<std::string> icons;
        std::vector<float> xs;
    };
    // Neighbours stand 90 apart and the row is centred on x = 5, so the first icon is at 5 - 45 *
    // (n - 1): four targets start at -130, three at -85, and a single one sits at 5.
    const Case cases[] = {
        {3, {"element1", "element2", "element4", "bubble"}, {-130, -40, 50, 140}},
        {5, {"element4", "element5", "bubble"}, {-85, 5, 95}},
        {7, {"element1"}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // The dialog is never put on stage here, so the places and the label text must be right as
        // soon as node() returns.
        StartLevelLayer* dialog = StartLevelLayer::node(c.level);
        ASSERT_NE(dialog, nullptr);
        eng::Node* targets = dialog->member("m_pTargetContainer");
        // Fatal on purpose: the loop below indexes the children by the expected count.
        ASSERT_EQ(targets->getChildrenCount(), c.xs.size());
        // The table is ordered by name; each icon is the picture of its target.
        std::vector<std::string> names;
        for (const auto& t : eng::RefPtr<MosaroMap>(MosaroMap::create(
                 ("levels/level" + std::to_string(c.level) + ".tmx").c_str()))->targets)
            names.push_back(t.first);
        // Both lists are sorted, so the comparison is about which names occur and not about their
        // order.
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = c.icons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        for (size_t i = 0; i < c.xs.size(); ++i) {
            auto* icon = dynamic_cast<eng::Sprite*>(targets->getChildren()[i].get());
            ASSERT_NE(icon, nullptr);
            EXPECT_FLOAT_EQ(icon->getPositionX(), c.xs[i]) << i;
            EXPECT_FLOAT_EQ(icon->getPositionY(), 0);
            EXPECT_FLOAT_EQ(icon->getScale(), 0.7f);
        }
        const std::string label = eng::labelText(dialog->member("m_pLevelNumLabel"));
        EXPECT_EQ(label, "Level " + std::to_string(c.level));
    }
}

TEST_F(StartLevelDialogTest, StarsShowTheBestScore) {
    struct Case {
        int best;
        int stars;
    };
    // The values sit on both sides of the limits: 999 gives no star and 1000 the first, 2999 still
    // two and 3000 the third. A score far above the last limit stays at three.
    const Case cases[] = {{0, 0}, {999, 0}, {1000, 1}, {2000, 2}, {2999, 2}, {3000, 3}, {9000, 3}};
    int level = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best);
        // The zero case stores nothing, so it covers a level without any recorded score.
        if (c.best > 0) {
            ASSERT_TRUE(DBHandler::m_instance.updateScore(level, c.best));
        }
        StartLevelLayer* dialog = StartLevelLayer::node(level);
        ASSERT_NE(dialog, nullptr);
        const auto& stars = dialog->member("m_pStarContainer")->getChildren();
        ASSERT_EQ(stars.size(), 3u);
        // Stars fill from the first child on: with two earned, children 0 and 1 show and child 2
        // is hidden.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(stars[i]->isVisible(), i < c.stars) << i;
        ++level; // a fresh level each time: the best score only rises
    }
}

TEST_F(StartLevelDialogTest, BoosterRowShowsPlusFiveAndTheFourItems) {
    g_nLevel = 45; // three items unlocked
    // Two pieces of item 1 make it the one item in stock, so its slot must show a count where the
    // other items show a plus.
    ASSERT_TRUE(DBHandler::m_instance.addItemCount(1, 2));
    StartLevelLayer* dialog = open(1);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->member("m_pBoostersContainer")->getChildrenCount(), 5u);
    // The plus value of the first entry is not compared, because the loop skips slot 0 before that
    // check. The last entry shows that a locked item still has its plus icon visible under the
    // lock.
    const struct {
        int index;
        bool unlocked;
        bool plus;
    } expected[] = {{100, true, true}, {0, true, true}, {1, true, false}, {2, true, true}, {3, false, true}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ItemNode* slot = booster(dialog, i);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->getItemIndex(), expected[i].index);
        EXPECT_EQ(slot->isUnlocked(), expected[i].unlocked);
        EXPECT_EQ(slot->getLockNode()->isVisible(), !expected[i].unlocked);
        if (i == 0) continue; // the booster keeps the layout's look until bought
        EXPECT_EQ(slot->getPlusIcon()->isVisible(), expected[i].plus);
        EXPECT_EQ(slot->getCountLabel()->isVisible(), !expected[i].plus);
    }
    EXPECT_EQ(eng::labelText(booster(dialog, 2)->getCountLabel()), "2");
}

// Follows one purchase through to play: 12 gems become 0, the slot reads "1", a second tap buys
// nothing, and the started level has its own move count plus five and costs one life.
TEST_F(StartLevelDialogTest, PlusFiveBoughtForTwelveGemsOnceThenTheLevelHasFiveMoreMoves) {
    setGems(12);
    StartLevelLayer* dialog = open(1);
    ASSERT_NE(dialog, nullptr);
    ItemNode* plusFive = booster(dialog, 0);

    tap(plusFive);
    BuyItemPopLayer* buy = buyDialog(dialog);
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->getIndex(), 100);
    EXPECT_EQ(buy->getZOrder(), 10);
    EXPECT_EQ(eng::labelText(buy->member("m_pCostLabel")), "12");
    EXPECT_EQ(eng::labelText(buy->member("m_pTitleLabel")), "Plus 5 Moves");
    settle();
    // Unlike the items, the booster is sold singly, so no quantity is shown. This is checked after
    // settle() so that the opening animation cannot reveal the label later.
    EXPECT_FALSE(buy->member("m_pLabelBuyNum")->isVisible());
    EXPECT_FALSE(buy->member("m_pCountDownLabel")->isVisible());

    dialogtest::DialogTest::tapNamed(buy, "buy");
    EXPECT_EQ(gems(), 0);
    EXPECT_EQ(buyDialog(dialog), nullptr);
    EXPECT_TRUE(dialog->isFiveMovesBought());
    EXPECT_TRUE(plusFive->getCountLabel()->isVisible());
    EXPECT_EQ(eng::labelText(plusFive->getCountLabel()), "1");

    // Bought: the next tap shows the count and opens nothing.
    setGems(50);
    tap(plusFive);
    EXPECT_EQ(buyDialog(dialog), nullptr);
    // Fifty gems would pay for another booster, so the unchanged balance shows that the earlier
    // purchase blocks it and not a lack of gems.
    EXPECT_EQ(gems(), 50);
    EXPECT_EQ(eng::labelText(plusFive->getCountLabel()), "1");

    const int livesBefore = lives();
    // The base count is read from the map itself, so the test survives a change to the level's
    // moves.
    const int moves = eng::RefPtr<MosaroMap>(MosaroMap::create("levels/level1.tmx"))->getMoveCount();
    dialogtest::DialogTest::tapNamed(dialog, "play");
    step();
    auto* game = childOfType<GameLayer>(eng::Director::getInstance()->getRunningScene());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getLevelID(), 1);
    EXPECT_EQ(game->getRestMove(), moves + 5);
    EXPECT_EQ(lives(), livesBefore - 1);
    // The two taps on the booster slot do not add to this count.
    EXPECT_EQ(played("playEffect", sound::BUTTON), 2); // buy and play
}

TEST_F(StartLevelDialogTest, PlayWithoutTheBoosterStartsWithTheMapsMoves) {
    StartLevelLayer* dialog = open(2);
    ASSERT_NE(dialog, nullptr);
    dialogtest::DialogTest::tapNamed(dialog, "play");
    step();
    auto* game = childOfType<GameLayer>(eng::Director::getInstance()->getRunningScene());
    ASSERT_NE(game, nullptr);
    // Level 2's own count. A booster applied without being bought would give 25.
    EXPECT_EQ(game->getRestMove(), 20);
}

TEST_F(StartLevelDialogTest, ItemsCostFortyPercentLessInTheStartDialog) {
    struct Case {
        int booster; // position in the row
        int item;
        int price;
    };
    const Case cases[] = {{1, 0, 30}, {2, 1, 60}, {3, 2, 60}, {4, 3, 120}};
    // High enough to unlock all four items; at 45 the fourth is still locked.
    g_nLevel = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Each round starts from 500 again, so the expected balance depends on one price only, for
        // example 500 - 120 = 380 for item 3.
        setGems(500);
        StartLevelLayer* dialog = open(1);
        ASSERT_NE(dialog, nullptr);
        tap(booster(dialog, c.booster));
        BuyItemPopLayer* buy = buyDialog(dialog);
        ASSERT_NE(buy, nullptr);
        EXPECT_EQ(eng::labelText(buy->member("m_pCostLabel")), std::to_string(c.price));
        EXPECT_TRUE(buy->member("m_pLabelBuyNum")->isVisible());
        settle();
        dialogtest::DialogTest::tapNamed(buy, "buy");
        EXPECT_EQ(gems(), 500 - c.price);
        // One purchase adds three pieces to an empty stock.
        EXPECT_EQ(DBHandler::m_instance.getItemInfo(c.item).count, 3);
        EXPECT_FALSE(dialog->isFiveMovesBought());
        // Items now in stock: a tap shows the count and buys nothing.
        tap(booster(dialog, c.booster));
        EXPECT_EQ(buyDialog(dialog), nullptr);
        EXPECT_EQ(eng::labelText(booster(dialog, c.booster)->getCountLabel()), "3");
    }
}

TEST_F(StartLevelDialogTest, MagicStickInTheLevelCostsFullPrice) {
    setGems(500);
    eng::Layer* base = runBase();
    // Opened without a start dialog, the same item 3 costs 200 instead of 120, which is 60 percent
    // of it.
    BuyItemPopLayer* buy = BuyItemPopLayer::node(3, nullptr);
    ASSERT_NE(buy, nullptr);
    base->addChild(buy, 10);
    settle();
    EXPECT_EQ(eng::labelText(buy->member("m_pCostLabel")), "200");
    EXPECT_EQ(eng::labelText(buy->member("m_pTitleLabel")), "Magic stick");
    EXPECT_EQ(eng::labelText(buy->member("m_pDescriptionLabel")),
              "A Magic stick can be \nused to collect all fishes \nof one type.");
    dialogtest::DialogTest::tapNamed(buy, "buy");
    EXPECT_EQ(gems(), 300);
    EXPECT_EQ(DBHandler::m_instance.getItemInfo(3).count, 3);
    EXPECT_EQ(childOfType<BuyItemPopLayer>(base), nullptr);
    EXPECT_EQ(m_probe->began, 0);
}

TEST_F(StartLevelDialogTest, ElevenGemsOpenTheGemShopAndSpendNothing) {
    // One gem short of the booster's price of 12, the closest failing amount.
    setGems(11);
    StartLevelLayer* dialog = open(1);
    ASSERT_NE(dialog, nullptr);
    tap(booster(dialog, 0));
    BuyItemPopLayer* buy = buyDialog(dialog);
    ASSERT_NE(buy, nullptr);
    settle();
    dialogtest::DialogTest::tapNamed(buy, "buy");
    EXPECT_EQ(gems(), 11);
    // The buy dialog has already gone when the shop opens, and the shop hangs on the start dialog
    // in its place.
    EXPECT_EQ(buyDialog(dialog), nullptr);
    auto* shop = childOfType<GemStorePopLayer>(dialog);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getZOrder(), 1024);
    EXPECT_FALSE(dialog->isFiveMovesBought());
    EXPECT_NE(eng::labelText(booster(dialog, 0)->getCountLabel()), "1");
}

TEST_F(StartLevelDialogTest, LockedItemDoesNothing) {
    // Enough gems for every item, so only the lock can be what stops the purchase.
    setGems(500);
    StartLevelLayer* dialog = open(1); // level 1 and no level played: every item locked
    ASSERT_NE(dialog, nullptr);
    for (int i = 1; i <= 4; ++i) {
        tap(booster(dialog, i));
        EXPECT_EQ(buyDialog(dialog), nullptr) << i;
    }
    EXPECT_EQ(gems(), 500);
    // A locked slot still swallows its tap; the map below must not get it.
    EXPECT_EQ(m_probe->began, 0);
}

TEST_F(StartLevelDialogTest, PlayWithoutLivesOpensTheLivesDialogAndChangesNothing) {
    setGems(40);
    // The stock and the 40 gems are there as witnesses that the refused start takes nothing.
    ASSERT_TRUE(DBHandler::m_instance.addItemCount(0, 2));
    setLives(0);
    StartLevelLayer* dialog = open(1);
    ASSERT_NE(dialog, nullptr);
    // Taken before the tap, because the tap removes the dialog and its parent could not be asked
    // for afterwards.
    eng::Node* map = dialog->getParent();
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();

    dialogtest::DialogTest::tapNamed(dialog, "play");
    step();
    // The same scene still runs, so no game was started.
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), scene);
    EXPECT_EQ(childOfType<StartLevelLayer>(map), nullptr);
    auto* livesDialog = childOfType<RestoreHeartPopLayer>(map);
    ASSERT_NE(livesDialog, nullptr);
    EXPECT_EQ(livesDialog->getZOrder(), 10);
    EXPECT_EQ(gems(), 40);
    EXPECT_EQ(lives(), 0);
    EXPECT_EQ(DBHandler::m_instance.getItemInfo(0).count, 2);
}

TEST_F(StartLevelDialogTest, CloseAndBackKeyLeaveAfterTheExitSequence) {
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey);
        setGems(12);
        StartLevelLayer* dialog = open(1);
        ASSERT_NE(dialog, nullptr);
        eng::Node* map = dialog->getParent();
        tap(booster(dialog, 0));
        settle();
        // The booster is bought first so that leaving has a purchase it could wrongly pay back.
        dialogtest::DialogTest::tapNamed(buyDialog(dialog), "buy");
        // Drops the sound of the buy button, so the count below belongs to leaving alone.
        m_audio->clearCalls();
        if (backKey)
            BackButtonHandler::getInstance().BackButtonPressed();
        else
            dialogtest::DialogTest::tapNamed(dialog, "close");
        EXPECT_EQ(played("playEffect", sound::BUTTON), 1);
        // The dialog must still be there after 0.4 s and gone after 0.6 s, which brackets the
        // length of the exit sequence.
        step(0.4f);
        EXPECT_NE(childOfType<StartLevelLayer>(map), nullptr);
        step(0.2f);
        EXPECT_EQ(childOfType<StartLevelLayer>(map), nullptr);
        EXPECT_EQ(gems(), 0); // not refunded
    }
}

TEST_F(StartLevelDialogTest, NoTouchReachesTheMapUnderTheDialogs) {
    setGems(11);
    StartLevelLayer* dialog = open(1);
    ASSERT_NE(dialog, nullptr);
    // The probe is tried at each depth: twice under the start dialog, then under the buy dialog,
    // and last under the gem shop.
    tapAt(eng::Vec2(10, 10));
    tapAt(eng::Vec2(320, 480));
    tap(booster(dialog, 0));
    settle();
    tapAt(eng::Vec2(10, 950));
    dialogtest::DialogTest::tapNamed(buyDialog(dialog), "buy"); // opens the gem shop
    settle();
    tapAt(eng::Vec2(320, 40));
    EXPECT_EQ(m_probe->began, 0);
    // Once the dialogs are gone the map takes touches again.
    dialogtest::DialogTest::tapNamed(childOfType<GemStorePopLayer>(dialog), "close");
    dialogtest::DialogTest::tapNamed(dialog, "close");
    // Long enough for the exit sequence, which the close test shows to be over by 0.6 s.
    step(0.6f);
    tapAt(eng::Vec2(320, 480));
    // Exactly one: this tap arrives and none of the earlier ones was counted late.
    EXPECT_EQ(m_probe->began, 1);
}

} // namespace
