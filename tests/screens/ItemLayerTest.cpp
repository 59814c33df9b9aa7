// The item bar in a running level: which items are unlocked at which level, selecting and
// deselecting through touches, empty and locked items, the counts shown every frame, an
// armed item applied to the board, the pause button, and the layout's members.
#include "ScreenTestSupport.h"

#include "MosaroSprite.h"
#include "gamelayer/GameLayerUtil.h"
#include "platform/AudioHelper.h"
#include "scene/BuyItemPopLayer.h"
#include "scene/ItemLayer.h"
#include "scene/ItemNode.h"
#include "scene/ItemNodeLoader.h"
#include "scene/PausePopLayer.h"

#include "input/Touch.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "scene/LabelBMFont.h"
#include "scene/LayerColor.h"
#include "scene/ProgressTimer.h"

using screentest::ScreenTest;

namespace {

// The children of parent that are a T, in order.
template <class T>
std::vector<T*> childrenOfType(eng::Node* parent) {
    // Only direct children are searched, and the result is a separate list. A caller may therefore
    // remove the nodes it finds while walking it, as the pause button test does.
    std::vector<T*> found;
    for (const auto& child : parent->getChildren()) {
        if (auto* t = dynamic_cast<T*>(child.get())) found.push_back(t);
    }
    return found;
}

// Each item is addressed by its index from 0 to 3, which is the same for slot(), getItemNode() and
// the player's stored counts. play() has to succeed before slot() is used, because slot() goes
// through the running game's item bar.
class ItemLayerTest : public ScreenTest {
protected:
    // A level-1 game whose player may play up to maxLevel, with its item bar.
    ItemLayer* play(int maxLevel) {
        // The highest level is stored before the game starts, because the locks in the bar depend
        // on it. If the start fails the result is null, and the callers assert on it.
        m_data.setMaxPlayLevel(maxLevel);
        if (!start(1)) return nullptr;
        EXPECT_NE(m_layer->itemLayer, nullptr);
        return m_layer->itemLayer.get();
    }
    eng::Vec2 slot(int index) const {
        ItemLayer* bar = m_layer->itemLayer.get();
        // Indices 0 to 2 have their own getter, and any other value gives the last slot, so
        // callers keep to 0 to 3.
        switch (index) {
        case 0: return bar->getShovelItemPos();
        case 1: return bar->getBombItemPos();
        case 2: return bar->getRowItemPos();
        default: return bar->getMagicBarItemPos();
        }
    }
    // Entry i of the result belongs to item i, which lets a test compare the whole bar with one
    // list.
    std::vector<bool> unlocked(ItemLayer* bar) const {
        std::vector<bool> out;
        for (int i = 0; i < bar->getItemNodeCount(); ++i) out.push_back(bar->getItemNode(i)->isUnlocked());
        return out;
    }
    std::vector<bool> highlighted(ItemLayer* bar) const {
        std::vector<bool> out;
        for (int i = 0; i < bar->getItemNodeCount(); ++i) out.push_back(bar->getItemNode(i)->isHighlighted());
        return out;
    }
    // The tests expect 128 while an item is selected and 0 otherwise.
    int dimmer(ItemLayer* bar) const { return bar->getDimmer()->getOpacity(); }
};

TEST(UnlockScheduleTest, ComposeCountAndPropUnlockByLevel) {
    struct Case {
        int level;
        int composeCount;
        // compose<k> sits at position k - 1: unlocked once the count reaches k - 1.
        bool compose2, compose3, compose5;
    };
    // The levels stand on both sides of each rise of the count, at 8, 26, 38 and 55. For example
    // compose5 sits at position 4, so it is locked at level 37 with a count of 3 and unlocked at
    // 38 with a count of 4.
    const Case cases[] = {
        {1, 1, true, false, false},   {7, 1, true, false, false},  {8, 2, true, true, false},
        {25, 2, true, true, false},   {26, 3, true, true, false},  {37, 3, true, true, false},
        {38, 4, true, true, true},    {54, 4, true, true, true},  {55, 5, true, true, true},
    };
    // The level is a global that other tests read too. The checks below are all EXPECTs, which do
    // not leave the function, so the restore at the end is reached even when one fails.
    const int saved = g_nLevel;
    for (const Case& c : cases) {
        g_nLevel = c.level;
        EXPECT_EQ(GameLayerUtil::getComposeCount(), c.composeCount) << c.level;
        EXPECT_EQ(GameLayerUtil::isPropUnlocked("compose2"), c.compose2) << c.level;
        EXPECT_EQ(GameLayerUtil::isPropUnlocked("compose3"), c.compose3) << c.level;
        EXPECT_EQ(GameLayerUtil::isPropUnlocked("compose5"), c.compose5) << c.level;
        EXPECT_TRUE(GameLayerUtil::isPropUnlocked("compose1")) << c.level;
        EXPECT_FALSE(GameLayerUtil::isPropUnlocked("")) << c.level;
    }
    testsupport::LogCapture log;
    // A name that is not one of the compose props is reported as a failed check in the log but
    // still counts as unlocked. The empty name, checked above, is simply locked.
    EXPECT_TRUE(GameLayerUtil::isPropUnlocked("element1"));
    EXPECT_TRUE(log.contains("Assert failed: GameLayerUtil::isPropUnlocked -- error!"));
    EXPECT_TRUE(log.contains("Classes/gamelayer/GameLayerUtil function:"));
    g_nLevel = saved;
}

TEST(UnlockScheduleTest, PropPicturesOfTheWorldMap) {
    const std::pair<int, const char*> cases[] = {
        {1, ""},  {7, ""},  {8, "newUI/daoju_yaoshui.png"},   {9, ""},   {26, "newUI/daoju_yucha.png"},
        {38, "newUI/daoju_yugou.png"}, {54, ""}, {55, "newUI/daoju_mofamao.png"}, {100, ""},
    };
    // A picture is given only at the level where a prop arrives: 8 has one, 9 has none, and
    // likewise 55 has one while 54 and 100 have none.
    for (const auto& [level, file] : cases) EXPECT_EQ(GameLayerUtil::getPropFilePath(level), file) << level;
}

TEST_F(ItemLayerTest, UnlockedItemCountByLevelAndHighestPlayableLevel) {
    struct Case {
        int gLevel;
        int maxPlay;
        int unlocked;
    };
    // While g_nLevel is 1 (the world map) the highest playable level decides.
    const Case cases[] = {{19, 1, 0},  {20, 1, 1},  {31, 1, 1},  {32, 1, 2},  {41, 1, 2},  {42, 1, 3},
                          {52, 1, 3},  {53, 1, 4},  {90, 1, 4},  {1, 1, 0},   {1, 20, 1},  {1, 45, 3},
                          {1, 53, 4},  {5, 45, 0}};
    // The count rises at 20, 32, 42 and 53. With g_nLevel 1 and a highest level of 45 the 45
    // decides and three items are open; with g_nLevel 5 and the same 45 the 5 decides and none is.
    for (const Case& c : cases) {
        testsupport::PlayerDataFolder data;
        data.setMaxPlayLevel(c.maxPlay);
        g_nLevel = c.gLevel;
        EXPECT_EQ(GameLayerUtil::getGlobalItemUnlockedCount(), c.unlocked) << c.gLevel << " / " << c.maxPlay;
    }
}

TEST_F(ItemLayerTest, LocksInPlayFollowTheLevel) {
    struct Case {
        int maxLevel;
        std::vector<bool> unlocked;
    };
    const Case cases[] = {{19, {false, false, false, false}},
                          {20, {true, false, false, false}},
                          {53, {true, true, true, true}}};
    for (const Case& c : cases) {
        testsupport::PlayerDataFolder data;
        ItemLayer* bar = play(c.maxLevel);
        ASSERT_NE(bar, nullptr);
        // The game was started as level 1, yet g_nLevel now holds the highest playable level, and
        // that is what the locks are worked out from.
        EXPECT_EQ(g_nLevel, c.maxLevel);
        ASSERT_EQ(bar->getItemNodeCount(), 4);
        EXPECT_EQ(unlocked(bar), c.unlocked) << c.maxLevel;
        for (int i = 0; i < 4; ++i) {
            ItemNode* item = bar->getItemNode(i);
            EXPECT_EQ(item->getItemIndex(), i);
            // The two nodes are alternatives: exactly one of them shows, depending on the lock.
            EXPECT_EQ(item->getUnlockNode()->isVisible(), c.unlocked[i]) << c.maxLevel << " item " << i;
            EXPECT_EQ(item->getLockNode()->isVisible(), !c.unlocked[i]) << c.maxLevel << " item " << i;
            EXPECT_EQ(item->getIconContainer()->getChildrenCount(), 1u);
        }
        // The next case starts another game on the same shared Director, so this one is cleared
        // away first. The bar must not be used after this.
        eng::Director::getInstance()->reset();
    }
}

TEST_F(ItemLayerTest, WorldMapPlayerAtLevel45SeesThreeItems) {
    m_data.setMaxPlayLevel(45);
    // The bar is built without a game, as on the world map. Level 45 lies between 42 and 53, so
    // the first three items are open and the fourth is not.
    ItemLayer* bar = ItemLayer::node(nullptr);
    ASSERT_NE(bar, nullptr);
    show(bar);
    EXPECT_EQ(g_nLevel, 1);
    EXPECT_EQ(unlocked(bar), (std::vector<bool>{true, true, true, false}));
}

TEST_F(ItemLayerTest, TappingAnItemSelectsItAndTappingAgainDeselects) {
    ItemLayer* bar = play(53);
    ASSERT_NE(bar, nullptr);
    // A tap sets both indices to the item, highlights it alone and dims the rest. -1 in either
    // index means that nothing is selected.
    tapAt(slot(2));
    EXPECT_EQ(bar->getCurSelItemIndex(), 2);
    EXPECT_EQ(bar->getPreSelItemIndex(), 2);
    EXPECT_EQ(highlighted(bar), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(dimmer(bar), 128);

    // Another item takes the selection over.
    tapAt(slot(0));
    EXPECT_EQ(bar->getPreSelItemIndex(), 0);
    EXPECT_EQ(highlighted(bar), (std::vector<bool>{true, false, false, false}));

    // The second tap on the selected slot undoes all of it: both indices, the highlight and the
    // dimming.
    tapAt(slot(0));
    EXPECT_EQ(bar->getCurSelItemIndex(), -1);
    EXPECT_EQ(bar->getPreSelItemIndex(), -1);
    EXPECT_EQ(highlighted(bar), (std::vector<bool>(4, false)));
    EXPECT_EQ(dimmer(bar), 0);
}

TEST_F(ItemLayerTest, AnEmptyItemOpensTheBuyDialogAndIsNotSelected) {
    // The item must be unlocked but used up, so its count is set to 0 while play(53) opens all
    // four.
    m_data.setItemCount(1, 0);
    ItemLayer* bar = play(53);
    ASSERT_NE(bar, nullptr);
    tapAt(slot(1));
    // The dialog is a child of the level, not of the bar.
    std::vector<BuyItemPopLayer*> dialogs = childrenOfType<BuyItemPopLayer>(m_layer);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]->getIndex(), 1);
    EXPECT_EQ(dialogs[0]->getZOrder(), 10);
    EXPECT_EQ(BuyItemPopLayer::priceOf(dialogs[0]->getIndex(), false), 100); // no listener: full price
    EXPECT_EQ(bar->getCurSelItemIndex(), -1);
    EXPECT_EQ(bar->getPreSelItemIndex(), -1);
    EXPECT_EQ(highlighted(bar), (std::vector<bool>(4, false)));
    EXPECT_EQ(dimmer(bar), 0);
    // Opening the dialog buys nothing by itself.
    EXPECT_EQ(m_data.db().getItemInfo(1).count, 0);
}

