// Runs for the length of an animation sequence and then calls its function once; the
// animation manager uses it to learn that a sequence has completed. Being an interval
// action, it completes in time-jump mode too, in the order real time would have it.
#pragma once

#include "action/ActionInterval.h"

#include <functional>

namespace eng {

class SequenceEndAction : public ActionInterval {
  public:
    static SequenceEndAction* create(float duration, std::function<void()> onEnd);

    SequenceEndAction* clone() const override { return create(m_duration, m_onEnd); }

  protected:
    SequenceEndAction() = default;
    void update(float t) override;

  private:
    std::function<void()> m_onEnd;
    bool m_fired = false;
};

} // namespace eng
