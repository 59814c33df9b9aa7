// The target and score strip of a level, read from "newccb/ui/TargetLayer.ccbi": the level
// number, the moves left, the level's collection targets (LevelTargetNode) with their
// progress, the score as a radial bar with three star markers (GameStar) or, on boss levels,
// the boss's hit points, and the last-swap indicator. The game layer creates it once per
// level and pushes every change into it; it owns no game rules. It answers the position
// queries of the flights to the targets and of the tutorial.
//
// Depends on the game layer (owner, not retained), its map's target table, its collected
// counts and compose colour, AudioHelper, the custom shaders and the match note dialog.
#pragma once

#include "base/RefPtr.h"
#include "base/Types.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/NodeLoaderListener.h"
#include "layout/SelectorResolver.h"
#include "scene/Layer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Action;
class LabelBMFont;
class ParticleSystem;
class ProgressTimer;
class Sprite;
} // namespace eng

class GameLayer;
class LevelTargetNode;

// The star thresholds handed over by the game layer: the one-, two- and three-star scores
// and the score that fills the bar.
struct LevelRate {
    int oneStar = 0;
    int twoStar = 0;
    int threeStar = 0;
    int fullScore = 0;
};

class TargetLayer : public eng::Layer,
                    public eng::MemberVariableAssigner,
                    public eng::SelectorResolver,
                    public eng::NodeLoaderListener {
  public:
    static constexpr const char* LAYOUT = "newccb/ui/TargetLayer.ccbi";
    static constexpr const char* BOSS_BAR_PICTURE = "newUI/qipan_04.png";
    // Distance between two target nodes in the target container.
    static constexpr float TARGET_NODE_SPACING = 95.0f;

    static TargetLayer* create();
    // The HUD of the owner's level; nullptr (logged) when the layout cannot be read.
    static TargetLayer* node(GameLayer* owner, const LevelRate& rate);

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    void onNodeLoaded(eng::Node* node, eng::NodeLoader* loader) override;

    // Level label "level %d".
    void setLevelID(int level);
    // Moves label "%d" of max(moves, 0), written from the next drawn frame on and for
    // whoever reads the label before that (an automatic play, which draws nothing, never
    // writes it).
    void setRestMoveCount(int moves);
    int getShownMoves() const { return m_shownMoves; }
    // The score bar (38 % empty, 88 % full) and the star announcements, which never go back.
    void setScore(int score);
    float getBarPercentage() const { return m_barPercentage; }
    int getStarsReached() const { return m_starsReached; }
    // Places the three star markers where the bar reaches their thresholds.
    void initStarPos();
    // Boss levels: label "%d%%" and the bar from 60.5 % (0) to 86 % (100).
    void setBossHpPercertage(int percent);
    const std::string& getBossHpText() const { return m_bossHpText; }

    // Both refresh every target node from the owner's collected counts now.
    void resetTargetInfo();
    void updateTarget();
    // The owner's collected counts changed: the target nodes show them from the next drawn
    // frame on, and to whoever reads a node or marks the lost targets before that. A frame
    // that collects many pieces (and an automatic play, which draws nothing) writes each
    // count label once instead of once per piece.
    void targetCountsChanged() { m_countsPending = true; }
    // Draws the strip with the counts of this moment.
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform) override;
    // Sound and bounce of every target the type counts for; nothing on boss levels.
    void playCollectEffect(const std::string& type);
    void playCollectEffect(int typeId);  // the type by its number (typeIdOf)
    // playCollectEffect("bubble"), when a collected bubble is about to arrive.
    void playBubbleCollectEffect();
    // The penalty number on the targets of that type (amount <= 0 only).
    void playReduceTargetNumEffect(const std::string& type, int amount);
    void playReduceTargetNumEffect(int typeId, int amount);

    // A target has that type, or the type is a fish and "element0" is a target.
    bool isTargetType(const std::string& type) const;
    bool isTargetType(int typeId) const;
    // The type of the first fish target (display order) whose collected count is not 0, or
    // "": the target a zeroed bomb takes fish from.
    std::string getTargetRandomBaseType() const;
    // World position of the first target matching the type as isTargetType does; (0, 0)
    // when none matches.
    eng::Vec2 getCollectTargetPosition(const std::string& type) const;
    eng::Vec2 getMovesLabelPosition() const;
    eng::Vec2 getBossHpPosition() const;
    eng::Vec2 getCurPropElementPosition() const;
    // The target container's world position plus 45 points in x.
    eng::Vec2 getTargetElementPosition() const;

    // The cross on every target not completed.
    void showFailedFlag();
    // The last-swap indicator from the owner's composeType and composeBaseType.
    void showCurrentBasicSprite();
    const std::string& getShownImage() const { return m_shownImage; }
    const std::string& getShownType() const { return m_shownType; }

    // Opens the match note dialog (not during a tutorial).
    void onCombElementBtnClicked(eng::Ref* sender);

    eng::Node* getTargetContainer() const { return m_pTargetContainer.get(); }
    LevelTargetNode* getTargetNode(size_t index) const;
    size_t getTargetNodeCount() const;
    eng::ProgressTimer* getScoreBar() const { return m_scoreBar.get(); }
    eng::Node* getStarContainer() const { return m_pStarContainer.get(); }
    eng::Node* getBossTipNode() const { return m_pBossTipNode.get(); }
    eng::LabelBMFont* getMoveCountLabel() const {
        showPendingMoves();
        return m_pMoveCountLabel.get();
    }
    eng::LabelBMFont* getLevelIdLabel() const { return m_pLabelLevelID.get(); }
    eng::LabelBMFont* getBossHpLabel() const { return m_pBossHpLabel.get(); }
    eng::Sprite* getCurrentElement1() const { return m_pCurrentElement1.get(); }
    eng::Sprite* getCurrentElement2() const { return m_pCurrentElement2.get(); }
    eng::ParticleSystem* getCurElement1Effect() const { return m_pCurElement1Effect.get(); }
    eng::ParticleSystem* getCurElement2Effect() const { return m_pCurElement2Effect.get(); }

  private:
    TargetLayer() = default;
    bool isBossLevel() const;
    // Whether a target of type `targetId` counts a collected piece of type `typeId`.
    static bool matches(int targetId, int typeId);
    // Bit i set: target i (display order) counts a collected piece of the type.
    uint32_t matchingTargets(int typeId) const {
        const size_t id = static_cast<size_t>(typeId);
        if (typeId >= 0 && id < m_matching.size() && (m_matching[id] & KNOWN)) return m_matching[id] & ~KNOWN;
        return workOutMatching(typeId);
    }
    // matchingTargets for a type not asked before.
    uint32_t workOutMatching(int typeId) const;
    // The first target node matching as isTargetType does, or nullptr.
    LevelTargetNode* firstMatching(int typeId) const;
    // Writes the counts targetCountsChanged left for later.
    void showPendingCounts() const;
    // Writes the moves label setRestMoveCount left for later.
    void showPendingMoves() const;
    void setLabel(eng::LabelBMFont* label, const char* text);

    GameLayer* m_owner = nullptr;
    // The level's target nodes in display order (the children of the target container):
    // every collected piece is matched against them.
    std::vector<eng::RefPtr<LevelTargetNode>> m_targets;
    // matchingTargets by type number, worked out once per type (the targets never change
    // once the strip is made); KNOWN marks an entry worked out.
    static constexpr uint32_t KNOWN = 1u << 31;
    mutable std::vector<uint32_t> m_matching;
    // Each target icon's collect bounce by target index, made when first played.
    std::vector<eng::RefPtr<eng::Action>> m_bounces;
    // Counts changed since the target nodes were last written.
    mutable bool m_countsPending = false;
    eng::RefPtr<eng::LabelBMFont> m_pMoveCountLabel;
    eng::RefPtr<eng::LabelBMFont> m_pLabelLevelID;
    eng::RefPtr<eng::Node> m_pTargetContainer;
    eng::RefPtr<eng::Sprite> m_pProgressSprite;
    eng::RefPtr<eng::Node> m_pProgressContainer;
    eng::RefPtr<eng::Node> m_pStarContainer;
    eng::RefPtr<eng::Node> m_pBossTipNode;
    eng::RefPtr<eng::LabelBMFont> m_pBossHpLabel;
    eng::RefPtr<eng::Sprite> m_pCurrentElement1;
    eng::RefPtr<eng::Sprite> m_pCurrentElement2;
    eng::RefPtr<eng::ParticleSystem> m_pCurElement1Effect;
    eng::RefPtr<eng::ParticleSystem> m_pCurElement2Effect;
    eng::RefPtr<eng::ProgressTimer> m_scoreBar;
    LevelRate m_rate;
    int m_shownMoves = 0;
    mutable bool m_movesPending = false;  // m_shownMoves is not yet on the label
    float m_barPercentage = 38.0f;
    int m_starsReached = 0;
    std::string m_shownImage;
    std::string m_shownType;
    std::string m_bossHpText;
};
