// An interval action that shakes a node around the position it had when the action started:
// every step puts it at the start position plus a random offset within the strengths, and
// stopping (at the end or when removed early) puts it back exactly where it started.
#pragma once

#include "action/ActionInterval.h"
#include "base/Types.h"

class ShakeAction : public eng::ActionInterval {
  public:
    // Offsets drawn from [-strengthX, strengthX) and [-strengthY, strengthY).
    static ShakeAction* actionWithDuration(float duration, float strengthX, float strengthY);
    // The same strength on both axes.
    static ShakeAction* actionWithDuration(float duration, float strength);

    void startWithTarget(eng::Node* target) override;
    void update(float t) override;
    void stop() override;
    ShakeAction* clone() const override;

    // low + lrand48() * 2^-31 * (high - low).
    static float fgRangeRand(float low, float high);

  private:
    ShakeAction() = default;

    float m_strengthX = 0;
    float m_strengthY = 0;
    eng::Vec2 m_startPosition;
};
