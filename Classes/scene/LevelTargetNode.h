// One collection target: its icon, the count "collected/target" (green with the completed
// mark once reached, red with the cross when the level was lost before), read from
// "newccb/ui/LevelTargetNode.ccbi" (class "LevelTargetNode"). The level HUD and the in-level
// dialogs show one per target of the level.
#pragma once

#include "base/RefPtr.h"
#include "base/Types.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/NodeLoaderListener.h"
#include "scene/Node.h"

#include <string>

class LevelTargetNode : public eng::Node, public eng::MemberVariableAssigner, public eng::NodeLoaderListener {
public:
    static constexpr const char* LAYOUT = "newccb/ui/LevelTargetNode.ccbi";
    static const eng::Color3B COMPLETED_COLOR; // (0, 129, 14)
    static const eng::Color3B FAILED_COLOR;    // (180, 29, 0)

    static LevelTargetNode* create();
    // The target of a type ("element/<type>.png" as icon) with its count; nullptr when the
    // layout cannot be read.
    static LevelTargetNode* node(const std::string& type, int count, bool boss);

    // "collected/target"; green and the completed mark once collected reaches the target.
    void setCollectCount(int collected);
    // The cross and the red count.
    void showFailedFlag();

    virtual const std::string& getType() const { return m_type; }
    virtual void setType(const std::string& type);
    // The interned number of the type (typeIdOf).
    int getTypeId() const { return m_typeId; }
    virtual int getTargetCount() const { return m_targetCount; }
    virtual void setTargetCount(int count) { m_targetCount = count; }
    bool isCompleted() const { return m_completed; }

    eng::Node* getTargetIconContainer() const { return m_pTargetIconContainer.get(); }
    eng::Node* getCountLabel() const { return m_pCountLabel.get(); }
    eng::Node* getCrossIcon() const { return m_pCrossIcon.get(); }
    eng::Node* getCompletedIcon() const { return m_pCompletedIcon.get(); }
    eng::Node* getBG() const { return m_pBG.get(); }

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    void onNodeLoaded(eng::Node* node, eng::NodeLoader* loader) override;

private:
    LevelTargetNode() = default;

    std::string m_type;
    int m_typeId = -1;
    int m_targetCount = -1;
    bool m_completed = false;
    // The count and target the label last showed (NOT_SHOWN: nothing yet, or changed since).
    static constexpr int NOT_SHOWN = -2;
    int m_shownCollected = NOT_SHOWN;
    int m_shownTarget = NOT_SHOWN;
    eng::RefPtr<eng::Node> m_pTargetIconContainer;
    eng::RefPtr<eng::Node> m_pCountLabel;
    eng::RefPtr<eng::Node> m_pCrossIcon;
    eng::RefPtr<eng::Node> m_pCompletedIcon;
    eng::RefPtr<eng::Node> m_pBG;
};
