// The target and score strip of a level: moves left, the level's collection targets, the
// score with its star thresholds, and the last-swap indicator. The game layer creates it
// once per level and pushes every change into it; it owns no game rules, and it answers the
// position queries of the flights to the targets.
//
// This class holds the state and the operations the turn rules call; the layout-built
// views (labels, target nodes, radial bar, star markers) are added on top of it.
// Depends on the game layer (owner, not retained), its map's target table and AudioHelper.
#pragma once

#include "base/RefPtr.h"
#include "base/Types.h"
#include "scene/Layer.h"

#include <string>

class GameLayer;

// The star thresholds handed over by the game layer: the one-, two- and three-star scores
// and the score that fills the bar.
struct LevelRate {
    int oneStar = 0;
    int twoStar = 0;
    int threeStar = 0;
    int fullScore = 0;
};

class TargetLayer : public eng::Layer {
  public:
    // Distance between two target nodes in the target container.
    static constexpr float TARGET_NODE_SPACING = 95.0f;

    static TargetLayer* node(GameLayer* owner, const LevelRate& rate);

    // Moves label "%d" of max(moves, 0).
    void setRestMoveCount(int moves);
    int getShownMoves() const { return m_shownMoves; }
    // The score bar (38 % empty, 88 % full) and the star announcements.
    void setScore(int score);
    float getBarPercentage() const { return m_barPercentage; }
    int getStarsReached() const { return m_starsReached; }
    // Refreshes every target from the owner's collected counts.
    void updateTarget();
    // A target has that type, or the type is a fish and "element0" is a target.
    bool isTargetType(const std::string& type) const;
    // World position of the first target matching the type as isTargetType does; (0, 0)
    // when none matches.
    eng::Vec2 getCollectTargetPosition(const std::string& type) const;
    // Sound (and bounce) of every target the type counts for; nothing on boss levels.
    void playCollectEffect(const std::string& type);
    // playCollectEffect("bubble"), when a collected bubble is about to arrive.
    void playBubbleCollectEffect();
    // The penalty number on the targets of that type (amount <= 0 only).
    void playReduceTargetNumEffect(const std::string& type, int amount);
    // The last-swap indicator from the owner's composeType and composeBaseType.
    void showCurrentBasicSprite();
    const std::string& getShownImage() const { return m_shownImage; }
    const std::string& getShownType() const { return m_shownType; }

    eng::Node* getTargetContainer() const { return m_pTargetContainer.get(); }

  private:
    TargetLayer() = default;
    bool initWithOwner(GameLayer* owner, const LevelRate& rate);
    // The target's display index when it matches as isTargetType does, else -1.
    int targetIndexFor(const std::string& type) const;
    bool isBossLevel() const;

    GameLayer* m_owner = nullptr;
    eng::RefPtr<eng::Node> m_pTargetContainer;
    LevelRate m_rate;
    int m_shownMoves = 0;
    float m_barPercentage = 38.0f;
    int m_starsReached = 0;
    std::string m_shownImage;
    std::string m_shownType;
};
