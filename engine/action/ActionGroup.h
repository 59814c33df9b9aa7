// The common part of the actions made of other actions (Sequence runs its parts one after
// the other, Spawn all at once): the parts, kept alive while the group lives, gathered from
// a list that may hold null parts, and copied part by part when the group is cloned.
#pragma once

#include "action/ActionInterval.h"
#include "base/RefPtr.h"

#include <vector>

namespace eng {

class ActionGroup : public ActionInterval {
public:
    const std::vector<RefPtr<FiniteTimeAction>>& getActions() const { return m_actions; }

protected:
    ActionGroup() = default;
    // Keeps the parts in the order given; a null part is skipped after the failed check
    // `nullPartMessage`.
    void addParts(FiniteTimeAction* const* actions, size_t count, const char* nullPartMessage);
    // Fresh copies of every part in order; false (and nothing to use) when a part cannot be
    // copied.
    bool cloneParts(std::vector<FiniteTimeAction*>& copies) const;

    std::vector<RefPtr<FiniteTimeAction>> m_actions;
};

} // namespace eng
