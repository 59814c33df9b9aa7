// Moves the target along a path, leg by leg, and then calls a function: one action doing what
// a sequence of one MoveTo per leg and a CallFunc does, step for step (the same positions,
// the same events at the same times, the first leg starting on the first step), without the
// sequence, its parts and the call-back's own action.
#pragma once

#include "action/ActionInterval.h"
#include "base/Types.h"

#include <functional>
#include <utility>
#include <vector>

namespace eng {

class MoveAlong : public ActionInterval {
public:
    struct Leg {
        float duration;
        Vec2 end;
    };
    // `arrived` (may be empty: then there is no call) is called when the last leg ends.
    static MoveAlong* create(const Leg* legs, size_t count, std::function<void()> arrived);
    static MoveAlong* create(const std::vector<Leg>& legs, std::function<void()> arrived) {
        return create(legs.data(), legs.size(), std::move(arrived));
    }
    // Makes the same action and runs it on `target` at once. The target's action manager
    // holds the only reference, so the action is freed when it ends, without passing through
    // the autorelease pool (for actions made by the thousand, one per falling piece).
    static void runOn(Node* target, const Leg* legs, size_t count, std::function<void()> arrived);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    double getTimeToNextEvent() const override;
    MoveAlong* clone() const override;

    size_t getLegCount() const { return m_legCount; }
    const Leg& getLeg(size_t index) const {
        return index < kInlineLegs ? m_inlineLegs[index] : m_moreLegs[index - kInlineLegs];
    }

protected:
    MoveAlong() = default;
    explicit MoveAlong(std::function<void()>&& arrived) : m_arrived(std::move(arrived)) {}
    // A new action of the legs, owned by the caller (one reference, not autoreleased).
    static MoveAlong* make(const Leg* legs, size_t count, std::function<void()>&& arrived);
    void applyTime(double time) override;

private:
    // The legs, then the call if there is one.
    size_t partCount() const { return m_legCount + (m_arrived ? 1 : 0); }
    // The current leg brought to `time` seconds after its start, as a MoveTo would be.
    void advanceLeg(const Leg& leg, double time);

    // Most paths are short: their first legs live in the action itself.
    static constexpr size_t kInlineLegs = 4;
    Leg m_inlineLegs[kInlineLegs] = {};
    std::vector<Leg> m_moreLegs;
    size_t m_legCount = 0;
    std::function<void()> m_arrived;

    // Where the path is: the current part (a leg, then the call at m_legCount), its start
    // (the lengths of the legs before it), and the current part's own state.
    size_t m_current = 0;
    double m_currentStart = 0;
    bool m_currentStarted = false;
    bool m_called = false;
    double m_legElapsed = 0;
    Vec2 m_legStart;
    Vec2 m_legDelta;
};

} // namespace eng
