// The end of a level: the bonus phase that turns the moves left into row specials and fires
// every special on the board, the end operation with what it stores, reports and opens, and
// the five-more-moves continuation.
#include "gamelayer/GameLayer.h"
#include "scene/OutMovePopLayer.h"

#include "BoardNode.h"
#include "MosaroSprite.h"
#include "database/DBHandler.h"
#include "gamelayer/FlurryParam.h"
#include "gamelayer/GameLayerAI.h"
#include "gamelayer/GameLayerUtil.h"
#include "platform/AudioHelper.h"
#include "scene/FailedLevelLayer.h"
#include "scene/TargetLayer.h"
#include "scene/WinLevelLayer.h"
#include "social/SynLevelScore.h"

#include "action/Actions.h"
#include "base/Log.h"
#include "scene/Sprite.h"

#include <string>

namespace {
constexpr const char* BONUS_STAR_PICTURE = "particle/star2.png";
constexpr float BONUS_FLIGHT_TIME = 0.75f;
constexpr float BONUS_PULSE_TIME = 0.25f;
// The sum of one flight and two pulses, 0.75 + 0.25 + 0.25 = 1.25 s. It is a plain number, so a
// change to either time above has to be carried over here by hand, or the special appears before
// or after the old piece goes.
constexpr float BONUS_SHOW_TIME = 1.25f;  // the flight and the old piece's pulse
constexpr int DIALOG_Z = 10;
} // namespace

// Scans from the highest row index, column 0 first. In the bonus pass it fires the specials it
// meets in one call, clears bonusStarted and returns false. Otherwise it returns true as soon as
// it finds a special that is not yet marked for removal, whether it fired it now or is still
// waiting for busy to clear and 0.2 s of idle time; false then means that no such special is left.
bool GameLayer::useAutoProp() {
    for (int row = rows - 1; row >= 0; --row) {
        for (int column = 0; column < columns; ++column) {
            MosaroSprite* piece = pieces[cellIndex(row, column)].get();
            if (!piece || !piece->isPropType() || piece->getIsNeedRemove()) continue;
            if ((!busy && idleTime > 0.2f) || bonusStarted) {
                m_ai->aiUseProp(piece);
                busy = true;
            }
            if (!bonusStarted) return true;
        }
    }
    bonusStarted = false;
    return false;
}

// Spends at most one move per row, on the first occupied cell from column 0. With 3 moves and 9
// rows, rows 8, 7 and 6 each get a special and restMove ends at 0. An empty row costs no move, and
// moves beyond the number of rows stay in restMove after the call.
void GameLayer::restMoveToRowProp() {
    for (int row = rows - 1; row >= 0 && restMove > 0; --row) {
        for (int column = 0; column < columns; ++column) {
            MosaroSprite* piece = pieces[cellIndex(row, column)].get();
            if (!piece) continue;
            --restMove;
            if (targetLayer) targetLayer->setRestMoveCount(restMove);
            replaceToRowProp(piece);
            break;
        }
    }
}

