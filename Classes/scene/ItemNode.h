// One slot of the item bar (and a booster of the level-start dialog): the item's icon, its
// count or the plus sign of an empty item with a full count-down overlay, the lock of an
// item not yet unlocked, and the highlight frame of a selected item.
//
// Read from "newccb/ui/ItemNode.ccbi" (class "ItemNode"); every member of the file is
// required. Depends on the player database (counts), the unlock schedule of GameLayerUtil
// and the item table.
#pragma once

#include "base/RefPtr.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/NodeLoaderListener.h"
#include "scene/Node.h"

namespace eng {
class LabelBMFont;
class ProgressTimer;
class Sprite;
} // namespace eng

class ItemNode : public eng::Node, public eng::MemberVariableAssigner, public eng::NodeLoaderListener {
public:
    static constexpr const char* LAYOUT = "newccb/ui/ItemNode.ccbi";

    static ItemNode* create();

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    // Reports every member the file did not give.
    void onNodeLoaded(eng::Node* node, eng::NodeLoader* loader) override;
    // The first time: the progress sprite becomes a reversed radial overlay in the progress
    // container; the highlight is hidden.
    void onEnter() override;

    // Shows the item's icon and lock state and reads its count. The booster (100) is always
    // unlocked; an item is unlocked while its index is below the number of unlocked items.
    void setItemIndex(int index);
    int getItemIndex() const { return m_itemIndex; }
    // 0 for the booster; otherwise the item's count in the player database (kept).
    int getRestCount();
    int getStoredRestCount() const { return m_restCount; }
    // A count other than 0 shows "%d" without the plus sign; 0 shows the plus sign and the
    // overlay at percent.
    void setCount(int count, float percent);
    void highlight();
    void cancelHighlight();
    bool isHighlighted() const;
    bool isUnlocked() const { return m_unlocked; }

    eng::Node* getSelectedNode() const { return m_pSelected.get(); }
    eng::LabelBMFont* getCountLabel() const { return m_pCountLabel.get(); }
    eng::Node* getPlusIcon() const { return m_pPlusIcon.get(); }
    eng::Node* getProgressContainer() const { return m_pProgressContainer.get(); }
    eng::Node* getLockNode() const { return m_pLockNode.get(); }
    eng::Node* getUnlockNode() const { return m_pUnlockNode.get(); }
    eng::Node* getIconContainer() const { return m_pIconContainer.get(); }
    eng::ProgressTimer* getOverlay() const { return m_overlay.get(); }

private:
    ItemNode() = default;

    eng::RefPtr<eng::Sprite> m_pProgressSprite;
    eng::RefPtr<eng::Node> m_pSelected;
    eng::RefPtr<eng::LabelBMFont> m_pCountLabel;
    eng::RefPtr<eng::Node> m_pPlusIcon;
    eng::RefPtr<eng::Node> m_pProgressContainer;
    eng::RefPtr<eng::Node> m_pLockNode;
    eng::RefPtr<eng::Node> m_pUnlockNode;
    eng::RefPtr<eng::Node> m_pIconContainer;
    eng::RefPtr<eng::ProgressTimer> m_overlay;
    bool m_unlocked = false;
    int m_itemIndex = -1;
    int m_restCount = 0;
    // What setCount last showed, and through which overlay (none yet: nothing shown).
    struct Shown {
        const eng::ProgressTimer* overlay = nullptr;
        int count = -1;
        float percent = -1;
    } m_shown;
};
