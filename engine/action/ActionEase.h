// Runs an inner action with its progress bent by an easing curve. The inner action is driven
// as one unit: its parts advance by the eased progress.
#pragma once

#include "action/ActionInterval.h"
#include "base/RefPtr.h"

namespace eng {

class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return m_inner.get(); }

protected:
    ActionEase() = default;
    bool initWithAction(ActionInterval* inner);
    // The eased progress for t in 0..1; must give 0 for 0 and 1 for 1.
    virtual float ease(float t) const = 0;

    RefPtr<ActionInterval> m_inner;
};

} // namespace eng
