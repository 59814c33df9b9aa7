// One level button of the world map, read from "newccb/ui/LevelNode.ccbi" (class name
// "LevelNode"): the level number in a bitmap font, the stars won, and one of three looks
// played from the file's sequences: "passedLevel", "currentLevel" or "lockedLevel". A locked
// node ignores taps. Boss levels show the boss logo; four levels show the prop they unlock.
#pragma once

#include "base/RefPtr.h"
#include "layout/MemberVariableAssigner.h"
#include "scene/Node.h"

#include <string>

namespace eng {
class LabelBMFont;
class Sprite;
} // namespace eng

class LevelNode : public eng::Node, public eng::MemberVariableAssigner {
  public:
    static LevelNode* create();
    // Reads the layout file, writes the level number into the label, hides the label and
    // sets the level; nullptr when the file cannot be read.
    static LevelNode* node(int level);

    // The look of the level against the player's progress (DBHandler::getMaxPlayLevel):
    // passed, current (with its prop picture) or locked (with its prop picture, no number),
    // and the stars of its best score.
    void setLevel(int level);

    int getLevel() const { return m_level; }
    bool isLocked() const { return m_locked; }
    // The sequence setLevel ran: "passedLevel", "currentLevel" or "lockedLevel".
    const std::string& getStateName() const { return m_stateName; }
    eng::LabelBMFont* getLevelLabel() const { return m_levelLabel.get(); }
    eng::Node* getStarsContainer() const { return m_starsContainer.get(); }
    eng::Sprite* getBossLogo() const { return m_bossLogo.get(); }
    eng::Sprite* getPropSprite() const { return m_propSprite.get(); }

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;

    // Levels 30, 50, 70 and 90.
    static bool isBossLevel(int level);
    // The picture of the prop a level unlocks ("" for most levels).
    static std::string propFilePath(int level);

    static constexpr const char* LAYOUT_FILE = "newccb/ui/LevelNode.ccbi";
    static constexpr const char* BOSS_LOGO = "newUI/boss_logo.png";

  protected:
    LevelNode() = default;

  private:
    int m_level = 0;
    bool m_locked = false;
    std::string m_stateName;
    eng::RefPtr<eng::LabelBMFont> m_levelLabel;
    eng::RefPtr<eng::Node> m_starsContainer;
    eng::RefPtr<eng::Sprite> m_bossLogo;
    eng::RefPtr<eng::Sprite> m_propSprite;
};
