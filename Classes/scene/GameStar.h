// One star marker of the score bar, read from "newccb/ui/GameStar.ccbi" (class "GameStar"):
// the marker sits on the bar's circle, turned by its rotation, while its content
// ("m_pContainer") is turned back so the star picture stays upright. Its "show" sequence
// announces the star.
#pragma once

#include "base/RefPtr.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/NodeLoaderListener.h"
#include "scene/Node.h"

#include <string>

class GameStar : public eng::Node, public eng::MemberVariableAssigner, public eng::NodeLoaderListener {
  public:
    static constexpr const char* LAYOUT = "newccb/ui/GameStar.ccbi";

    static GameStar* create();

    // Turns the marker by angle and its content by -angle.
    void setRotation(float angle) override;

    virtual const std::string& getType() const { return m_type; }
    virtual void setType(const std::string& type) { m_type = type; }
    virtual int getTargetCount() const { return m_targetCount; }
    virtual void setTargetCount(int count) { m_targetCount = count; }

    eng::Node* getContainer() const { return m_pContainer.get(); }

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    void onNodeLoaded(eng::Node* node, eng::NodeLoader* loader) override;

  private:
    GameStar() = default;

    std::string m_type;
    int m_targetCount = 0;
    eng::RefPtr<eng::Node> m_pContainer;
};
