// Runs actions together, all starting at once; it lasts as long as the longest. On a step
// the parts advance in the order given.
#pragma once

#include "action/ActionGroup.h"

#include <cstdint>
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
    // Which parts have finished: the first 64 in bits, any further ones in a list.
    bool isFinished(size_t i) const { return i < 64 ? ((m_finishedBits >> i) & 1u) != 0 : m_moreFinished[i - 64]; }
    void setFinished(size_t i) {
        if (i < 64)
            m_finishedBits |= uint64_t(1) << i;
        else
            m_moreFinished[i - 64] = true;
    }
    void clearFinished();
    uint64_t m_finishedBits = 0;
    std::vector<bool> m_moreFinished;
};

} // namespace eng