TEST_F(ItemLayerTest, ALockedItemClaimsTheTouchAndChangesNothing) {
    ItemLayer* bar = play(20);
    ASSERT_NE(bar, nullptr);
    // Level 20 opens only item 0, so slot 1 is locked. The log is emptied to make sure that a line
    // about the buy dialog could only come from this tap.
    m_log.clear();
    tapAt(slot(1));
    EXPECT_EQ(bar->getCurSelItemIndex(), -1);
    EXPECT_EQ(bar->getPreSelItemIndex(), -1);
    EXPECT_EQ(highlighted(bar), (std::vector<bool>(4, false)));
    EXPECT_EQ(dimmer(bar), 0);
    EXPECT_FALSE(m_log.contains("buy dialog"));
    // Three are in stock, so it is the lock and not an empty count that refuses the item.
    EXPECT_EQ(m_data.db().getItemInfo(1).count, 3);

    // Which touches the bar claims: a slot (locked or not), not the board, nothing during a
    // tutorial.
    struct Case {
        eng::Vec2 at;
        bool guide;
        bool claims;
    };
    const Case cases[] = {{slot(1), false, true}, {slot(3), false, true}, {slot(0), false, true},
                          {cellInWorld(4, 4), false, false}, {slot(0), true, false}};
    for (const Case& c : cases) {
        m_layer->guideActive = c.guide;
        eng::RefPtr<eng::Touch> touch(new eng::Touch(7, c.at));
        // This gives up the reference that came with new and leaves the RefPtr as the owner, which
        // frees the touch at the end of the round.
        touch->release();
        EXPECT_EQ(bar->onTouchBegan(touch.get()), c.claims) << c.at.x << "," << c.at.y << " guide " << c.guide;
        // A claimed touch on an open slot may leave it highlighted, so the bar is cleared before
        // the next case.
        bar->allItemNodeCancelHighlight(true);
    }
}

