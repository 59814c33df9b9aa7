/*
 * Plays one inner action m_times in a row. Time since the start is split into finished rounds,
 * counted in m_count, and a local time within the current one. While m_count is below m_times, a
 * running repeat has its inner action started.
 */
#include "action/Repeat.h"

#include "action/ActionFactory.h"
#include "action/AdvancePart.h"
#include "base/Log.h"

#include <algorithm>

namespace eng {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    ENG_ASSERT(action != nullptr, "Repeat::create: action is null");
    if (!action) return nullptr;
    auto* r = new Repeat();
    r->m_inner = action;
    r->m_times = times;
    r->initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
    return autoreleased(r);
}

Repeat* Repeat::clone() const {
    FiniteTimeAction* copy = m_inner->clone();
    return copy ? create(copy, m_times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_count = 0;
    if (m_times > 0) m_inner->startWithTarget(target);
}

void Repeat::stop() {
    // Setting m_count to m_times afterwards keeps a second stop from reaching the inner action
    // again.
    if (m_count < m_times) m_inner->stop();
    m_count = m_times;
    ActionInterval::stop();
}

void Repeat::update(float t) { applyTime(static_cast<double>(t) * m_duration); }

void Repeat::applyTime(double time) {
    const bool final = time + TIME_EPSILON >= m_duration;
    const double round = m_inner->getDuration();
    while (m_target && m_count < m_times) {
        // With rounds of 2 s, three times, a step to 4.5 s at m_count 1 gives 2.5: that round is
        // finished, then the next is started and brought to 0.5.
        double local = time - round * m_count;
        if (!final && local + TIME_EPSILON < round) {
            advancePart(m_inner.get(), local);
            return;
        }
        advancePart(m_inner.get(), round);
        // The inner step may have stopped this repeat, which already stopped the inner action.
        if (!m_target) return;
        m_inner->stop();
        ++m_count;
        if (m_count < m_times) m_inner->startWithTarget(m_target);
    }
}

double Repeat::getTimeToNextEvent() const {
    if (m_count >= m_times) return std::max(0.0, m_duration - m_elapsed);
    return std::max(0.0, m_inner->getTimeToNextEvent());
}

} // namespace eng
