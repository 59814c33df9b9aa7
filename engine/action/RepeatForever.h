// Runs an action over and over until it is stopped. It never completes, so the time-jump
// mode steps it with the frame's time only. An inner action without duration runs once per
// frame.
#pragma once

#include "action/Action.h"
#include "action/ActionInterval.h"
#include "base/RefPtr.h"

namespace eng {

class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;

    ActionInterval* getInnerAction() const { return m_inner.get(); }

protected:
    RepeatForever() = default;

private:
    RefPtr<ActionInterval> m_inner;
};

} // namespace eng
