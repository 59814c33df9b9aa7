/*
 * Keeps a boss's hit points, stage and move counters, and turns them into attacks on the game
 * layer and sequences on the view. AddHP and updateBossParam change the state and may arm the
 * ultimate, while update later fires it and shows a new stage, so those effects wait for an idle
 * frame. Normal attacks go out directly from updateBossParam. Stage numbers are 1-based; they
 * index the parameter lists and prefix the sequence names.
 */
#include "BossSprite.h"

#include "Element.h"
#include "gamelayer/GameLayer.h"
#include "platform/AudioHelper.h"
#include "utils/GameUtil.h"

#include "base/Log.h"
#include "layout/AnimationManager.h"

#include <algorithm>
#include <cstdio>

BossSprite* BossSprite::node(GameLayer* layer, const std::string& name) {
    auto* boss = new BossSprite();
    boss->autorelease();
    boss->m_layer = layer;
    boss->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    boss->m_view = Element::node(name);
    if (!boss->m_view) {
        eng::log("BossSprite: the boss \"%s\" has no view (%s); it plays without pictures", name.c_str(),
                 Element::layoutFile(name).c_str());
        // The boss stays usable without a view: the animation methods check for it, and the
        // counters and attacks do not depend on it.
        return boss;
    }
    const eng::Size size = boss->m_view->getContentSize();
    boss->setContentSize(size);
    boss->m_view->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
    boss->addChild(boss->m_view.get());
    return boss;
}

void BossSprite::setBossParam(const BOSSPARAM& param) {
    m_param = param;
    m_maxHp = std::max(0, param.hp);
    m_hp = m_maxHp;
    m_stage = 1;
    m_movesSinceAttack = m_movesSinceUltimate = 0;
    m_ultimatePending = m_stageChanged = m_defeated = false;
}

int BossSprite::stageFor(int hp, int maxHp) {
    // Whole-number comparison of hp / max with 3/4 and 1/4: exactly 75 % is stage 2.
    if (static_cast<long long>(hp) * 4 > static_cast<long long>(maxHp) * 3) return 1;
    // With a maximum of 100, 75 hit points give 300 > 300, which is false, so stage 2; 25 give 100
    // > 100, also false, so stage 3. The widening to long long keeps the products from
    // overflowing.
    if (static_cast<long long>(hp) * 4 > maxHp) return 2;
    return 3;
}

int BossSprite::perStage(const std::vector<int>& list, int stage) {
    // A list that is too short reads as -1, the same as an entry meaning never.
    if (stage < 1 || static_cast<size_t>(stage) > list.size()) return -1;
    return list[stage - 1];
}

void BossSprite::AddHP(int delta) {
    m_hp += delta;
    // Stays set even if hit points are added later; setBossParam clears it.
    if (m_hp <= 0) m_defeated = true;
    m_hp = std::max(0, std::min(m_hp, m_maxHp));
    // Works in both directions: healing back over a threshold changes the stage and resets the
    // counters too.
    const int stage = stageFor(m_hp, m_maxHp);
    if (stage == m_stage) return;
    m_movesSinceAttack = m_movesSinceUltimate = 0;
    m_stage = stage;
    m_stageChanged = true;
    if (perStage(m_param.ultimateFreq, m_stage) != -1) m_ultimatePending = true;
}

float BossSprite::getBossHpPercert() const {
    return m_maxHp > 0 ? static_cast<float>(m_hp) / static_cast<float>(m_maxHp) : 0.0f;
}

void BossSprite::updateBossParam() {
    const int f = perStage(m_param.freq, m_stage);
    const int u = perStage(m_param.ultimateFreq, m_stage);
    // A stage with neither rhythm leaves both counters where they are.
    if (f == -1 && u == -1) return;
    ++m_movesSinceUltimate;
    // The two rhythms count differently: an ultimate entry of 3 arms on the third move, while a
    // normal entry of 3 attacks on the fourth, because the test below is a strict >.
    if (u != -1 && m_movesSinceUltimate >= u) m_ultimatePending = true;
    ++m_movesSinceAttack;
    const int count = perStage(m_param.attackNum, m_stage);
    if (count <= 0 || f == -1) return;
    if (m_movesSinceAttack > f) {
        playAttackAnimation();
        if (m_layer) m_layer->bossAttack(count, false);
        m_movesSinceAttack = 0;
    }
}

void BossSprite::update(float /*dt*/) {
    // The stage may have changed since arming; while the current stage has no ultimate, the flag
    // stays set and nothing fires.
    if (m_ultimatePending && perStage(m_param.ultimateFreq, m_stage) != -1) {
        m_ultimatePending = false;
        m_movesSinceUltimate = 0;
        playAttackAnimation();
        if (m_layer) m_layer->bossAttack(ULTIMATE_COUNT, true);
    }
    // Waiting for a relax sequence lets a running attack or hurt sequence finish before the new
    // stage's picture replaces it.
    if (m_stageChanged && runningSequence().find("_relax") != std::string::npos) {
        m_stageChanged = false;
        refreshBossPic();
    }
}

std::string BossSprite::runningSequence() const {
    eng::AnimationManager* manager = m_view ? m_view->getAnimationManager() : nullptr;
    return manager ? manager->getRunningSequenceName() : std::string();
}

void BossSprite::runStageSequence(const char* suffix) {
    eng::AnimationManager* manager = m_view ? m_view->getAnimationManager() : nullptr;
    if (!manager) return;
    char name[32];
    std::snprintf(name, sizeof name, "%d_%s", m_stage, suffix);
    // In stage 2 the suffix "attack" becomes "2_attack". A sequence already running under that
    // name is not restarted.
    if (manager->getRunningSequenceName() != name) manager->runAnimationsForSequenceNamed(name);
}

void BossSprite::playIdleAnimation() {
    if (GameUtil::randomNumber(0, 10000) > 5) return;
    if (!runningSequence().empty()) return;
    runStageSequence("relax");
}

void BossSprite::playAttackAnimation() { runStageSequence("attack"); }

void BossSprite::playHurtAnimation() {
    AudioHelper::getInstance().playSoundEffect(sound::HIT_BOSS);
    if (m_view) m_view->playHurtEffect();
    runStageSequence("hurt");
}

void BossSprite::refreshBossPic() { runStageSequence("relax"); }
