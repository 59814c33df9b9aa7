/*
 * Loops an interval action by restarting it whenever its length is used up. The clock is the inner
 * action's own elapsed time: step adds the frame's time to it and spends the sum in rounds.
 */
#include "action/RepeatForever.h"

#include "action/ActionFactory.h"
#include "base/Log.h"

#include <algorithm>

namespace eng {

RepeatForever* RepeatForever::create(ActionInterval* action) {
    ENG_ASSERT(action != nullptr, "RepeatForever::create: action is null");
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    r->m_inner = action;
    return autoreleased(r);
}

RepeatForever* RepeatForever::clone() const {
    ActionInterval* copy = m_inner->clone();
    return copy ? create(copy) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    if (m_target) m_inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!m_target) return;
    const double round = m_inner->getDuration();
    // Without this branch a round of no length would use up no time and the loop below would not
    // end.
    if (round <= TIME_EPSILON) {
        m_inner->advanceTo(0);
        if (!m_target) return;
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        return;
    }
    double time = m_inner->getElapsedTime() + std::max(0.0f, dt);
    while (time + TIME_EPSILON >= round) {
        m_inner->advanceTo(round);
        // A null target means the inner action stopped this one, so it must not be restarted.
        if (!m_target) return;
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        // With a round of 0.5 s and 1.2 s to spend, two rounds finish and 0.2 s goes to the third.
        time = std::max(0.0, time - round);
    }
    m_inner->advanceTo(time);
}

} // namespace eng
