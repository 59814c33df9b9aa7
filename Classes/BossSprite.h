// The boss of a boss level: a character in the middle of the board with hit points, three
// stages by the hit points left (above 75 %, above 25 %, the rest), and an attack rhythm per
// stage. Every few moves it freezes some fish (a normal attack); on entering a stage that
// has an ultimate, and then every few moves, it freezes the board's centre block. Its view
// is an Element read from "newccb/element/<name>.ccbi" with the sequences "1_relax" ...
// "3_relax", "1_attack" ... "3_attack", "1_hurt" ... "3_hurt" and the hurt particles.
//
// The boss does not schedule itself: the game layer calls update() in its idle frames and
// updateBossParam() once after each move; the attacks themselves are the layer's
// (GameLayer::bossAttack).
#pragma once

#include "BossParam.h"

#include "base/RefPtr.h"
#include "scene/Node.h"

#include <string>

class Element;
class GameLayer;

class BossSprite : public eng::Node {
public:
    // The fish frozen by an ultimate attack are chosen by the board, not by a count; the
    // layer is still told this number.
    static constexpr int ULTIMATE_COUNT = 8;

    // A boss of that name for the layer; a boss whose layout cannot be read still plays
    // (without pictures), after one log line.
    static BossSprite* node(GameLayer* layer, const std::string& name);

    // Copies the parameters; full hit points, stage 1, counters at 0.
    void setBossParam(const BOSSPARAM& param);
    const BOSSPARAM& getBossParam() const { return m_param; }

    // Adds delta to the hit points (clamped to 0 ... maximum; 0 or less defeats the boss).
    // A new stage resets both move counters, marks the stage change, and arms the ultimate
    // when the new stage has one.
    void AddHP(int delta);
    // Hit points / maximum (0 for a boss without hit points).
    float getBossHpPercert() const;
    // One move passed: counts toward the ultimate and the normal attack; attacks on every
    // (f + 1)-th move of its stage.
    void updateBossParam();
    // The idle-frame step: fires an armed ultimate; after a stage change, the new stage's
    // relax sequence once the view is back to relaxing.
    void update(float dt) override;

    // With chance 6 in 10000, the stage's relax sequence when nothing plays.
    void playIdleAnimation();
    void playAttackAnimation();
    // The hit sound, the hurt particles and the stage's hurt sequence.
    void playHurtAnimation();
    // The stage's relax sequence unless it plays already.
    void refreshBossPic();

    bool getUnStableFlag() const { return m_unStableFlag; }
    void setUnStableFlag(bool flag) { m_unStableFlag = flag; }
    bool isDefeated() const { return m_defeated; }
    int getHP() const { return m_hp; }
    int getMaxHP() const { return m_maxHp; }
    int getStage() const { return m_stage; }
    int getMovesSinceAttack() const { return m_movesSinceAttack; }
    int getMovesSinceUltimate() const { return m_movesSinceUltimate; }
    bool isUltimatePending() const { return m_ultimatePending; }
    bool isStageChanged() const { return m_stageChanged; }
    Element* getView() const { return m_view.get(); }
    // The view's running sequence, "" without one.
    std::string runningSequence() const;

    // Stage of `hp` out of `maxHp`: 1 above 75 %, 2 above 25 %, else 3.
    static int stageFor(int hp, int maxHp);
    // The stage's entry of a per-stage list; -1 when the list has none.
    static int perStage(const std::vector<int>& list, int stage);

private:
    BossSprite() = default;
    void runStageSequence(const char* suffix);

    GameLayer* m_layer = nullptr;  // not retained: the layer owns the board the boss is on
    BOSSPARAM m_param;
    int m_hp = 0;
    int m_maxHp = 0;
    int m_stage = 1;
    int m_movesSinceAttack = 0;
    int m_movesSinceUltimate = 0;
    bool m_ultimatePending = false;
    bool m_stageChanged = false;
    bool m_unStableFlag = false;
    bool m_defeated = false;
    eng::RefPtr<Element> m_view;
};
