/*
 * Carries out specials and items on the board: a method picks pieces, starts the sounds, layouts
 * and flying pictures, and runs a delayed action on the pieces that hands them to the layer for
 * removal. Row, column and bomb clears go through hitCell, while the magic stick and the fishhook
 * share one star flight per piece. Nothing is taken off the board at the moment of the call,
 * except in useHat, which puts new fish into the matrix at once and lets the pictures catch up.
 * Pictures and pieces run separate sequences, so their durations have to add up to the same
 * moments. The fishhook miss counter is the one value carried from one use to the next.
 */
#include "gamelayer/GameLayerUseProp.h"



// ---- specials and items ----

#include "BoardNode.h"
#include "ElementDefine.h"
#include "JellySprite.h"
#include "MosaroSprite.h"
#include "gamelayer/CallFuncInt.h"
#include "gamelayer/GameLayer.h"
#include "gamelayer/GameLayerEffect.h"
#include "gamelayer/GameLayerUtil.h"
#include "platform/AudioHelper.h"
#include "utils/GameUtil.h"

#include "action/Actions.h"
#include "base/Log.h"
#include "scene/ParticleSystem.h"
#include "scene/Sprite.h"

#include <cmath>

namespace {
constexpr float CELL = 128.0f;
constexpr float ITEM_REMOVE_DELAY = 0.3f;
constexpr int CLEAR_LAYOUT_Z = 3;
constexpr float CLEAR_LAYOUT_TIME = 2.0f;
constexpr const char* CLEAR_LAYOUT = "newccb/particle/shunxiao.ccbi";
constexpr const char* STAR_PICTURE = "particle/star2.png";
constexpr const char* STAR_TRAIL_LAYOUT = "newccb/particle/xingxingxiaochu.ccbi";
constexpr const char* BOTTLE_PICTURE = "newUI/daoju_yaoshui_001.png";
constexpr const char* HAT_PICTURE = "newUI/daoju_mofamao.png";
constexpr int FLIGHT_Z = 2;
// Seconds per cell of distance of the bottle and hat flights.
constexpr float FLIGHT_PER_CELL = 0.07f;
// Counted from the arrival of the bottle, not from the call.
constexpr float BOTTLE_REMOVE_DELAY = 1.5f;

// An exact comparison, not a bit test: a fish that carries a further flag beside FLAG_BASIC is not
// plain. Null gives false, so empty cells can be passed straight in.
bool isPlainFish(const MosaroSprite* piece) {
    return piece && piece->getAttributes() == FLAG_BASIC;
}

float distance(const eng::Vec2& a, const eng::Vec2& b) {
    const eng::Vec2 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y);
}
} // namespace

// The way leads through world space because the board node and the layer have coordinate systems
// of their own. Without a board node the point comes back unchanged.
eng::Vec2 GameLayerUseProp::boardToLayer(const eng::Vec2& boardPoint) const {
    if (!m_layer->boardNode)
        return boardPoint;
    return m_layer->convertToNodeSpace(m_layer->boardNode->convertToWorldSpace(boardPoint));
}

// The sequence runs on the piece itself, so the node handed to the call-back is that piece and the
// cast holds. The piece must not be null; the callers check it first.
void GameLayerUseProp::removeAfter(MosaroSprite* piece, float delay) {
    GameLayer* layer = m_layer;
    piece->runAction(eng::Sequence::create(
        {eng::DelayTime::create(delay), eng::CallFuncN::create([layer](eng::Node* node) {
             layer->markSpriteNeedRemove(static_cast<MosaroSprite*>(node));
         })}));
}

// The delay runs on the jelly and not on the piece above it, so a jelly in an empty cell breaks as
// well.
void GameLayerUseProp::breakJellyAfter(int row, int column, float delay) {
    if (!m_layer->isInBoard(row, column))
        return;
    JellySprite* jelly = m_layer->jellies[m_layer->cellIndex(row, column)].get();
    if (!jelly)
        return;
    jelly->runAction(eng::Sequence::create(
        {eng::DelayTime::create(delay), CallFuncInt::create(jelly, &JellySprite::setIsNeedRemove, 1)}));
}

