#include "action/Sequence.h"

#include "action/ActionFactory.h"
#include "action/AdvancePart.h"

#include <algorithm>

namespace eng {

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return createFromParts(actions.begin(), actions.size());
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createFromParts(actions.data(), actions.size());
}

Sequence* Sequence::createFromParts(FiniteTimeAction* const* actions, size_t count) {
    auto* s = new Sequence;
    s->addParts(actions, count, "Sequence::create: a part is null");
    double total = 0; // the parts kept, in their order
    for (size_t i = 0; i < count; ++i) {
        if (actions[i]) total += actions[i]->getDuration();
    }
    s->initWithDuration(static_cast<float>(total));
    return autoreleased(s);
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    return cloneParts(copies) ? create(copies) : nullptr;
}

void Sequence::startWithTarget(Node* target) {
    ActionGroup::startWithTarget(target);
    m_current = 0;
    m_currentStart = 0;
    m_currentPart = nullptr;
}

void Sequence::stop() {
    if (m_currentPart) m_currentPart->stop();
    m_currentPart = nullptr;
    ActionGroup::stop();
}

void Sequence::update(float t) { applyTime(static_cast<double>(t) * m_duration); }

void Sequence::applyTime(double time) {
    const bool final = time + TIME_EPSILON >= m_duration;
    // Most steps stay inside the current part, which has started (so the sequence runs, on a
    // target, and the part is one of its parts): the first round of the walk below, written
    // out for that case.
    if (m_currentPart && !final) {
        FiniteTimeAction* part = m_currentPart;
        const double local = time - m_currentStart;
        if (local + TIME_EPSILON < part->getDuration()) {
            advancePart(part, local);
            return;
        }
    }
    while (m_target && m_current < getPartCount()) {
        FiniteTimeAction* part = getPart(m_current);
        if (!m_currentPart) {
            part->startWithTarget(m_target);
            m_currentPart = part;
        }
        double local = time - m_currentStart;
        double duration = part->getDuration();
        if (!final && local + TIME_EPSILON < duration) {
            advancePart(part, local);
            return;
        }
        advancePart(part, duration);
        if (!m_target) return; // the part stopped the whole sequence
        part->stop();
        ++m_current;
        m_currentStart += duration; // the same sum as the sequence's length
        m_currentPart = nullptr;
    }
}

double Sequence::getTimeToNextEvent() const {
    if (m_current >= getPartCount()) return std::max(0.0, m_duration - m_elapsed);
    if (!m_currentPart) return std::max(0.0, m_currentStart - m_elapsed);
    return std::max(0.0, m_currentPart->getTimeToNextEvent());
}

} // namespace eng
