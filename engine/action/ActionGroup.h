// The common part of the actions made of other actions (Sequence runs its parts one after
// the other, Spawn all at once): the parts, kept alive while the group lives, gathered from
// a list that may hold null parts, and copied part by part when the group is cloned.
#pragma once

#include "action/ActionInterval.h"

#include <vector>

namespace eng {

class ActionGroup : public ActionInterval {
public:
    size_t getPartCount() const { return m_partCount; }
    FiniteTimeAction* getPart(size_t index) const {
        return index < kInlineParts ? m_inlineParts[index] : m_moreParts[index - kInlineParts];
    }

protected:
    ActionGroup() = default;
    // Lets go of the parts in their order.
    ~ActionGroup() override;
    // Keeps the parts in the order given; a null part is skipped after the failed check
    // `nullPartMessage`.
    void addParts(FiniteTimeAction* const* actions, size_t count, const char* nullPartMessage);
    // Fresh copies of every part in order; false (and nothing to use) when a part cannot be
    // copied.
    bool cloneParts(std::vector<FiniteTimeAction*>& copies) const;

private:
    // Most groups are short: their first parts live in the group itself. Each part kept
    // holds one reference, taken in addParts and given back by the destructor (plain
    // pointers: groups are made and freed by the thousand).
    static constexpr size_t kInlineParts = 4;
    FiniteTimeAction* m_inlineParts[kInlineParts] = {};
    std::vector<FiniteTimeAction*> m_moreParts;
    size_t m_partCount = 0;
};

} // namespace eng
