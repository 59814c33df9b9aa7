// Told by an animation manager when one of its sequences has played to its end.
#pragma once

namespace eng {

class AnimationManagerDelegate {
  public:
    virtual ~AnimationManagerDelegate() = default;
    virtual void completedAnimationSequenceNamed(const char* name) = 0;
};

} // namespace eng
