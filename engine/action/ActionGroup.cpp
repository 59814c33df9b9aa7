#include "action/ActionGroup.h"

#include "base/Log.h"

namespace eng {

void ActionGroup::addParts(const std::vector<FiniteTimeAction*>& actions, const char* nullPartMessage) {
    for (FiniteTimeAction* a : actions) {
        ENG_ASSERT(a != nullptr, nullPartMessage);
        if (!a) continue;
        m_actions.emplace_back(a);
    }
}

bool ActionGroup::cloneParts(std::vector<FiniteTimeAction*>& copies) const {
    copies.clear();
    for (const auto& a : m_actions) {
        FiniteTimeAction* copy = a->clone();
        if (!copy) return false;
        copies.push_back(copy);
    }
    return true;
}

} // namespace eng
