/*
 * Shows short effects at board cells and plays their sounds. Most go through one helper, which
 * plays the sound, loads a layout, places it on the game layer and arranges for its removal, so
 * callers have nothing to clean up. The two collect effects instead fly along a curve handed in by
 * the caller. Under the director's time jump no effect nodes are built, but sounds and the target
 * display's bounce still happen.
 */
#include "gamelayer/GameLayerEffect.h"

#include "BoardNode.h"
#include "gamelayer/GameLayer.h"
#include "platform/AudioHelper.h"
#include "scene/TargetLayer.h"
#include "utils/GameUtil.h"

#include "action/Actions.h"
#include "base/Log.h"
#include "director/Director.h"
#include "scene/ParticleSystem.h"
#include "scene/Sprite.h"

namespace {
constexpr float BUBBLE_BREAK_TIME = 1.0f;
constexpr float BOMB_EXPLODE_TIME = 3.0f;
constexpr float CREATE_PROP_TIME = 3.0f;
constexpr float SHOVEL_TIME = 4.0f;
constexpr float MAGIC_BAR_TIME = 3.0f;
constexpr float ICE_COLLECT_LINGER = 3.0f;
constexpr float BUBBLE_COLLECT_LINGER = 0.5f;
constexpr float BUBBLE_HUD_DELAY = 0.6f;
// Not a duration: a negative time tells showLayoutEffect to let a particle system remove itself
// when it has finished.
constexpr float UNTIL_FINISHED = -1.0f;
} // namespace

bool GameLayerEffect::unseen() {
    // Under the time jump every action ends within the frame and no frame shows the effect:
    // it would be over before anybody saw it, so it is not built (its sound still plays).
    return eng::Director::getInstance()->isTimeJump();
}

// Effects are children of the layer, not of the board, so the cell's position goes through world
// coordinates. Without a board node it is returned unconverted.
eng::Vec2 GameLayerEffect::cellInLayer(int row, int column) const {
    const eng::Vec2 board = m_layer->cellPosition(row, column);
    if (!m_layer->boardNode)
        return board;
    return m_layer->convertToNodeSpace(m_layer->boardNode->convertToWorldSpace(board));
}

// Returns the effect's node, or null when nothing was built: under the time jump or when the
// layout does not load. Callers must allow for null.
eng::Node* GameLayerEffect::showLayoutEffect(const char* layout, const char* sound, int row, int column,
                                             float seconds) {
    // Played before the checks below, so the sound does not depend on whether a node can be shown.
    if (sound)
        AudioHelper::getInstance().playSoundEffect(sound);
    if (unseen())
        return nullptr;
    eng::Node* effect = GameUtil::loadCCBNode(layout);
    if (!effect)
        return nullptr;
    effect->setPosition(cellInLayer(row, column));
    m_layer->addChild(effect, EFFECT_Z);
    // A particle system returns here without a timer, since a fixed time could cut it short. Any
    // other node falls through to the timed removal with one second.
    if (seconds < 0) {
        auto* particles = dynamic_cast<eng::ParticleSystem*>(effect);
        if (particles) {
            particles->setAutoRemoveOnFinish(true);
            return effect;
        }
        // Not a particle layout: it still must not stay on the board.
        seconds = 1.0f;
    }
    effect->runAction(eng::Sequence::create({eng::DelayTime::create(seconds), eng::RemoveSelf::create()}));
    return effect;
}

// Has no effect at all: a call neither draws nor plays anything.
void GameLayerEffect::showDisappearEffect(int /*row*/, int /*column*/) {}

void GameLayerEffect::showIceBreakEffect(int row, int column) {
    showLayoutEffect(ICE_BREAK_LAYOUT, sound::ICE_DISAPPEAR, row, column, UNTIL_FINISHED);
}

void GameLayerEffect::showIce2BreakEffect(int row, int column) {
    showLayoutEffect(ICE2_BREAK_LAYOUT, sound::ICE_DISAPPEAR, row, column, UNTIL_FINISHED);
}

// Shares its sound with both ice effects; only the layout differs.
void GameLayerEffect::showJellyBreakEffect(int row, int column) {
    showLayoutEffect(JELLY_BREAK_LAYOUT, sound::ICE_DISAPPEAR, row, column, UNTIL_FINISHED);
}

