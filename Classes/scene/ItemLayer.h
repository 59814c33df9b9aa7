// The in-level item bar: the four items the player owns (shovel, bomb, fork, magic stick)
// and the pause button. Tapping an unlocked item with pieces left selects it (the screen
// dims and the slot is highlighted) until the next tap on the board applies it or a second
// tap on it deselects it; an empty item opens the buy dialog instead.
//
// Read from "newccb/ui/ItemLayer.ccbi" (classes "ItemLayer" and "ItemNode"). The bar's
// touch handler has priority 0 and does not swallow touches, so the board below still
// sees every touch. Depends on the game layer (owner, not retained), the player database,
// the item slots and AudioHelper.
#pragma once

#include "base/RefPtr.h"
#include "base/Types.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/NodeLoaderListener.h"
#include "layout/SelectorResolver.h"
#include "scene/Layer.h"

namespace eng {
class LayerColor;
}

class GameLayer;
class ItemNode;

class ItemLayer : public eng::Layer,
                  public eng::MemberVariableAssigner,
                  public eng::SelectorResolver,
                  public eng::NodeLoaderListener {
public:
    static constexpr const char* LAYOUT = "newccb/ui/ItemLayer.ccbi";
    static constexpr uint8_t DIM_OPACITY = 128;

    static ItemLayer* create();
    // The bar read from its layout for the level being played; nullptr (logged) when the
    // layout cannot be read. The owner adds it to itself.
    static ItemLayer* node(GameLayer* owner);

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    void onNodeLoaded(eng::Node* node, eng::NodeLoader* loader) override;

    // Touches on; no dimming; each slot of the container gets the item of its position.
    void onEnter() override;
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    // Every slot shows its count from the player database (the game layer calls this every
    // frame, so a purchase shows at once).
    using eng::Layer::update;
    void update();

    int getCurSelItemIndex() const { return m_curSelItemIndex; }
    int getPreSelItemIndex() const { return m_preSelItemIndex; }
    // Removes every highlight and the dimming; with reset, nothing stays selected.
    void allItemNodeCancelHighlight(bool reset);
    // The tutorial's forced selection: index stays selected (highlighted, dimmed); -1
    // clears everything.
    void guideSetSelItemIndex(int index);

    // World positions of the centres of slots 0..3, for the tutorial's pointer.
    eng::Vec2 getShovelItemPos() const;
    eng::Vec2 getBombItemPos() const;
    eng::Vec2 getRowItemPos() const;
    eng::Vec2 getMagicBarItemPos() const;

    // The pause button: nothing during a tutorial or once the level has begun to end.
    void onSettingBtnClicked(eng::Ref* sender);

    ItemNode* getItemNode(int index) const;
    int getItemNodeCount() const;
    eng::LayerColor* getDimmer() const { return m_pLayerColor.get(); }
    eng::Node* getItemsContainer() const { return m_pItemsContainer.get(); }
    GameLayer* getOwner() const { return m_owner; }

private:
    ItemLayer() = default;
    eng::Vec2 itemCentre(int index) const;
    // The first slot, in index order, whose box holds the world point; -1 for none.
    int itemIndexAt(const eng::Vec2& world) const;
    void setDimmed(bool dimmed);
    bool ownerGuideActive() const;
    void openBuyItemDialog(int index);
    void openPauseDialog();

    GameLayer* m_owner = nullptr;
    eng::RefPtr<eng::Node> m_pItemsContainer;
    int m_curSelItemIndex = -1;
    int m_preSelItemIndex = -1;
    eng::RefPtr<eng::LayerColor> m_pLayerColor;
    // The database's user revision the slots show; 0 until they show one.
    uint64_t m_shownUserRevision = 0;
};
