#include "action/ActionGroup.h"

#include "base/Log.h"

namespace eng {

void ActionGroup::addParts(FiniteTimeAction* const* actions, size_t count, const char* nullPartMessage) {
    m_actions.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        FiniteTimeAction* a = actions[i];
        ENG_ASSERT(a != nullptr, nullPartMessage);
        if (!a) continue;
        m_actions.emplace_back(a);
    }
}

bool ActionGroup::cloneParts(std::vector<FiniteTimeAction*>& copies) const {
    copies.clear();
    copies.reserve(m_actions.size());
    for (const auto& a : m_actions) {
        FiniteTimeAction* copy = a->clone();
        if (!copy) return false;
        copies.push_back(copy);
    }
    return true;
}

} // namespace eng
