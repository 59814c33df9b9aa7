#include "layout/SequenceEndAction.h"

namespace eng {

SequenceEndAction* SequenceEndAction::create(float duration, std::function<void()> onEnd) {
    auto* a = new SequenceEndAction;
    a->initWithDuration(duration);
    a->m_onEnd = std::move(onEnd);
    a->autorelease();
    return a;
}

void SequenceEndAction::update(float t) {
    if (t < 1.0f || m_fired)
        return;
    m_fired = true;
    // The function may stop this very action: call a copy.
    std::function<void()> fn = m_onEnd;
    if (fn)
        fn();
}

} // namespace eng
