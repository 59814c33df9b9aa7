// Runs actions together, all starting at once; it lasts as long as the longest. On a step
// the parts advance in the order given.
#pragma once

#include "action/ActionGroup.h"

#include <initializer_list>
#include <vector>

namespace eng {

class Spawn : public ActionGroup {
public:
    // Null parts are skipped after a failed check.
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
        return create({first, second});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    double getTimeToNextEvent() const override;
    Spawn* clone() const override;

protected:
    Spawn() = default;
    void applyTime(double time) override;

private:
    static Spawn* createFromParts(FiniteTimeAction* const* actions, size_t count);
    std::vector<bool> m_finished;
};

} // namespace eng
