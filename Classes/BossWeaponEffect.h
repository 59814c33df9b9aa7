// The weapon a boss throws at a frozen fish: a node read from
// "newccb/particle/BossWeapon.ccbi" (class "BossWeaponEffect") with the sequences
// "BossAttackStage1" (the flight) and "BossAttackStage2" (the hit). When the hit sequence
// ends, the weapon shows the splash "newccb/particle/BossWeaponStage2.ccbi" at its target
// point on the game layer for 1.5 s.
#pragma once

#include "base/Types.h"
#include "layout/AnimationManagerDelegate.h"
#include "layout/NodeLoader.h"
#include "scene/Node.h"

namespace eng {
class NodeLoaderLibrary;
}

class BossWeaponEffect : public eng::Node, public eng::AnimationManagerDelegate {
public:
    static constexpr const char* LAYOUT = "newccb/particle/BossWeapon.ccbi";
    static constexpr const char* STAGE2_LAYOUT = "newccb/particle/BossWeaponStage2.ccbi";

    static BossWeaponEffect* create();
    // The weapon aimed at `target` (game layer space); nullptr when its layout cannot be read.
    static BossWeaponEffect* node(eng::Node* gameLayer, const eng::Vec2& target);
    ~BossWeaponEffect() override;

    void setTargetPoint(const eng::Vec2& target) { m_target = target; }
    const eng::Vec2& getTargetPoint() const { return m_target; }
    void runSequence(const char* name);
    // The splash at the target point on the game layer (z-order 2), removed after 1.5 s.
    void showBossAttackStage2Effect();
    void completedAnimationSequenceNamed(const char* name) override;

    // The engine's loaders and "BossWeaponEffect".
    static eng::NodeLoaderLibrary* loaderLibrary();

private:
    BossWeaponEffect() = default;

    eng::Vec2 m_target;
    eng::Node* m_gameLayer = nullptr;  // not retained: the weapon is the layer's child
};

class BossWeaponEffectLoader : public eng::NodeLoader {
public:
    static BossWeaponEffectLoader* loader();
    eng::Node* createNode(eng::Node* parent, eng::LayoutReader* reader) override;
};
