// The boss of a boss level on the game layer: its creation, its parts of the frame loop,
// the hits of collected pieces, and its attacks on the board.
#include "gamelayer/GameLayer.h"

#include "BoardNode.h"
#include "BossSprite.h"
#include "BossWeaponEffect.h"
#include "MosaroSprite.h"
#include "gamelayer/GameLayerUseProp.h"
#include "gamelayer/GameLayerUtil.h"
#include "scene/TargetLayer.h"

#include "action/Actions.h"
#include "base/Log.h"

#include <cmath>

namespace {
constexpr float CELL = 128.0f;
constexpr float BOSS_BUSY = 1.5f;
} // namespace

// Null when there is no boss or the node is of another class, so the callers here test the result
// before using it.
BossSprite* GameLayer::getBossSprite() const { return dynamic_cast<BossSprite*>(boss.get()); }

void GameLayer::createBoss(const BOSSPARAM& param) {
    BossSprite* sprite = BossSprite::node(this, param.name);
    sprite->setBossParam(param);
    addBossSprite(sprite);
}

void GameLayer::addBossSprite(BossSprite* sprite) {
    if (!sprite) return;
    hasBoss = true;
    boss = sprite;
    // The halves are whole-number divisions: 9 columns give 4 x 128 = 512, the same as 8 columns.
    sprite->setPosition(eng::Vec2(static_cast<float>(columns / 2) * CELL, static_cast<float>(rows / 2) * CELL));
    if (boardNode) boardNode->addChild(sprite, 1024);
}

bool GameLayer::isBossUnstable() const {
    const BossSprite* sprite = getBossSprite();
    return sprite && sprite->getUnStableFlag();
}

bool GameLayer::isBossDead() const {
    const BossSprite* sprite = getBossSprite();
    return sprite && sprite->isDefeated();
}

void GameLayer::updateBossFrame() {
    if (BossSprite* sprite = getBossSprite()) sprite->update(0);
}

void GameLayer::updateBossParam() {
    if (BossSprite* sprite = getBossSprite()) sprite->updateBossParam();
}

void GameLayer::playBossIdleAnimation() {
    if (BossSprite* sprite = getBossSprite()) sprite->playIdleAnimation();
}

void GameLayer::showBossFullHealth() {
    if (targetLayer) targetLayer->setBossHpPercertage(100);
}

// One call costs the boss one point. The display gets whole percent, cut off and not rounded: a
// share of 0.755 is shown as 75.
void GameLayer::hurtBossByCollection() {
    BossSprite* sprite = getBossSprite();
    if (!sprite) return;
    sprite->AddHP(-1);
    if (targetLayer) targetLayer->setBossHpPercertage(static_cast<int>(sprite->getBossHpPercert() * 100));
}

// Marks the boss unstable for 1.5 s while the attack plays. The count matters only for an ordinary
// attack; the ultimate one chooses its cells by position.
void GameLayer::bossAttack(int count, bool ultimate) {
    BossSprite* sprite = getBossSprite();
    if (!hasBoss || !sprite) return;
    sprite->setUnStableFlag(true);
    m_useProp->useBossAttack(sprite->getPosition(), count, ultimate);
    sprite->runAction(eng::Sequence::create(
        {eng::DelayTime::create(BOSS_BUSY), eng::CallFunc::create([sprite] { sprite->setUnStableFlag(false); })}));
}

