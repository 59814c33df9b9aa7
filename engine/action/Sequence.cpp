#include "action/Sequence.h"

#include "action/ActionFactory.h"

#include <algorithm>

namespace eng {

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return createFromParts(actions.begin(), actions.size());
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createFromParts(actions.data(), actions.size());
}

Sequence* Sequence::createFromParts(FiniteTimeAction* const* actions, size_t count) {
    auto* s = new Sequence();
    s->addParts(actions, count, "Sequence::create: a part is null");
    double total = 0;
    s->m_starts.reserve(s->m_actions.size());
    for (const auto& a : s->m_actions) {
        s->m_starts.push_back(total);
        total += a->getDuration();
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
    m_currentStarted = false;
}

void Sequence::stop() {
    if (m_currentStarted && m_current < m_actions.size()) m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionGroup::stop();
}

void Sequence::update(float t) { applyTime(static_cast<double>(t) * m_duration); }

void Sequence::applyTime(double time) {
    const bool final = time + TIME_EPSILON >= m_duration;
    while (m_target && m_current < m_actions.size()) {
        FiniteTimeAction* part = m_actions[m_current];
        if (!m_currentStarted) {
            part->startWithTarget(m_target);
            m_currentStarted = true;
        }
        double local = time - m_starts[m_current];
        double duration = part->getDuration();
        if (!final && local + TIME_EPSILON < duration) {
            part->advanceTo(local);
            return;
        }
        part->advanceTo(duration);
        if (!m_target) return; // the part stopped the whole sequence
        part->stop();
        ++m_current;
        m_currentStarted = false;
    }
}

double Sequence::getTimeToNextEvent() const {
    if (m_current >= m_actions.size()) return std::max(0.0, m_duration - m_elapsed);
    if (!m_currentStarted) return std::max(0.0, m_starts[m_current] - m_elapsed);
    return std::max(0.0, m_actions[m_current]->getTimeToNextEvent());
}

} // namespace eng