// The piece is flagged at once but removed later, so it already counts as unstable while the delay
// runs. The jelly is hit even when the cell is empty or its piece refuses items.
void GameLayerUseProp::hitCell(int row, int column, float delay) {
    MosaroSprite* piece = m_layer->pieceAt(row, column);
    if (piece && piece->isPropRemoveEnable()) {
        piece->setUnStableFlag(true);
        removeAfter(piece, delay);
    }
    breakJellyAfter(row, column, delay);
}

void GameLayerUseProp::useGlobalItem(const std::string& key, int row, int column) {
    if (key == "item1")
        useShovelItem(row, column);
    else if (key == "item2")
        useBombItem(row, column);
    else if (key == "item3")
        useRowItem(row, column);
    else if (key == "item4")
        useMagicBarItem(row, column);
}

// The board check comes before the effect, so a tap outside the board neither shows nor changes
// anything.
void GameLayerUseProp::useShovelItem(int row, int column) {
    if (!m_layer->isInBoard(row, column))
        return;
    m_layer->getEffect()->showShovelItemEffect(row, column);
    MosaroSprite* piece = m_layer->pieceAt(row, column);
    if (piece && piece->isPropRemoveEnable())
        removeAfter(piece, ITEM_REMOVE_DELAY);
    breakJellyAfter(row, column, ITEM_REMOVE_DELAY);
}

void GameLayerUseProp::useBombItem(int row, int column) {
    usePropBomb(row, column);
}

void GameLayerUseProp::useRowItem(int row, int /*column*/) {
    useAnchorRow(row);
}

// The nine cells share one delay, unlike the stepped row and column clears. Cells off the board
// are skipped: around (0, 0) four of the nine remain.
void GameLayerUseProp::usePropBomb(int row, int column) {
    if (!m_layer->isInBoard(row, column))
        return;
    m_layer->getEffect()->showBombExplodeEffect(row, column);
    for (int r = row - 1; r <= row + 1; ++r)
        for (int c = column - 1; c <= column + 1; ++c)
            if (m_layer->isInBoard(r, c))
                hitCell(r, c, ITEM_REMOVE_DELAY);
}

// A missing layout costs the picture alone, as the callers hit their cells regardless. The node
// becomes a child of the layer, hence the conversion of the board point.
void GameLayerUseProp::showClearLayout(const eng::Vec2& boardPoint, float rotation) {
    eng::Node* effect = GameUtil::loadCCBNode(CLEAR_LAYOUT);
    if (!effect)
        return;
    effect->setPosition(boardToLayer(boardPoint));
    if (rotation != 0)
        effect->setRotation(rotation);
    m_layer->addChild(effect, CLEAR_LAYOUT_Z);
    effect->runAction(
        eng::Sequence::create({eng::DelayTime::create(CLEAR_LAYOUT_TIME), eng::RemoveSelf::create()}));
}

void GameLayerUseProp::useAnchorRow(int row) {
    if (row < 0 || row >= m_layer->rows)
        return;
    AudioHelper::getInstance().playSoundEffect(sound::ROW);
    const int rows = m_layer->rows, columns = m_layer->columns;
    // Rows count from the top while y grows upwards. With 9 rows, row 0 has its centre at 9 * 128
    // - 64 = 1088 and row 8 at 128 - 64 = 64.
    showClearLayout(eng::Vec2((columns / 2) * CELL, (rows - row) * CELL - CELL / 2), 0);
    // The delay grows with the column, which makes the sweep: column 0 goes after 0 s, column 5
    // after 5 * 0.02 = 0.1 s.
    for (int i = 0; i < columns; ++i)
        hitCell(row, i, i * ROWCOL_STEP);
}

