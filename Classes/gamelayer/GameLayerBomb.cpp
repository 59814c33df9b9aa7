// Bomb pieces: the count-down after each move, defusing on magic terrain, and the end of a
// bomb whose count reached zero (its flight to the target display; the penalty itself is
// taken when it is removed, in removeMosaroSprite).
#include "gamelayer/GameLayer.h"

#include "BoardNode.h"
#include "MagicTerrainSprite.h"
#include "MosaroSprite.h"
#include "gamelayer/GameLayerUseProp.h"
#include "gamelayer/GameLayerUtil.h"
#include "scene/TargetLayer.h"

#include "action/Actions.h"

#include <algorithm>

namespace {
constexpr float BOMB_STEP_BUSY = 0.1f;
constexpr float BOMB_FLIGHT = 0.4f;
constexpr float DEFUSE_FADE = 0.5f;

// Compares by identity: the very same piece must be in the list, not one of the same type.
bool contains(const GameLayer::PieceList& list, const MosaroSprite* piece) {
    return std::any_of(list.begin(), list.end(), [piece](const GameLayer::PieceRef& p) { return p.get() == piece; });
}
} // namespace

// One step of the count-down for each listed bomb that bombStepList does not name. A bomb at 2
// goes to 1 and stays listed; at the next step it reaches 0, leaves the list and is marked for
// removal.
void GameLayer::updateBombs() {
    if (gameState != STATE_PLAYING || bombs.empty()) return;
    const PieceList walk = bombs;  // zeroed bombs leave the list on the way
    for (const PieceRef& bomb : walk) {
        if (contains(bombStepList, bomb.get())) continue;  // dropped in during this move
        MosaroSprite* piece = bomb.get();
        --piece->bombCount;
        piece->setUnStableFlag(true);
        piece->updateBombSprite();
        // The unstable mark set above lasts 0.1 s and is cleared by an action of the piece itself.
        piece->runAction(eng::Sequence::create({eng::DelayTime::create(BOMB_STEP_BUSY),
                                                eng::CallFunc::create([piece] { piece->setUnStableFlag(false); })}));
        if (piece->bombCount <= 0) {
            // The value to remove is read from the copy, not from bombs: std::remove moves
            // elements while it compares, so a reference into the same list could change under it.
            bombs.erase(std::remove(bombs.begin(), bombs.end(), bomb), bombs.end());
            markSpriteNeedRemove(piece);
        }
    }
}

// Turns bombs that stand on a terrain cell into plain pieces. A bomb leaves the list before it is
// converted, so the count-down no longer reaches it while it fades out.
void GameLayer::checkMagicTerrainBombs() {
    if (bombs.empty()) return;
    const PieceList walk = bombs;
    for (const PieceRef& bomb : walk) {
        const int row = bomb->getRow(), column = bomb->getColumn();
        if (!isInBoard(row, column) || !terrains[cellIndex(row, column)]) continue;
        if (pieces[cellIndex(row, column)] != bomb) continue;  // not standing in its cell
        bombs.erase(std::remove(bombs.begin(), bombs.end(), bomb), bombs.end());
        m_useProp->bombElementToBaseElement(bomb.get());
    }
}

// Puts a plain piece in the bomb's cell and cross-fades the two. The cell belongs to the new piece
// at once; only the picture of the old one lingers.
void GameLayerUseProp::bombElementToBaseElement(MosaroSprite* bomb) {
    if (!bomb) return;
    GameLayer* layer = m_layer;
    const std::string& type = bomb->getType();
    const std::string prefix = "bombelement";
    // Exactly one character must follow the prefix, because type.back() below is taken as the
    // whole suffix: "bombelement3" gives "element3", while a longer suffix is refused.
    if (type.compare(0, prefix.size(), prefix) != 0 || type.size() != prefix.size() + 1) return;
    const std::string plain = std::string("element") + type.back();
    const int row = bomb->getRow(), column = bomb->getColumn();
    if (!layer->isInBoard(row, column)) return;

    // Overwriting the cell below gives up its reference to the bomb; this one keeps the bomb alive
    // until its actions are set up.
    GameLayer::PieceRef hold(bomb);
    // Only the bomb flag is cleared; the other attributes pass to the new piece.
    MosaroSprite* fresh =
        MosaroSprite::node({plain, bomb->getAttributes() & ~FLAG_BOMB}, row, column, 4, ROWCOL_NONE);
    fresh->setPosition(bomb->getPosition());
    layer->boardNode->addChild(fresh, 1);
    layer->pieces[layer->cellIndex(row, column)] = fresh;
    fresh->setUnStableFlag(true);

    if (eng::Node* view = bomb->getElementView()) view->runAction(eng::FadeTo::create(DEFUSE_FADE, 0));
    // By the time this runs the cell already holds the new piece, so the old bomb is deleted only
    // after its fade of 0.5 s.
    bomb->runAction(eng::Sequence::create({eng::DelayTime::create(DEFUSE_FADE),
                                           eng::CallFunc::create([layer, bomb] { layer->delMosaroSprite(bomb); })}));
    if (eng::Node* view = fresh->getElementView()) {
        view->setOpacity(0);
        view->runAction(eng::FadeTo::create(DEFUSE_FADE, 255));
    }
    fresh->runAction(eng::Sequence::create({eng::DelayTime::create(DEFUSE_FADE),
                                            eng::CallFunc::create([fresh] { fresh->setUnStableFlag(false); })}));
}

void GameLayerUseProp::useBombZero(MosaroSprite* bomb) {
    GameLayer* layer = m_layer;
    if (!bomb || layer->getUtil()->isTargetFinished()) return;
    const std::string type = layer->targetLayer ? layer->targetLayer->getTargetRandomBaseType() : std::string();
    layer->bombZeroType = type;
    // Without a type to fly to, the flight ends where it starts, and the removal at its end still
    // takes place.
    eng::Vec2 destination = bomb->getPosition();
    if (!type.empty())
        destination = layer->boardNode->convertToNodeSpace(layer->targetLayer->getCollectTargetPosition(type));

    // The effect node lies exactly over the board, so the bomb keeps its coordinates; its
    // own animations (the warning) go on.
    GameLayer::PieceRef hold(bomb);
    // Detaching gives up the old parent's reference, so the hold above must span the move to the
    // effect node.
    bomb->removeFromParentAndCleanup(false);
    layer->effectNode->addChild(bomb, 1);

    bomb->setUnStableFlag(true);
    const eng::BezierConfig curve = layer->flightCurve(bomb, destination);
    // The removal comes 0.5 s after the start: 0.4 s of flight and a pause of 0.1 s. The scaling
    // runs beside it and does not delay it.
    bomb->runAction(eng::Spawn::create(
        {eng::Sequence::create({eng::BezierTo::create(BOMB_FLIGHT, curve), eng::DelayTime::create(0.1f),
                                eng::CallFunc::create([layer, bomb] { layer->removeMosaroSprite(bomb); })}),
         eng::Sequence::create({eng::ScaleTo::create(0.3f, 1.4f), eng::ScaleTo::create(0.3f, 0.7f)})}));
}
