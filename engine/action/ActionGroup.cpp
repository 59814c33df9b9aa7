/*
 * Keeps one reference to each part of a group, from addParts until the destructor, with the first
 * four parts in the group and the rest in a vector.
 */
#include "action/ActionGroup.h"

#include "base/Log.h"

namespace eng {

ActionGroup::~ActionGroup() {
    const size_t inlineCount = m_partCount < kInlineParts ? m_partCount : kInlineParts;
    for (size_t i = 0; i < inlineCount; ++i) m_inlineParts[i]->release();
    for (FiniteTimeAction* part : m_moreParts) part->release();
}

void ActionGroup::addParts(FiniteTimeAction* const* actions, size_t count, const char* nullPartMessage) {
    if (count > kInlineParts) m_moreParts.reserve(count - kInlineParts);
    // A null part does not advance this count, so indices stay without gaps: six actions with one
    // null fill four inline slots and one vector entry.
    size_t kept = m_partCount; // counted here, stored once
    for (size_t i = 0; i < count; ++i) {
        FiniteTimeAction* a = actions[i];
        ENG_ASSERT(a != nullptr, nullPartMessage);
        if (!a) continue;
        a->retain();
        if (kept < kInlineParts)
            m_inlineParts[kept] = a;
        else
            m_moreParts.emplace_back(a);
        ++kept;
    }
    m_partCount = kept;
}

bool ActionGroup::cloneParts(std::vector<FiniteTimeAction*>& copies) const {
    copies.clear();
    copies.reserve(m_partCount);
    for (size_t i = 0; i < m_partCount; ++i) {
        FiniteTimeAction* copy = getPart(i)->clone();
        // Copies already made stay in the list, so the caller must ignore it.
        if (!copy) return false;
        copies.push_back(copy);
    }
    return true;
}

} // namespace eng