void GameLayerUseProp::useAnchorCol(int column) {
    if (column < 0 || column >= m_layer->columns)
        return;
    AudioHelper::getInstance().playSoundEffect(sound::ROW);
    const int rows = m_layer->rows;
    // The same layout as for a row, turned by 90 degrees to lie along the column.
    showClearLayout(eng::Vec2(column * CELL + CELL / 2, (rows / 2) * CELL), 90);
    for (int i = 0; i < rows; ++i)
        hitCell(i, column, i * ROWCOL_STEP);
}

// The type is read from whatever piece was tapped, but the batch takes plain fish alone, so a
// tapped piece with other flags is not part of it. An empty cell still shows the stick effect and
// then ends.
void GameLayerUseProp::useMagicBarItem(int row, int column) {
    if (!m_layer->isInBoard(row, column))
        return;
    m_layer->getEffect()->showMagicBarItemEffect(row, column);
    MosaroSprite* tapped = m_layer->pieceAt(row, column);
    if (!tapped)
        return;
    const std::string type = tapped->getType();
    // The pieces are gathered with references before the first effect starts, so the batch and its
    // numbering stay fixed while the effects are set up.
    std::vector<eng::RefPtr<MosaroSprite>> batch;
    for (const auto& piece : m_layer->pieces)
        if (isPlainFish(piece.get()) && piece->getType() == type)
            batch.push_back(piece);
    for (size_t k = 0; k < batch.size(); ++k)
        magicBarAndFishHookEffect(batch[k].get(), row, column, static_cast<int>(k));
}

// Three sequences run side by side and meet at 1.0 s: the star arrives (0.3 + 0.7), the trail
// starts to emit and the piece lights up. The piece then pulses for 0.25 + 0.25 s and is marked at
// 1.5 s; the trail node goes at 1.0 + 0.4 + 1.0 = 2.4 s. Changing one duration means changing the
// others.
void GameLayerUseProp::magicBarAndFishHookEffect(MosaroSprite* piece, int row, int column, int k) {
    if (!piece)
        return;
    piece->setUnStableFlag(true);
    const eng::Vec2 s = boardToLayer(m_layer->cellPosition(row, column));
    const eng::Vec2 p = boardToLayer(piece->getPosition());

    eng::Sprite* star = eng::Sprite::create(STAR_PICTURE);
    if (star) {
        star->setPosition(s);
        star->setScale(0.1f);
        m_layer->addChild(star, FLIGHT_Z);
    }

    eng::Node* trailNode = GameUtil::loadCCBNode(STAR_TRAIL_LAYOUT);
    // The cast gives null for a missing layout as well as for a root that is no particle system.
    // Past the assertion the trail is then left out, and the piece is still removed.
    auto* trail = dynamic_cast<eng::ParticleSystem*>(trailNode);
    ENG_ASSERT(trail != nullptr, "ERROR! -- pFishHookEnd == NULL");
    if (trail) {
        trail->setPosition(p);
        trail->setPositionType(eng::ParticleSystem::PositionType::Relative);
        m_layer->addChild(trail, FLIGHT_Z);
        // Stopped straight away so that nothing is emitted at the piece before the star gets
        // there; resetSystem starts it again after 1.0 s.
        trail->stopSystem();
        trail->runAction(eng::Sequence::create(
            {eng::DelayTime::create(1.0f), eng::CallFuncN::create([](eng::Node* n) {
                 static_cast<eng::ParticleSystem*>(n)->resetSystem();
             }),
             eng::DelayTime::create(0.4f),
             eng::CallFuncN::create([](eng::Node* n) { static_cast<eng::ParticleSystem*>(n)->stopSystem(); }),
             eng::DelayTime::create(1.0f), eng::RemoveSelf::create()}));
    }

    // Gives star k its own sector of 0.6 radians, so stars of one batch spread out: k = 0 gets 0
    // to 0.6, k = 5 gets 3.0 to 3.6. From k = 10 on the sectors pass the full circle and overlap
    // the first ones.
    const float angle = GameUtil::randomNumber(0.6f * k, 0.6f * k + 0.6f);
    const eng::Vec2 q = s + eng::Vec2(std::cos(angle), std::sin(angle)) * CELL;
    if (star) {
        eng::Vec2 control = (q + p) * 0.5f;
        // The middle of the flight is pushed sideways to its longer axis, which gives the arc.
        // From q = (200, 100) to p = (600, 200) the x distance is larger, so the control point
        // moves from (400, 150) to (400, 450).
        if (std::fabs(q.x - p.x) > std::fabs(q.y - p.y))
            control.y += 300;
        else
            control.x += 300;
        eng::BezierConfig curve;
        curve.controlPoint_1 = control;
        curve.controlPoint_2 = p;
        curve.endPosition = p;
        star->runAction(eng::Sequence::create(
            {eng::Spawn::create({eng::MoveTo::create(0.3f, q), eng::ScaleTo::create(0.3f, 1.0f)}),
             eng::BezierTo::create(0.7f, curve), eng::RemoveSelf::create()}));
    }

    GameLayer* layer = m_layer;
    piece->runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.0f),
         eng::CallFuncN::create([](eng::Node* n) { static_cast<MosaroSprite*>(n)->lightup(); }),
         eng::ScaleTo::create(0.25f, 1.2f), eng::ScaleTo::create(0.25f, 1.0f),
         eng::CallFuncN::create([layer](eng::Node* n) {
             auto* fish = static_cast<MosaroSprite*>(n);
             // Undoes lightup before the piece is handed over for removal.
             fish->normal();
             layer->markSpriteNeedRemove(fish);
         })}));
}

