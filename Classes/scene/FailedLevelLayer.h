// The modal dialog after a lost level: the level, the reason ("Out of Moves!" when no
// moves are left, otherwise the layout's own text) and the friends' ranking; the close
// button goes back to the world map and "retry" spends a life on another attempt (or opens
// the lives dialog when none is left).
//
// Read from "newccb/ui/FailedLevelLayer.ccbi" (classes "FailedLevelLayer" and
// "TopListNode"). While open it claims and swallows every touch at priority -128.
// Depends on the player database, the game layer (the next attempt) and AudioHelper.
#pragma once

#include "base/RefPtr.h"
#include "layout/LayerLoader.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/NodeLoaderListener.h"
#include "layout/SelectorResolver.h"
#include "scene/Layer.h"

namespace eng {
class LabelBMFont;
}

class TopListNode;

class FailedLevelLayer : public eng::Layer,
                         public eng::MemberVariableAssigner,
                         public eng::SelectorResolver,
                         public eng::NodeLoaderListener {
public:
    static constexpr const char* LAYOUT = "newccb/ui/FailedLevelLayer.ccbi";
    static constexpr const char* OUT_OF_MOVES = "Out of Moves!";
    static constexpr int DIALOG_TOUCH_PRIORITY = -128;

    static FailedLevelLayer* create();
    // nullptr (logged) when the layout cannot be read.
    static FailedLevelLayer* node(int level);

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;
    void onNodeLoaded(eng::Node* node, eng::NodeLoader* loader) override;

    // Touches on; over a game layer with no moves left the reason reads "Out of Moves!";
    // the music stops and the fail tune plays.
    void onEnter() override;
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch* touch) override;

    void onRetry(eng::Ref* sender, eng::ControlEvent event);
    void onCancelBtnClicked(eng::Ref* sender);

    int getLevel() const { return m_level; }
    eng::LabelBMFont* getLevelNumLabel() const { return m_pLevelNumLabel.get(); }
    eng::LabelBMFont* getFailedInfoLabel() const { return m_pFailedInfoLabel.get(); }
    TopListNode* getTopListNode() const { return m_pTopListNode.get(); }
    eng::Node* getCancelBtn() const { return m_pCancelBtn.get(); }
    eng::Node* getContentNode() const { return m_pContentNode.get(); }

private:
    FailedLevelLayer() = default;
    void leaveToWorldMap();
    void openLivesDialog();

    int m_level = 0;
    eng::RefPtr<eng::LabelBMFont> m_pLevelNumLabel;
    eng::RefPtr<eng::LabelBMFont> m_pFailedInfoLabel;
    eng::RefPtr<eng::Node> m_pContentNode;
    eng::RefPtr<eng::Node> m_pCancelBtn;
    eng::RefPtr<TopListNode> m_pTopListNode;
};

class FailedLevelLayerLoader : public eng::LayerLoader {
public:
    static FailedLevelLayerLoader* loader();
    eng::Node* createNode(eng::Node* parent, eng::LayoutReader* reader) override;
};
