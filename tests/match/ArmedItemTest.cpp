// A tap on the board while the item bar has an item armed: the item is used on a piece that
// accepts it (and the bar lets go of it), refused on one that does not, and an armed item
// stops drags from swapping. Level 67's board, with pieces put where a case needs them.
#include "MatchTestSupport.h"

#include "scene/ItemLayer.h"

using matchtest::MatchTest;

namespace {

class ArmedItemTest : public MatchTest {};

TEST_F(ArmedItemTest, ItemIsUsedOnlyOnAPieceThatAcceptsIt) {
    struct Case {
        const char* name;
        int item;
        const char* type;
        int32_t extra;
        bool accepted;
        bool specialFires; // refused on an open special, which then reacts to the tap
    } cases[] = {
        {"magic stick on a plain fish", 3, "element2", 0, true, false},
        {"magic stick on a bubble-covered fish", 3, "element2", FLAG_BUBBLE, false, false},
        {"magic stick on a bomb fish", 3, "bombelement2", 0, false, false},
        {"magic stick on magic terrain", 3, "element2", FLAG_MAGICTERRAIN, false, false},
        {"shovel on a bubble-covered special", 0, "compose1", FLAG_BUBBLE, true, false},
        {"shovel on an open special", 0, "compose1", 0, false, true},
        {"bomb item on ice", 1, "ice", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start(67));
        ASSERT_TRUE(m_layer->itemLayer);
        MosaroSprite* piece = place(0, 0, c.type, c.extra, 3);
        m_layer->itemLayer->guideSetSelItemIndex(c.item);
        ASSERT_EQ(m_layer->itemLayer->getPreSelItemIndex(), c.item);
        tap(0, 0);
        EXPECT_EQ(m_layer->selected == nullptr, c.accepted);
        // Used or refused, the bar holds no item afterwards (nothing was being chosen in it).
        EXPECT_EQ(m_layer->itemLayer->getPreSelItemIndex(), -1);
        EXPECT_EQ(piece->getIsNeedRemove(), c.specialFires);
        eng::Director::getInstance()->reset();
    }
}

TEST_F(ArmedItemTest, ArmedItemStopsDragsFromSwapping) {
    ASSERT_TRUE(start(67));
    m_layer->itemLayer->guideSetSelItemIndex(0);
    waitForTargets();
    const eng::Vec2 from = cellInWorld(4, 2);
    auto* touch = eng::TouchDispatcher::getInstance();
    touch->touchBegan(1, from);
    touch->touchMoved(1, from + eng::Vec2(0, 40));
    EXPECT_EQ(m_layer->restMove, 20);
    EXPECT_FALSE(at(4, 2)->getUnStableFlag());
    touch->touchCancelled(1, from);
}

} // namespace