int GameLayerUseProp::countObstacleHooks(int missCounter) {
    // The first draw hits below 6 * missCounter - 1, and the limit rises by one per draw. A
    // counter of 3 gives the limits 17, 18, 19 and so on; from 17 uses on the first limit is at
    // least 101, above any draw from 0 to 100.
    int t = HOOK_COUNT * missCounter - 1;
    int hits = 0;
    bool hit = false;
    for (int j = 0; j < HOOK_COUNT; ++j) {
        const int r = GameUtil::randomNumber(0, 100);
        // After a hit the limit drops to 5 for the next draw, since t + j = (5 - j) + j, and
        // climbs by one again from there. A long row of misses thus favours the first obstacle,
        // not the following ones.
        if (hit)
            t = 5 - j;
        hit = r < t + j;
        if (hit)
            ++hits;
    }
    return hits;
}

// The counter is raised before the draw, so the odds start from 1. It goes back to 0 when at least
// one hook really gets an obstacle; with no obstacle on the board it keeps growing.
void GameLayerUseProp::useFishhook(int row, int column) {
    ++m_fishhookMissCount;
    const std::string base = m_layer->getBaseTypeCanComb();
    std::vector<MosaroSprite*> fish, obstacles;
    for (const auto& piece : m_layer->pieces) {
        MosaroSprite* p = piece.get();
        if (!p || !p->isPropRemoveEnable() || p->getIsNeedRemove())
            continue;
        if (isPlainFish(p)) {
            // Fish of the base type are left out of both lists, so no hook takes them.
            if (p->getType() != base)
                fish.push_back(p);
        } else {
            obstacles.push_back(p);
        }
    }
    // Hooks without an obstacle go back to the fish: 4 hits with 2 obstacles on the board give 2
    // obstacles and 4 fish.
    int hooks = std::min(countObstacleHooks(m_fishhookMissCount), static_cast<int>(obstacles.size()));
    std::vector<MosaroSprite*> hookedObstacles, hookedFish;
    if (hooks > 0) {
        m_fishhookMissCount = 0;
        if (!GameLayerUtil::getRandomSprites(obstacles, static_cast<size_t>(hooks), hookedObstacles)) {
            ENG_ASSERT(false, "getRandomSprites 1 -- error!");
            hookedObstacles.clear();
        }
    }
    if (!GameLayerUtil::getRandomSprites(fish, static_cast<size_t>(HOOK_COUNT - hooks), hookedFish)) {
        ENG_ASSERT(false, "getRandomSprites -- error!");
        hookedFish.clear();
    }
    // Both groups form one batch so that k runs on through them and no two of the six stars share
    // a sector.
    std::vector<eng::RefPtr<MosaroSprite>> batch(hookedFish.begin(), hookedFish.end());
    batch.insert(batch.end(), hookedObstacles.begin(), hookedObstacles.end());
    for (size_t k = 0; k < batch.size(); ++k)
        magicBarAndFishHookEffect(batch[k].get(), row, column, static_cast<int>(k));
}

