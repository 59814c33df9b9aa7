// The flight of a collected piece to its target on the HUD, as one action: the piece swells to
// 1.4 in 0.3 s and shrinks to 0.7 in the next 0.3 s, follows a Bézier curve to the target in
// its own flight time, leaves the board's matrix 0.1 s after the start, and is counted and
// removed when the longest of the three ends.
//
// It is the same as
//   Sequence{ Spawn{ Sequence{ScaleTo(0.3, 1.4), ScaleTo(0.3, 0.7)}, BezierTo(flight, curve),
//                    Sequence{DelayTime(0.1), CallFunc(leave)} },
//             CallFunc(arrive) }
// step for step: every part is started, brought to its time and ended in the same order and
// with the same arithmetic as those actions do it, and the time to its next event is the one
// they would give, so a time jump fires its call-backs in the same rounds and order among the
// other running actions. It saves making, stepping and dropping ten actions for each of the
// thousands of pieces an automatic play collects.
//
// Depends on the engine's interval action and Bézier configuration.
#pragma once

#include "action/ActionInterval.h"
#include "action/BezierBy.h"
#include "base/Types.h"

#include <cstddef>
#include <functional>

class CollectFlight : public eng::ActionInterval {
  public:
    // `leave` runs 0.1 s after the start, `arrive` at the end.
    static CollectFlight* create(float flightTime, const eng::BezierConfig& curve, std::function<void()> leave,
                                 std::function<void()> arrive);

    void startWithTarget(eng::Node* target) override;
    void stop() override;
    double getTimeToNextEvent() const override;

  protected:
    void applyTime(double time) override;

  private:
    CollectFlight() = default;

    // A part whose time runs on its own (the scales, the curve, the delay).
    struct Timed {
        float duration = 0;
        double elapsed = 0;
        // Brings it to `time` as an interval does; returns the fraction to show.
        float advanceTo(double time);
        double timeToNextEvent() const;
    };
    // A sequence of parts of these durations: which part runs, from when, and whether it started.
    struct Steps {
        float duration = 0;
        double elapsed = 0;
        size_t current = 0;
        double currentStart = 0;
        bool currentStarted = false;
        void start();
    };

    void startSpawn();
    void advanceSpawn(double time);
    void advanceScales(double time);
    void advanceCurve(double time);
    void advanceDelay(double time);
    void showScale(size_t part, float t);
    void showCurve(float t);
    void leave();
    void arrive();
    double spawnTimeToNextEvent() const;
    double scalesTimeToNextEvent() const;
    double delayTimeToNextEvent() const;

    std::function<void()> m_leave;
    std::function<void()> m_arrive;

    // The outer sequence: part 0 the spawn, part 1 the arrival.
    size_t m_part = 0;
    double m_partStart = 0;
    bool m_partStarted = false;
    bool m_arrived = false;  // the arrival call-back ran

    // The spawn and which of its three parts (scales, curve, delay) finished.
    float m_spawnDuration = 0;
    double m_spawnElapsed = 0;
    bool m_finished[3] = {false, false, false};

    // The two scales, one after the other.
    Steps m_scales;
    Timed m_scale[2];
    float m_scaleEnd[2] = {1.4f, 0.7f};
    float m_scaleStartX = 1, m_scaleStartY = 1, m_scaleDeltaX = 0, m_scaleDeltaY = 0;

    // The curve.
    Timed m_curve;
    eng::BezierConfig m_config;
    eng::BezierConfig m_relative;
    eng::Vec2 m_curveStart;

    // The delay, then the leave call-back (part 1 of its sequence).
    Steps m_delaySteps;
    Timed m_delay;
    bool m_left = false;  // the leave call-back ran
};
