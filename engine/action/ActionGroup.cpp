#include "action/ActionGroup.h"

#include "base/Log.h"

namespace eng {

ActionGroup::~ActionGroup() {
    for (size_t i = 0; i < m_partCount && i < kInlineParts; ++i) m_inlineParts[i].reset();
    for (auto& part : m_moreParts) part.reset();
}

void ActionGroup::addParts(FiniteTimeAction* const* actions, size_t count, const char* nullPartMessage) {
    if (count > kInlineParts) m_moreParts.reserve(count - kInlineParts);
    size_t kept = m_partCount; // counted here, stored once
    for (size_t i = 0; i < count; ++i) {
        FiniteTimeAction* a = actions[i];
        ENG_ASSERT(a != nullptr, nullPartMessage);
        if (!a) continue;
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
        if (!copy) return false;
        copies.push_back(copy);
    }
    return true;
}

} // namespace eng