TEST_F(ItemLayerTest, CountsShowEveryFrame) {
    ItemLayer* bar = play(53);
    ASSERT_NE(bar, nullptr);
    ItemNode* fork = bar->getItemNode(2);
    EXPECT_EQ(fork->getCountLabel()->getString(), "3");
    EXPECT_TRUE(fork->getCountLabel()->isVisible());
    EXPECT_FALSE(fork->getPlusIcon()->isVisible());
    EXPECT_FALSE(fork->getProgressContainer()->isVisible());

    m_data.db().useItem(2);
    // The label is brought up to date by the frame and not by useItem itself, so a step has to run
    // before it is read.
    step();
    EXPECT_EQ(fork->getCountLabel()->getString(), "2");
    EXPECT_FALSE(fork->getPlusIcon()->isVisible());

    m_data.setItemCount(2, 0);
    step();
    // At 0 the number gives way to the plus icon and the progress overlay, which stands at its
    // full 100 percent.
    EXPECT_FALSE(fork->getCountLabel()->isVisible());
    EXPECT_TRUE(fork->getPlusIcon()->isVisible());
    EXPECT_TRUE(fork->getProgressContainer()->isVisible());
    ASSERT_NE(fork->getOverlay(), nullptr);
    EXPECT_FLOAT_EQ(fork->getOverlay()->getPercentage(), 100.0f);
    EXPECT_EQ(fork->getOverlay()->getParent(), fork->getProgressContainer());
    EXPECT_EQ(fork->getOverlay()->getType(), eng::ProgressTimer::Type::Radial);
    EXPECT_TRUE(fork->getOverlay()->isReverseDirection());
}

