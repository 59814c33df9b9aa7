#include "action/MoveAlong.h"

#include "action/ActionFactory.h"
#include "scene/Node.h"

#include <algorithm>

namespace eng {

MoveAlong* MoveAlong::create(const Leg* legs, size_t count, std::function<void()> arrived) {
    return autoreleased(make(legs, count, std::move(arrived)));
}

void MoveAlong::runOn(Node* target, const Leg* legs, size_t count, std::function<void()> arrived) {
    MoveAlong* a = make(legs, count, std::move(arrived));
    if (target) target->runAction(a);
    a->release();
}

MoveAlong* MoveAlong::make(const Leg* legs, size_t count, std::function<void()>&& arrived) {
    auto* a = new MoveAlong(std::move(arrived));
    if (count > kInlineLegs) a->m_moreLegs.reserve(count - kInlineLegs);
    double total = 0; // the length a sequence of the legs' moves and the call would have
    for (size_t i = 0; i < count; ++i) {
        const Leg leg{std::max(0.0f, legs[i].duration), legs[i].end}; // as a move's length
        if (i < kInlineLegs)
            a->m_inlineLegs[i] = leg;
        else
            a->m_moreLegs.push_back(leg);
        total += leg.duration;
    }
    a->m_legCount = count;
    a->initWithDuration(static_cast<float>(total));
    return a;
}

MoveAlong* MoveAlong::clone() const {
    std::vector<Leg> legs;
    legs.reserve(m_legCount);
    for (size_t i = 0; i < m_legCount; ++i) legs.push_back(getLeg(i));
    return create(legs, m_arrived);
}

void MoveAlong::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStart = 0;
    m_currentStarted = false;
}

void MoveAlong::stop() {
    m_currentStarted = false;
    ActionInterval::stop();
}

void MoveAlong::update(float t) { applyTime(static_cast<double>(t) * m_duration); }

inline void MoveAlong::advanceLeg(const Leg& leg, double time) {
    // The leg's move stepped as an interval action is, then MoveTo::update.
    m_legElapsed = elapsedAt(time, leg.duration);
    const float t = static_cast<float>(fractionAt(m_legElapsed, leg.duration));
    m_target->setPosition(t == 1.0f ? leg.end : m_legStart + m_legDelta * t);
}

// A sequence's walk through its parts (see Sequence::applyTime), with the legs' moves and the
// call written out.
void MoveAlong::applyTime(double time) {
    const bool final = time + TIME_EPSILON >= m_duration;
    while (m_target && m_current < m_legCount) {
        const Leg& leg = getLeg(m_current);
        if (!m_currentStarted) {
            // As MoveTo::startWithTarget: from wherever the target is now.
            m_legElapsed = 0;
            m_legStart = m_target->getPosition();
            m_legDelta = leg.end - m_legStart;
            m_currentStarted = true;
        }
        const double local = time - m_currentStart;
        const double duration = leg.duration;
        const bool inside = !final && local + TIME_EPSILON < duration;
        advanceLeg(leg, inside ? local : duration);
        if (inside || !m_target) return;
        ++m_current;
        m_currentStart += duration; // the same sum as the action's length
        m_currentStarted = false;
    }
    if (!m_target || m_current >= partCount()) return;
    // The call, an instant part of no length: it fires on its first step whatever the time,
    // and may stop this action (its target removed, say).
    if (!m_currentStarted) {
        m_called = false;
        m_currentStarted = true;
    }
    if (!m_called) {
        m_called = true;
        m_arrived();
    }
    if (!final && time - m_currentStart + TIME_EPSILON < 0.0) return;
    if (!m_target) return;
    ++m_current;
    m_currentStarted = false;
}

double MoveAlong::getTimeToNextEvent() const {
    if (m_current >= partCount()) {
        // Every part done: what is left is the end of the action's own (rounded) length.
        return std::max(0.0, m_duration - m_elapsed);
    }
    if (!m_currentStarted) return std::max(0.0, m_currentStart - m_elapsed);
    if (m_current == m_legCount) return 0; // the call, due now
    return std::max(0.0, std::max(0.0, static_cast<double>(getLeg(m_current).duration) - m_legElapsed));
}

} // namespace eng
