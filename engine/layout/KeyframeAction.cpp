/*
 * Plays a shared keyframe track by writing its value at each given time to the target node.
 */
#include "layout/KeyframeAction.h"

#include "scene/Node.h"

namespace eng {

KeyframeAction* KeyframeAction::create(const KeyframeTrack& track) {
    return create(std::make_shared<const KeyframeTrack>(track));
}

KeyframeAction* KeyframeAction::create(std::shared_ptr<const KeyframeTrack> track) {
    // A null track becomes an empty one lasting 0 seconds, so m_track can be dereferenced
    // unchecked.
    if (!track)
        track = std::make_shared<const KeyframeTrack>();
    auto* a = new KeyframeAction;
    a->m_track = std::move(track);
    // Keyframes at 0.5 and 2 give 2 seconds, whatever the sequence's duration.
    a->initWithDuration(a->m_track->getEndTime());
    a->autorelease();
    return a;
}

void KeyframeAction::applyTime(double time) {
    if (m_target)
        applyAnimatedProperty(m_target, m_track->property, m_track->valueAt(time));
}

} // namespace eng