TEST_F(ItemLayerTest, AnArmedItemIsSpentOnTheTappedPiece) {
    ItemLayer* bar = play(53);
    ASSERT_NE(bar, nullptr);
    seconds(1.0f);
    tapAt(slot(0));
    ASSERT_EQ(bar->getPreSelItemIndex(), 0);
    // The item needs a piece to be spent on; with an empty cell the checks below would say nothing
    // about the item.
    ASSERT_NE(m_layer->pieceAt(4, 4), nullptr);
    tapAt(cellInWorld(4, 4));
    // One of three shovels is used up, 3 - 1 = 2, and the bar returns to having nothing selected.
    EXPECT_EQ(m_data.db().getItemInfo(0).count, 2);
    EXPECT_EQ(bar->getPreSelItemIndex(), -1);
    EXPECT_EQ(highlighted(bar), (std::vector<bool>(4, false)));
    EXPECT_EQ(dimmer(bar), 0);

    // With nothing armed a tap on the board spends nothing.
    seconds(1.0f);
    tapAt(cellInWorld(4, 4));
    // Item 0 keeps the 2 left from the first tap and the others keep their 3, so the second tap
    // took nothing.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m_data.db().getItemInfo(i).count, i == 0 ? 2 : 3);
}

TEST_F(ItemLayerTest, TheTutorialForcesASelection) {
    ItemLayer* bar = play(53);
    ASSERT_NE(bar, nullptr);
    bar->guideSetSelItemIndex(3);
    // Unlike a tap, the forced selection sets only the pre-selected index and leaves the current
    // one at -1. Highlight and dimming follow as usual, and passing -1 takes them back.
    EXPECT_EQ(bar->getPreSelItemIndex(), 3);
    EXPECT_EQ(bar->getCurSelItemIndex(), -1);
    EXPECT_EQ(highlighted(bar), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(dimmer(bar), 128);
    bar->guideSetSelItemIndex(-1);
    EXPECT_EQ(bar->getPreSelItemIndex(), -1);
    EXPECT_EQ(highlighted(bar), (std::vector<bool>(4, false)));
    EXPECT_EQ(dimmer(bar), 0);
}

TEST_F(ItemLayerTest, SlotPositionsAreTheCentresOfTheSlots) {
    ItemLayer* bar = play(53);
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < 4; ++i) {
        const eng::Vec2 expected = centreOf(bar->getItemNode(i));
        EXPECT_FLOAT_EQ(slot(i).x, expected.x) << i;
        EXPECT_FLOAT_EQ(slot(i).y, expected.y) << i;
    }
    // The loop compares each getter with its own node only; this also makes sure that the first
    // two slots do not share one place.
    EXPECT_LT(slot(0).x, slot(1).x);
}