void GameLayer::replaceToRowProp(MosaroSprite* target) {
    if (!target || !boardNode) return;
    // Holds the old piece through the function, because the grid assignment below drops the grid's
    // own reference to it.
    PieceRef old(target);
    const int row = old->getRow(), column = old->getColumn();
    MosaroSprite* special = MosaroSprite::node({TYPE_COMPOSE3, FLAG_PROP}, row, column, 4, ROWCOL_ROW);
    special->bombCount = 4;
    special->setPosition(old->getPosition());
    special->setVisible(false);
    boardNode->addChild(special, 1);
    // The special takes the grid cell at once, although it stays hidden for 1.25 s while the old
    // piece is still drawn as a child of the board node. Both are flagged unstable until their own
    // sequence ends.
    if (isInBoard(row, column)) pieces[cellIndex(row, column)] = special;
    special->setUnStableFlag(true);
    old->setUnStableFlag(true);

    // A star flies from the moves label to the piece.
    const eng::Vec2 end = old->getPosition();
    if (effectNode) {
        const eng::Vec2 start = effectNode->convertToNodeSpace(
            targetLayer ? targetLayer->getMovesLabelPosition() : eng::Vec2());
        if (eng::Sprite* star = eng::Sprite::create(BONUS_STAR_PICTURE)) {
            star->setScale(1.5f);
            star->setPosition(start);
            effectNode->addChild(star, 2);
            // The middle value is the halfway point moved 350 to the right, so the star bows
            // sideways and ends on the piece. From (0, 800) to (400, 200) it is (200, 500) + (350,
            // 0) = (550, 500).
            const eng::BezierConfig curve{end, (start + end) * 0.5f + eng::Vec2(350, 0), end};
            star->runAction(eng::Sequence::create(
                {eng::BezierTo::create(BONUS_FLIGHT_TIME, curve), eng::RemoveSelf::create()}));
        }
    }

    // The old piece lights up when the star lands at 0.75 s, pulses, and is deleted at 1.25 s, the
    // moment the special is shown. The highlight is undone before the piece is deleted.
    MosaroSprite* leaving = old.get();
    leaving->runAction(eng::Sequence::create({eng::DelayTime::create(BONUS_FLIGHT_TIME),
                                              eng::CallFunc::create([leaving] { leaving->lightup(); }),
                                              eng::ScaleTo::create(BONUS_PULSE_TIME, 1.2f),
                                              eng::ScaleTo::create(BONUS_PULSE_TIME, 1.0f),
                                              eng::CallFunc::create([this, leaving] {
                                                  leaving->normal();
                                                  leaving->setUnStableFlag(false);
                                                  delMosaroSprite(leaving);
                                              })}));
    special->runAction(eng::Sequence::create({eng::DelayTime::create(BONUS_SHOW_TIME), eng::Show::create(),
                                              eng::CallFunc::create([special] { special->setUnStableFlag(false); })}));
}

void GameLayer::gameOver() {
    DBHandler& db = DBHandler::m_instance;
    FLURRYPARAM event;
    // Read before addLevelFailNum runs below, so the event of a lost level carries the failures
    // before this one.
    event.failNum = db.getLevelFailNum(levelId);
    event.propKey = "test";
    const std::string levelEvent = std::to_string(levelId);

    if (won) {
        db.addOneLife();  // the life spent on a won level comes back
        // Only a strictly better score is stored and submitted; an equal one changes nothing. The
        // store comes before the submit.
        if (db.getLevelScore(levelId) < score) {
            db.updateScore(levelId, score);
            SynLevelScore::m_instance.submitScore();
        }
        const int stars = isBossLevel() ? 3 : m_util->getStarsByScore(score);
        if (WinLevelLayer* dialog = WinLevelLayer::node(levelId, score, stars)) addChild(dialog, DIALOG_Z);
        AudioHelper::getInstance().stopBackgroundMusic();
        AudioHelper::getInstance().playSoundEffect(sound::MUSIC_LEVELWIN);
        event.stars = stars;
        event.composeNum = composeCount;
        GameLayerUtil::setFlurryInfo("win_" + levelEvent, event);
        GameLayerUtil::setFlurryInfo("win_any", event);
        return;
    }

    // Counted before the offer of more moves opens, so a level that is continued and then lost
    // again is counted at each loss.
    db.addLevelFailNum(levelId);
    GameLayerUtil::setFlurryInfo("fail_" + levelEvent, event);
    if (restMove > 0) {
        // Lost early: a zerg reached a door, or a boss level jammed.
        if (zergAtDoor || hasBoss)
            if (FailedLevelLayer* dialog = FailedLevelLayer::node(levelId)) addChild(dialog, DIALOG_Z);
        return;
    }
    openOutOfMovesDialog();
}

void GameLayer::add5MovesPlayOn() {
    // Sets the moves instead of adding to them: the offer is reached only when no moves are left.
    // The state has to return to STATE_PLAYING as well, since code such as updateEatPropMonsters
    // does nothing in other states.
    restMove = 5;
    gameState = STATE_PLAYING;
    if (targetLayer) targetLayer->setRestMoveCount(restMove);
}

// The offer of five more moves (add5MovesPlayOn) or giving up, over the board.
void GameLayer::openOutOfMovesDialog() {
    eng::log("GameLayer: out-of-moves dialog for level %d", levelId);
    // The z-order equals DIALOG_Z, which the win and fail dialogs use; keep the two in step.
    if (OutMovePopLayer* dialog = OutMovePopLayer::node(this)) addChild(dialog, 10);
}
