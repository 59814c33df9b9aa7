#include "action/ActionInterval.h"

#include <algorithm>

namespace eng {

bool ActionInterval::initWithDuration(float duration) {
    m_duration = std::max(0.0f, duration);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0;
}

void ActionInterval::step(float dt) { advanceTo(m_elapsed + std::max(0.0f, dt)); }

bool ActionInterval::isDone() const { return m_elapsed + TIME_EPSILON >= m_duration; }

double ActionInterval::elapsedAt(double time, float duration) {
    if (time + TIME_EPSILON >= duration) return duration;
    return std::min(std::max(time, 0.0), static_cast<double>(duration));
}

double ActionInterval::fractionAt(double time, float duration) {
    if (duration <= 0 || time + TIME_EPSILON >= duration) return 1.0;
    return std::max(0.0, time / duration);
}

void ActionInterval::advanceTo(double time) {
    m_elapsed = elapsedAt(time, m_duration);
    applyTime(m_elapsed);
}

void ActionInterval::applyTime(double time) { update(static_cast<float>(fractionAt(time))); }

double ActionInterval::getTimeToNextEvent() const { return std::max(0.0, m_duration - m_elapsed); }

} // namespace eng