// Chooses the victims first, then replaces each by an ice piece. The matrix changes at once, while
// the pictures follow the weapon's flight.
void GameLayerUseProp::useBossAttack(const eng::Vec2& from, int count, bool ultimate) {
    GameLayer* layer = m_layer;
    std::vector<MosaroSprite*> victims;
    if (ultimate) {
        const int rows = layer->rows, columns = layer->columns;
        // A 4 x 4 square around the middle: with 9 rows, 9 / 2 = 4 gives rows 2 to 5, and the
        // columns work alike. Empty cells and pieces already iced are left out, so there may be
        // fewer than 16 victims.
        for (int row = rows / 2 - 2; row <= rows / 2 + 1; ++row) {
            for (int column = columns / 2 - 2; column <= columns / 2 + 1; ++column) {
                MosaroSprite* piece = layer->pieceAt(row, column);
                if (piece && !(piece->getAttributes() & FLAG_ICE)) victims.push_back(piece);
            }
        }
    } else {
        std::vector<MosaroSprite*> plain;
        // Equality, not a bit test: a piece with any further attribute is no candidate for the
        // ordinary attack.
        for (const GameLayer::PieceRef& piece : layer->pieces)
            if (piece && piece->getAttributes() == FLAG_BASIC) plain.push_back(piece.get());
        // A negative count is refused before the cast, which would turn it into a huge unsigned
        // number. On failure the list is emptied, so the attack hits nothing instead of a partial
        // choice.
        if (count < 0 || !GameLayerUtil::getRandomSprites(plain, static_cast<size_t>(count), victims)) {
            ENG_ASSERT(false, "getRandomSprites -- error!");
            victims.clear();
        }
    }

    BossSprite* sprite = layer->getBossSprite();
    // The weapon is a child of the layer, so its start and target are converted from board to
    // layer coordinates. The distance below is measured in board coordinates, in which both points
    // are given.
    const eng::Vec2 bossPoint =
        sprite ? layer->convertToNodeSpace(layer->boardNode->convertToWorldSpace(sprite->getPosition())) : eng::Vec2();
    for (MosaroSprite* victim : victims) {
        // The cell's reference goes to the ice below; this one keeps the victim alive until its
        // own action is running.
        GameLayer::PieceRef hold(victim);
        const int row = victim->getRow(), column = victim->getColumn();
        const eng::Vec2 p = victim->getPosition();

        MosaroSprite* ice = MosaroSprite::node({TYPE_ICE, FLAG_ICE}, row, column, 4, ROWCOL_NONE);
        layer->boardNode->addChild(ice, 1);
        layer->pieces[layer->cellIndex(row, column)] = ice;
        // The ice owns the cell from now on but stays hidden and unstable until the weapon has
        // landed, so the victim remains the visible piece meanwhile.
        ice->setVisible(false);
        ice->setUnStableFlag(true);
        ice->setPosition(p);

        // Flight time grows by 0.1125 s per cell of distance. At 4 cells, 512 / 128 x 0.1125 =
        // 0.45 s: the weapon starts after 0.1 s and lands at 0.55 s, the victim goes at 0.55 s and
        // the ice appears at 0.65 s.
        const float d = std::sqrt((from.x - p.x) * (from.x - p.x) + (from.y - p.y) * (from.y - p.y)) / CELL * 0.1125f;
        const eng::Vec2 target = layer->convertToNodeSpace(layer->boardNode->convertToWorldSpace(p));
        if (BossWeaponEffect* weapon = BossWeaponEffect::node(layer, target)) {
            weapon->setPosition(bossPoint);
            layer->addChild(weapon, 5);
            // After landing, the weapon stays 3 s for its second animation and then removes
            // itself.
            weapon->runAction(eng::Sequence::create(
                {eng::DelayTime::create(0.1f), eng::MoveTo::create(d, target),
                 eng::CallFunc::create([weapon] { weapon->runSequence("BossAttackStage2"); }),
                 eng::DelayTime::create(3.0f), eng::RemoveSelf::create()}));
        }
        ice->runAction(eng::Sequence::create({eng::DelayTime::create(d + 0.2f), eng::Show::create(),
                                              eng::CallFunc::create([ice] { ice->setUnStableFlag(false); })}));
        victim->runAction(eng::Sequence::create(
            {eng::DelayTime::create(d + 0.1f), eng::CallFunc::create([layer, victim] { layer->takeOffBoard(victim); })}));
    }
}
