#include "layout/KeyframeAction.h"

#include "scene/Node.h"

namespace eng {

KeyframeAction* KeyframeAction::create(const KeyframeTrack& track) {
    auto* a = new KeyframeAction();
    a->m_track = track;
    a->initWithDuration(track.getEndTime());
    a->autorelease();
    return a;
}

void KeyframeAction::applyTime(double time) {
    if (m_target)
        applyAnimatedProperty(m_target, m_track.property, m_track.valueAt(time));
}

} // namespace eng