void GameLayerUseProp::useMedicineBottle(int row, int column) {
    std::vector<MosaroSprite*> needed, others;
    GameLayerUtil* util = m_layer->getUtil();
    // Whether a plain fish's target is full depends on its type alone (and nothing changes
    // the counts here): asked once per type.
    std::vector<std::pair<int, bool>> fullOfType;
    // A type that is no target counts as full too, so its fish land among the others.
    auto isFull = [&](const MosaroSprite* p) {
        const int id = p->getTypeId();
        for (const auto& known : fullOfType)
            if (known.first == id)
                return known.second;
        fullOfType.emplace_back(id, util->isCollectFull(p));
        return fullOfType.back().second;
    };
    for (const auto& piece : m_layer->pieces) {
        MosaroSprite* p = piece.get();
        if (!isPlainFish(p) || p->getIsNeedRemove())
            continue;
        (isFull(p) ? others : needed).push_back(p);
    }
    std::vector<MosaroSprite*> chosen;
    // With fewer than four needed fish all of them are taken and the rest is drawn from the
    // others: 1 needed, 3 others. The size test also keeps the unsigned subtraction from wrapping.
    if (needed.size() < static_cast<size_t>(MEDICINE_PICKS)) {
        if (!GameLayerUtil::getRandomSprites(others, MEDICINE_PICKS - needed.size(), chosen)) {
            ENG_ASSERT(false, "getRandomSprites -- error!");
            chosen.clear();
        }
        chosen.insert(chosen.end(), needed.begin(), needed.end());
    } else if (!GameLayerUtil::getRandomSprites(needed, MEDICINE_PICKS, chosen)) {
        ENG_ASSERT(false, "getRandomSprites -- error!");
        chosen.clear();
    }

    const eng::Vec2 start = m_layer->cellPosition(row, column);
    GameLayer* layer = m_layer;
    for (MosaroSprite* piece : chosen) {
        // The flight time grows with the distance: a fish 3 columns and 4 rows away is 5 cells
        // off, so d = 5 * 0.07 = 0.35 s.
        const float d = distance(start, piece->getPosition()) / CELL * FLIGHT_PER_CELL;
        if (eng::Sprite* bottle = eng::Sprite::create(BOTTLE_PICTURE)) {
            bottle->setPosition(start);
            // A child of the board node, so cell and piece positions are used as they are, without
            // boardToLayer.
            m_layer->boardNode->addChild(bottle, FLIGHT_Z);
            bottle->runAction(
                eng::Sequence::create({eng::MoveTo::create(d, piece->getPosition()),
                                       eng::DelayTime::create(0.05f), eng::RemoveSelf::create()}));
        }
        piece->setUnStableFlag(true);
        piece->setValue(2);
        // Waits the same d as the bottle's flight, so the effect starts on arrival. With d = 0.35
        // the piece is marked at 1.85 s.
        piece->runAction(eng::Sequence::create(
            {eng::DelayTime::create(d), eng::CallFuncN::create([](eng::Node* n) {
                 static_cast<MosaroSprite*>(n)->showMedicineBottleEffect();
             }),
             eng::DelayTime::create(BOTTLE_REMOVE_DELAY), eng::CallFuncN::create([layer](eng::Node* n) {
                 layer->markSpriteNeedRemove(static_cast<MosaroSprite*>(n));
             })}));
    }
}

