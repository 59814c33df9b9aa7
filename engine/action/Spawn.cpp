/*
 * Feeds one elapsed time to several parts and stops each part once its own duration is reached.
 * update() turns the fraction into seconds for applyTime(), which skips the parts already marked
 * as finished. startWithTarget() clears those marks, and stop() uses them to stop just the parts
 * still open.
 */
#include "action/Spawn.h"

#include "action/ActionFactory.h"
#include "action/AdvancePart.h"

#include <algorithm>
#include <limits>

namespace eng {

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return createFromParts(actions.begin(), actions.size());
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return createFromParts(actions.data(), actions.size());
}

Spawn* Spawn::createFromParts(FiniteTimeAction* const* actions, size_t count) {
    auto* s = new Spawn;
    s->addParts(actions, count, "Spawn::create: a part is null");
    float longest = 0;
    for (size_t i = 0; i < s->getPartCount(); ++i) longest = std::max(longest, s->getPart(i)->getDuration());
    // Sizes the list for parts past the first 64, so isFinished() has valid entries even before
    // the start.
    s->clearFinished();
    s->initWithDuration(longest);
    return autoreleased(s);
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    return cloneParts(copies) ? create(copies) : nullptr;
}

void Spawn::clearFinished() {
    m_finishedBits = 0;
    if (getPartCount() > 64) m_moreFinished.assign(getPartCount() - 64, false);
}

void Spawn::startWithTarget(Node* target) {
    ActionGroup::startWithTarget(target);
    clearFinished();
    for (size_t i = 0; i < getPartCount(); ++i) getPart(i)->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < getPartCount(); ++i) {
        if (!isFinished(i)) {
            // Marked before the call, so a nested stop() doesn't stop this part again.
            setFinished(i);
            getPart(i)->stop();
        }
    }
    ActionGroup::stop();
}

void Spawn::update(float t) { applyTime(static_cast<double>(t) * m_duration); }

void Spawn::applyTime(double time) {
    const bool final = time + TIME_EPSILON >= m_duration;
    for (size_t i = 0; i < getPartCount() && m_target; ++i) {
        if (isFinished(i)) continue;
        FiniteTimeAction* part = getPart(i);
        double duration = part->getDuration();
        if (!final && time + TIME_EPSILON < duration) {
            advancePart(part, time);
            continue;
        }
        // The part gets its own length, not the overshoot: with parts of 1 s and 3 s at time 1.2,
        // the first gets 1 and ends, the second gets 1.2.
        advancePart(part, duration);
        // By then stop() has marked and stopped the open parts, this one included.
        if (!m_target) return; // the part stopped the whole spawn
        setFinished(i);
        part->stop();
    }
}

double Spawn::getTimeToNextEvent() const {
    double next = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < getPartCount(); ++i) {
        if (!isFinished(i)) next = std::min(next, getPart(i)->getTimeToNextEvent());
    }
    // With no part left open, what remains is the spawn's own time.
    if (next == std::numeric_limits<double>::infinity()) next = m_duration - m_elapsed;
    return std::max(0.0, next);
}

} // namespace eng