TEST_F(ItemLayerTest, PauseButtonOnlyWhilePlayingWithoutTutorial) {
    ItemLayer* bar = play(53);
    ASSERT_NE(bar, nullptr);
    struct Case {
        int state;
        bool guide;
        bool opens;
    };
    const Case cases[] = {{GameLayer::STATE_PLAYING, false, true},
                          {GameLayer::STATE_PLAYING, true, false},
                          {GameLayer::STATE_BONUS, false, false},
                          {GameLayer::STATE_ENDED, false, false}};
    for (const Case& c : cases) {
        m_audio->clearCalls();
        // A dialog left by the previous case would be counted again below, so it is taken away
        // first.
        for (PausePopLayer* open : childrenOfType<PausePopLayer>(m_layer)) open->removeFromParent();
        m_layer->gameState = c.state;
        m_layer->guideActive = c.guide;
        m_layer->onBackButtonPressedCallback();
        // The click belongs to the opening dialog: a press that is refused stays silent.
        EXPECT_EQ(played(sound::BUTTON), c.opens ? 1 : 0) << c.state << " " << c.guide;
        std::vector<PausePopLayer*> dialogs = childrenOfType<PausePopLayer>(m_layer);
        ASSERT_EQ(dialogs.size(), c.opens ? 1u : 0u) << c.state << " " << c.guide;
        if (c.opens) {
            // The dialog carries the level being played, 1, and not the highest playable level,
            // 53.
            EXPECT_EQ(dialogs[0]->getLevel(), 1);
            EXPECT_EQ(dialogs[0]->getZOrder(), 10);
        }
    }
}

TEST_F(ItemLayerTest, AMissingSlotMemberIsAFailedCheck) {
    // The layout names seven members of the item node and leaves out m_pLockNode, so exactly one
    // check has to fail.
    const char* file = R"({"layout": 1, "root": {"class": "ItemNode", "children": [
        {"class": "Sprite", "member": "m_pProgressSprite"}, {"class": "Node", "member": "m_pSelected"},
        {"class": "LabelBMFont", "member": "m_pCountLabel", "font": "fonts/result_font.fnt"},
        {"class": "Node", "member": "m_pPlusIcon"}, {"class": "Node", "member": "m_pProgressContainer"},
        {"class": "Node", "member": "m_pUnlockNode"}, {"class": "Node", "member": "m_pIconContainer"}]}})";
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    // The loader is registered under the class name used in the layout's root, which is how the
    // reader finds it.
    library->registerNodeLoader("ItemNode", ItemNodeLoader::loader());
    eng::LayoutReader* reader = eng::LayoutReader::create(library);
    m_log.clear();
    // The failed check is only logged: reading goes on and still returns a node.
    EXPECT_NE(reader->readNodeGraphFromString(file, "slot.ccbi"), nullptr);
    EXPECT_TRUE(m_log.contains("Assert failed: ItemNode: member m_pLockNode is missing"));
    EXPECT_TRUE(m_log.contains("Classes/scene/ItemLayer function:onAssignMember"));
    // A count of one also shows that the seven members named in the layout were all accepted.
    EXPECT_EQ(m_log.count("Assert failed"), 1);
}

} // namespace