void GameLayerEffect::showBubbleBreakEffect(int row, int column) {
    showLayoutEffect(BUBBLE_BREAK_LAYOUT, sound::NEST_BREAK, row, column, BUBBLE_BREAK_TIME);
}

void GameLayerEffect::showBombExplodeEffect(int row, int column) {
    showLayoutEffect(BOMB_EXPLODE_LAYOUT, sound::BOMB_EXPLODE, row, column, BOMB_EXPLODE_TIME);
}

void GameLayerEffect::showCreatePropEffect(int row, int column) {
    showLayoutEffect(CREATE_PROP_LAYOUT, sound::DAOJU, row, column, CREATE_PROP_TIME);
}

void GameLayerEffect::showShovelItemEffect(int row, int column) {
    showLayoutEffect(SHOVEL_LAYOUT, sound::SHOVEL, row, column, SHOVEL_TIME);
}

void GameLayerEffect::showMagicBarItemEffect(int row, int column) {
    showLayoutEffect(MAGIC_BAR_LAYOUT, sound::ITEM_CLASS, row, column, MAGIC_BAR_TIME);
}

// The curve may be null; the effect then goes straight to its closing steps at the starting cell.
void GameLayerEffect::showIceCollectEffect(int row, int column, eng::ActionInterval* curve) {
    // Holds the curve while the steps are put together; on an early return the reference is simply
    // given up.
    eng::RefPtr<eng::ActionInterval> flight(curve);
    if (unseen())
        return;
    eng::Node* effect = GameUtil::loadCCBNode(ICE_COLLECT_LAYOUT);
    if (!effect)
        return;
    auto* particles = dynamic_cast<eng::ParticleSystem*>(effect);
    if (particles)
        particles->setPositionType(eng::ParticleSystem::PositionType::Relative);
    effect->setPosition(cellInLayer(row, column));
    m_layer->addChild(effect, EFFECT_Z);
    std::vector<eng::FiniteTimeAction*> steps;
    if (flight)
        steps.push_back(flight.get());
    // At the end of the flight only the emission stops. Particles already in the air get the 3 s
    // that follow to die out before the node is removed.
    steps.push_back(eng::CallFuncN::create([](eng::Node* node) {
        if (auto* p = dynamic_cast<eng::ParticleSystem*>(node))
            p->stopSystem();
    }));
    steps.push_back(eng::DelayTime::create(ICE_COLLECT_LINGER));
    steps.push_back(eng::RemoveSelf::create());
    effect->runAction(eng::Sequence::create(steps));
}

// Without an effect node, or when the picture cannot be loaded, the method ends early and the
// bounce is left out too.
void GameLayerEffect::showBubbleCollectEffect(int row, int column, eng::ActionInterval* curve) {
    eng::RefPtr<eng::ActionInterval> flight(curve);
    eng::Node* parent = m_layer->effectNode.get();
    if (!parent)
        return;
    if (!unseen()) {
        eng::Sprite* bubble = eng::Sprite::create(BUBBLE_PICTURE);
        if (!bubble)
            return;
        // No conversion as in cellInLayer: the effect node lies exactly over the board, so board
        // coordinates hold there.
        bubble->setPosition(m_layer->cellPosition(row, column));
        parent->addChild(bubble, BUBBLE_COLLECT_Z);
        std::vector<eng::FiniteTimeAction*> steps;
        if (flight)
            steps.push_back(flight.get());
        steps.push_back(eng::DelayTime::create(BUBBLE_COLLECT_LINGER));
        steps.push_back(eng::RemoveSelf::create());
        bubble->runAction(eng::Sequence::create(steps));
    }
    // The HUD's bounce when the bubble is about to arrive; the layer holds its HUD for as
    // long as the call-back can run.
    GameLayer* layer = m_layer;
    // Runs on the layer and not on the bubble, so the bounce comes even when no bubble was built.
    // Its 0.6 s count from this call, whatever the length of the curve.
    m_layer->runAction(
        eng::Sequence::create({eng::DelayTime::create(BUBBLE_HUD_DELAY), eng::CallFunc::create([layer]() {
                                   // Tested when the call-back runs, not when it is scheduled,
                                   // because the target display may be absent by then.
                                   if (layer->targetLayer)
                                       layer->targetLayer->playBubbleCollectEffect();
                               })}));
}