// Does nothing while there is no base type. With fewer than three candidates the draw fails and no
// fish is changed.
void GameLayerUseProp::useHat(int row, int column) {
    const std::string base = m_layer->getBaseTypeCanComb();
    if (base.empty())
        return;
    std::vector<MosaroSprite*> candidates;
    for (const auto& piece : m_layer->pieces)
        if (isPlainFish(piece.get()) && piece->getType() != base && !piece->getIsNeedRemove())
            candidates.push_back(piece.get());

    // The draw whose new fish would line up by themselves is drawn again, at most eleven
    // times in all; a probe fish of the colour stands in each picked cell in turn.
    std::vector<MosaroSprite*> picked;
    eng::RefPtr<MosaroSprite> probe;
    // Ends with the first draw that makes no line; if the eleventh still makes one, that draw is
    // used.
    for (int attempt = 0; attempt < HAT_ATTEMPTS; ++attempt) {
        if (!GameLayerUtil::getRandomSprites(candidates, HAT_PICKS, picked)) {
            ENG_ASSERT(false, "getRandomSprites -- error!");
            picked.clear();
            break;
        }
        if (!probe)
            probe = MosaroSprite::node({base, FLAG_BASIC}, 0, 0, 4, ROWCOL_NONE);
        bool lines = false;
        for (MosaroSprite* fish : picked) {
            const int index = m_layer->cellIndex(fish->getRow(), fish->getColumn());
            // The old fish is put back after the check and before the loop can be left, so the
            // matrix is unchanged once a draw has been tried. The probe needs the row and column
            // of the cell because checkSelfMatch walks from the piece's own coordinates.
            eng::RefPtr<MosaroSprite> keep = m_layer->pieces[index];
            probe->setRow(fish->getRow());
            probe->setColumn(fish->getColumn());
            m_layer->pieces[index] = probe;
            lines = m_layer->getUtil()->checkSelfMatch(probe.get());
            m_layer->pieces[index] = keep;
            if (lines)
                break;
        }
        if (!lines)
            break;
    }

    const eng::Vec2 start = m_layer->cellPosition(row, column);
    for (MosaroSprite* picture : picked) {
        // The matrix drops its reference when the replacement takes the cell. This one, copied
        // into the call-back, keeps the old fish alive until the hat has covered it.
        eng::RefPtr<MosaroSprite> fish(picture);
        const int r = fish->getRow(), c = fish->getColumn();
        const eng::Vec2 at = fish->getPosition();
        MosaroSprite* replacement = MosaroSprite::node({base, FLAG_BASIC}, r, c, 4, ROWCOL_NONE);
        replacement->setPosition(at);
        m_layer->pieces[m_layer->cellIndex(r, c)] = replacement;
        m_layer->boardNode->addChild(replacement, 1);
        // For the board the new fish is there from now on; it stays hidden and unstable until the
        // hat has landed, while the old picture is still seen.
        replacement->setVisible(false);
        replacement->setUnStableFlag(true);

        const float d = distance(start, at) / CELL * FLIGHT_PER_CELL;
        if (eng::Sprite* hat = eng::Sprite::create(HAT_PICTURE)) {
            hat->setPosition(start);
            m_layer->boardNode->addChild(hat, FLIGHT_Z);
            // The pictures change places at d + 0.2 + 0.3 + 0.2 = d + 0.7 s, the same moment at
            // which the replacement's own sequence clears its unstable flag. The two sums must
            // stay equal.
            hat->runAction(eng::Sequence::create(
                {eng::MoveTo::create(d, at), eng::DelayTime::create(0.2f),
                 eng::MoveTo::create(0.3f, at + eng::Vec2(20, -20)), eng::FadeOut::create(0.2f),
                 eng::CallFunc::create([fish]() { fish->removeFromParent(); }),
                 CallFuncInt::create(static_cast<eng::Node*>(replacement), &eng::Node::setVisible, 1),
                 eng::DelayTime::create(0.4f), eng::RemoveSelf::create()}));
        } else {
            // Without the hat picture there is no sequence to exchange the two fish, so it happens
            // here at once.
            fish->removeFromParent();
            replacement->setVisible(true);
        }
        replacement->runAction(
            eng::Sequence::create({eng::DelayTime::create(d + 0.7f),
                                   CallFuncInt::create(replacement, &MosaroSprite::setUnStableFlag, 0)}));
    }
}
