/*
 * Moves the target to a fresh random spot on each update and restores it on stop. The start
 * position recorded in startWithTarget ties the two together, so it must run first.
 */
#include "gamelayer/ShakeAction.h"

#include "scene/Node.h"

#include <cstdlib>

ShakeAction* ShakeAction::actionWithDuration(float duration, float strengthX, float strengthY) {
    auto* action = new ShakeAction();
    action->initWithDuration(duration);
    action->m_strengthX = strengthX;
    action->m_strengthY = strengthY;
    action->autorelease();
    return action;
}

ShakeAction* ShakeAction::actionWithDuration(float duration, float strength) {
    return actionWithDuration(duration, strength, strength);
}

ShakeAction* ShakeAction::clone() const {
    return actionWithDuration(m_duration, m_strengthX, m_strengthY);
}

// The random factor runs from 0 up to 1: a draw of 2^30 gives 0.5, which for -10 to 10 yields 0.
float ShakeAction::fgRangeRand(float low, float high) {
    return low + static_cast<float>(lrand48() * (1.0 / 2147483648.0)) * (high - low);
}

void ShakeAction::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    if (target)
        m_startPosition = target->getPosition();
}

void ShakeAction::update(float /*t*/) {
    if (!m_target)
        return;
    const float x = fgRangeRand(-m_strengthX, m_strengthX);
    const float y = fgRangeRand(-m_strengthY, m_strengthY);
    // Offsets from the start, not from the current position, so the shaking cannot drift.
    m_target->setPosition(m_startPosition + eng::Vec2(x, y));
}

void ShakeAction::stop() {
    if (m_target)
        m_target->setPosition(m_startPosition);
    eng::ActionInterval::stop();
}
