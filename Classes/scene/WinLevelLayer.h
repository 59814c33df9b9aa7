// The modal dialog after a won level: the level, the stars earned, the score and the
// friends' ranking for the level; "next" and the close button go back to the world map,
// "share" posts the result on the player's wall (or asks the player to connect first).
//
// Read from "newccb/ui/WinLevelLayer.ccbi" (classes "WinLevelLayer" and "TopListNode").
// While open it claims and swallows every touch at priority -128, so nothing below it can
// be touched. Depends on the social-network plugin, the score server's address (the
// badge picture) and AudioHelper.
#pragma once

#include "base/RefPtr.h"
#include "layout/LayerLoader.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/NodeLoaderListener.h"
#include "layout/SelectorResolver.h"
#include "scene/Layer.h"

#include <string>

namespace eng {
class LabelBMFont;
}

class TopListNode;

class WinLevelLayer : public eng::Layer,
                      public eng::MemberVariableAssigner,
                      public eng::SelectorResolver,
                      public eng::NodeLoaderListener {
public:
    static constexpr const char* LAYOUT = "newccb/ui/WinLevelLayer.ccbi";
    static constexpr int DIALOG_TOUCH_PRIORITY = -128;

    static WinLevelLayer* create();
    // The dialog for the level's result (stars 0..3); nullptr (logged) when the layout
    // cannot be read.
    static WinLevelLayer* node(int level, int score, int stars);

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;
    void onNodeLoaded(eng::Node* node, eng::NodeLoader* loader) override;

    void onEnter() override;
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch* touch) override;

    void onNext(eng::Ref* sender, eng::ControlEvent event);
    void onShare(eng::Ref* sender, eng::ControlEvent event);
    void onCancelBtnClicked(eng::Ref* sender);

    // "I just completed level %d, scored %d and got %d stars."
    static std::string shareMessage(int level, int score, int stars);

    int getLevel() const { return m_level; }
    int getScore() const { return m_score; }
    int getStars() const { return m_stars; }
    eng::LabelBMFont* getLevelNumLabel() const { return m_pLevelNumLabel.get(); }
    eng::LabelBMFont* getScoreLabel() const { return m_pScoreLabel.get(); }
    eng::Node* getStarContainer() const { return m_pStarContainer.get(); }
    TopListNode* getTopListNode() const { return m_pTopListNode.get(); }
    eng::Node* getCancelBtn() const { return m_pCancelBtn.get(); }
    eng::Node* getContentNode() const { return m_pContentNode.get(); }

private:
    WinLevelLayer() = default;
    // Closes the dialog and opens the world map on the level just played.
    void leaveToWorldMap();

    int m_level = 0;
    int m_score = 0;
    int m_stars = 0;
    eng::RefPtr<eng::LabelBMFont> m_pLevelNumLabel;
    eng::RefPtr<eng::Node> m_pStarContainer;
    eng::RefPtr<eng::LabelBMFont> m_pScoreLabel;
    eng::RefPtr<eng::Node> m_pContentNode;
    eng::RefPtr<eng::Node> m_pCancelBtn;
    eng::RefPtr<TopListNode> m_pTopListNode;
};

class WinLevelLayerLoader : public eng::LayerLoader {
public:
    static WinLevelLayerLoader* loader();
    eng::Node* createNode(eng::Node* parent, eng::LayoutReader* reader) override;
};
