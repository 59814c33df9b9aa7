// The action that plays one keyframe track on its node: an interval action as long as the
// track, so the action manager (and its time-jump mode) drives it like any other.
#pragma once

#include "action/ActionInterval.h"
#include "layout/Keyframe.h"

#include <memory>

namespace eng {

class KeyframeAction : public ActionInterval {
  public:
    static KeyframeAction* create(const KeyframeTrack& track);
    // Plays a track that stays unchanged while the action lives (a layout file's track, shared
    // by every node built from the file), without copying it.
    static KeyframeAction* create(std::shared_ptr<const KeyframeTrack> track);

    const KeyframeTrack& getTrack() const { return *m_track; }
    KeyframeAction* clone() const override { return create(m_track); }

  protected:
    KeyframeAction() = default;
    void applyTime(double time) override;

  private:
    std::shared_ptr<const KeyframeTrack> m_track;
};

} // namespace eng
