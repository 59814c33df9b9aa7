// Eat-prop monsters (one hops onto a special and eats it after each move) and the release
// of full mini fish tanks.
#include "gamelayer/GameLayer.h"

#include "BoardNode.h"
#include "MosaroMap.h"
#include "MosaroSprite.h"
#include "gamelayer/GameLayerUseProp.h"
#include "gamelayer/GameLayerUtil.h"
#include "utils/GameUtil.h"

#include "action/Actions.h"
#include "base/Log.h"

#include <cmath>

namespace {
constexpr float CELL = 128.0f;
}

// Changes the grid at once and lets the animation catch up: the special leaves its cell, the
// monster's old cell is emptied and the monster takes the special's place before it has moved on
// screen. The pending flag is cleared only when there is both a monster and a special to work
// with.
void GameLayer::updateEatPropMonsters() {
    if (gameState != STATE_PLAYING || eatPropMonsters.empty()) return;
    std::vector<MosaroSprite*> specials;
    for (const PieceRef& piece : pieces)
        if (piece && piece->isPropType()) specials.push_back(piece.get());
    if (specials.empty()) return;  // the monsters wait; the flag stays
    eatPropPending = false;

    // The drawn number is used as an index unchecked, so randomNumber must not return its upper
    // bound here. The references keep both pieces alive while the grid slots are rewritten.
    PieceRef monster = eatPropMonsters[static_cast<size_t>(GameUtil::randomNumber(0, static_cast<int>(eatPropMonsters.size())))];
    PieceRef special = specials[static_cast<size_t>(GameUtil::randomNumber(0, static_cast<int>(specials.size())))];
    MosaroSprite* m = monster.get();
    MosaroSprite* s = special.get();
    const eng::Vec2 pm = m->getPosition();
    const eng::Vec2 ps = s->getPosition();
    const int row = s->getRow(), column = s->getColumn();

    removeMosaroSpriteFromMatrix(s);
    // The old cell is emptied only if it still holds this monster; without the comparison another
    // piece standing there would be dropped from the grid.
    if (isInBoard(m->getRow(), m->getColumn()) && pieces[cellIndex(m->getRow(), m->getColumn())] == monster)
        pieces[cellIndex(m->getRow(), m->getColumn())] = nullptr;
    pieces[cellIndex(row, column)] = monster;
    m->setRow(row);
    m->setColumn(column);
    m->setUnStableFlag(true);

    const eng::Vec2 up(0, CELL);
    // The flight takes 0.08 s per cell of straight distance. A special 3 columns and 4 rows away
    // is 640 units off, 5 cells, so the middle leg lasts 0.4 s.
    const float distance = std::sqrt((pm.x - ps.x) * (pm.x - ps.x) + (pm.y - ps.y) * (pm.y - ps.y));
    m->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::MoveTo::create(0.2f, pm + up), eng::CallFunc::create([m] { m->playJumpAnimate(); })}),
         eng::MoveTo::create(distance / CELL * 0.08f, ps + up),
         eng::Spawn::create({eng::MoveTo::create(0.2f, ps), eng::CallFunc::create([m] { m->playDownAnimate(); })}),
         eng::DelayTime::create(0.5f), eng::CallFunc::create([m] { m->playEatPropAnimate(); }),
         eng::CallFunc::create([m] { m->setUnStableFlag(false); })}));
    // The special is out of the grid already and stays on screen as the meal. The 1.5 s are fixed
    // and do not follow the flight: at 5 cells the eating starts at 0.2 + 0.4 + 0.2 + 0.5 = 1.3 s,
    // so changed hop times need this delay checked too.
    s->runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.5f), eng::CallFunc::create([this, s] { removeMosaroSprite(s); })}));
}

// Empties the tank and turns three plain fish of other colours into the compose colour. The level
// is reset before the early returns, so the tank is emptied even when no fish can be released, and
// each path redraws it.
void GameLayerUseProp::useMiniFishTank(MosaroSprite* tank) {
    GameLayer* layer = m_layer;
    if (!tank) return;
    tank->setUnStableFlag(true);
    tank->fishTankLevel = 1;
    tank->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.3f), eng::CallFunc::create([tank] { tank->setUnStableFlag(false); })}));

    // After a tap on a "universal" piece the compose colour names no fish: nothing to
    // release, the tank only empties.
    const std::string colour = layer->getBaseTypeCanComb();
    if (colour.empty()) {
        tank->updateFishTankSprite();
        return;
    }
    std::vector<MosaroSprite*> candidates;
    for (const GameLayer::PieceRef& piece : layer->pieces)
        if (piece && piece->getAttributes() == FLAG_BASIC && piece->getType() != colour) candidates.push_back(piece.get());
    std::vector<MosaroSprite*> picked;
    if (!GameLayerUtil::getRandomSprites(candidates, 3, picked)) {
        ENG_ASSERT(false, "getRandomSprites -- error!");
        tank->updateFishTankSprite();
        return;
    }
    // The top left corner of the tank's cell, as row 0 is at the top while y grows upwards. With 9
    // rows, a tank at row 2, column 3 gives (384, 896); the cell's centre is (448, 832).
    const eng::Vec2 corner(tank->getColumn() * CELL, (layer->rows - tank->getRow()) * CELL);
    for (MosaroSprite* fish : picked) {
        GameLayer::PieceRef hold(fish);
        const int row = fish->getRow(), column = fish->getColumn();
        MosaroSprite* fresh =
            MosaroSprite::node({colour, MosaroMap::getAttrMaskBit(colour)}, row, column, 4, ROWCOL_NONE);
        fresh->setPosition(corner);
        layer->boardNode->addChild(fresh, 1);
        // The new fish owns the cell from now on, while the old one remains visible under the
        // flight. The hold above keeps the old fish valid after the grid lets go of it.
        layer->pieces[layer->cellIndex(row, column)] = fresh;
        fresh->setUnStableFlag(true);
        fresh->runAction(eng::Sequence::create({eng::MoveTo::create(0.5f, fish->getPosition()),
                                                eng::CallFunc::create([fresh] { fresh->setUnStableFlag(false); })}));
        tank->updateFishTankSprite();
        // The same 0.5 s as the flight, so the old fish goes just as the new one arrives; change
        // both together.
        fish->runAction(eng::Sequence::create(
            {eng::DelayTime::create(0.5f), eng::CallFunc::create([layer, fish] { layer->delMosaroSprite(fish); })}));
    }
}
