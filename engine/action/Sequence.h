// Runs actions one after the other. Time that overshoots the end of one part flows into the
// next within the same step, so instant parts (call-backs) fire on the very step on which the
// part before them ends, in order. If a part stops the sequence (its call-back removes the
// target with cleanup, say), nothing after it runs.
#pragma once

#include "action/ActionGroup.h"

#include <initializer_list>
#include <vector>

namespace eng {

class Sequence : public ActionGroup {
public:
    // Null parts are skipped after a failed check.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
        return create({first, second});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    double getTimeToNextEvent() const override;
    Sequence* clone() const override;

protected:
    Sequence() = default;
    void applyTime(double time) override;

private:
    static Sequence* createFromParts(FiniteTimeAction* const* actions, size_t count);
    size_t m_current = 0;
    double m_currentStart = 0; // the current part's start: the lengths of the parts before it
    // The current part once it has started (one of the parts, which the group keeps alive),
    // null before.
    FiniteTimeAction* m_currentPart = nullptr;
};

} // namespace eng
