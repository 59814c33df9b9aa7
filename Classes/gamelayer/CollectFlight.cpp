/*
 * Runs one timed flight of a node as a single interval action: it scales in two stages, moves
 * along a cubic curve, and calls one function shortly after the start and another at the end.
 * Three nested levels share the work: an outer sequence of spawn then arrival, the spawn's three
 * parallel parts, and the stages inside the scale and delay parts. Times passed down are positions
 * measured from the start of the level they enter, not frame deltas, so one large step can cross
 * several boundaries and still run each in order. Either call-back may stop the flight, so the
 * loops test m_target again after each stage.
 */
#include "gamelayer/CollectFlight.h"

#include "action/ActionFactory.h"
#include "scene/Node.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {
// The two scale stages add up to 0.6, which is therefore the shortest a whole flight can last,
// however small the flightTime given to create.
constexpr float SWELL_TIME = 0.3f;
constexpr float SHRINK_TIME = 0.3f;
constexpr float LEAVE_DELAY = 0.1f;

// A cubic Bézier coordinate, as the engine's curve actions work it out.
float bezier(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    // The four weights sum to 1. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, so the values 0, 0,
    // 100, 100 give 37.5 + 12.5 = 50.
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
} // namespace

CollectFlight* CollectFlight::create(float flightTime, const eng::BezierConfig& curve, std::function<void()> leave,
                                     std::function<void()> arrive) {
    auto* flight = new CollectFlight();
    flight->m_leave = std::move(leave);
    flight->m_arrive = std::move(arrive);
    flight->m_config = curve;
    flight->m_scale[0].duration = SWELL_TIME;
    flight->m_scale[1].duration = SHRINK_TIME;
    // Each length worked out as the groups work out theirs: a sequence sums its parts in
    // double precision, a spawn takes the longest.
    flight->m_scales.duration =
        std::max(0.0f, static_cast<float>(static_cast<double>(SWELL_TIME) + static_cast<double>(SHRINK_TIME)));
    flight->m_curve.duration = std::max(0.0f, flightTime);
    flight->m_delay.duration = LEAVE_DELAY;
    // The leave call-back is a stage of zero length, hence the added 0.0; the arrival is counted
    // the same way in the total below.
    flight->m_delaySteps.duration = std::max(0.0f, static_cast<float>(static_cast<double>(LEAVE_DELAY) + 0.0));
    // The longest part decides when the arrival comes: with flightTime 0.5 the curve ends first
    // and arrival waits for the scaling at 0.6; with flightTime 1.0 it waits for the curve.
    float longest = 0;
    longest = std::max(longest, flight->m_scales.duration);
    longest = std::max(longest, flight->m_curve.duration);
    longest = std::max(longest, flight->m_delaySteps.duration);
    flight->m_spawnDuration = std::max(0.0f, longest);
    flight->initWithDuration(static_cast<float>(static_cast<double>(flight->m_spawnDuration) + 0.0));
    return eng::autoreleased(flight);
}

// Stores the clamped position as well as returning the fraction, because timeToNextEvent works
// from the stored value.
float CollectFlight::Timed::advanceTo(double time) {
    elapsed = elapsedAt(time, duration);
    return static_cast<float>(fractionAt(elapsed, duration));
}

double CollectFlight::Timed::timeToNextEvent() const { return std::max(0.0, duration - elapsed); }

void CollectFlight::Steps::start() {
    elapsed = 0;
    current = 0;
    currentStart = 0;
    currentStarted = false;
}

// Only the outer sequence is rewound here. The parts are reset by startSpawn on the first
// applyTime, so the node's position is read then and not at this point.
void CollectFlight::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    m_part = 0;
    m_partStart = 0;
    m_partStarted = false;
    m_arrived = false;
}

void CollectFlight::stop() {
    m_partStarted = false;
    eng::ActionInterval::stop();
}

void CollectFlight::applyTime(double time) {
    // The outer sequence: the spawn, then the arrival.
    const bool final = time + TIME_EPSILON >= m_duration;
    while (m_target && m_part < 2) {
        if (!m_partStarted) {
            if (m_part == 0)
                startSpawn();
            else
                m_arrived = false;
            m_partStarted = true;
        }
        const double local = time - m_partStart;
        // The arrival has zero length, so it runs in the same call that completes the spawn.
        const double duration = m_part == 0 ? static_cast<double>(m_spawnDuration) : 0.0;
        const bool reached = final || local + TIME_EPSILON >= duration;
        if (m_part == 0)
            advanceSpawn(reached ? duration : local);
        else
            arrive();
        if (!reached) return;
        if (!m_target) return; // a call-back stopped the flight
        if (m_part == 0) std::fill(std::begin(m_finished), std::end(m_finished), true);
        ++m_part;
        m_partStart += duration;
        m_partStarted = false;
    }
}

void CollectFlight::startSpawn() {
    m_spawnElapsed = 0;
    std::fill(std::begin(m_finished), std::end(m_finished), false);
    m_scales.start();
    m_curve.elapsed = 0;
    // The configured points are in the same space as the node's position. They are made relative
    // to wherever the node is now, while m_config stays untouched so that a restart from another
    // place works out fresh offsets.
    m_curveStart = m_target->getPosition();
    m_relative.controlPoint_1 = m_config.controlPoint_1 - m_curveStart;
    m_relative.controlPoint_2 = m_config.controlPoint_2 - m_curveStart;
    m_relative.endPosition = m_config.endPosition - m_curveStart;
    m_delaySteps.start();
}

void CollectFlight::advanceSpawn(double to) {
    m_spawnElapsed = elapsedAt(to, m_spawnDuration);
    const double time = m_spawnElapsed;
    const bool final = time + TIME_EPSILON >= m_spawnDuration;
    // The order is fixed: scale, curve, then delay, so the leave call-back sees the node already
    // scaled and moved for this step.
    for (size_t i = 0; i < 3 && m_target; ++i) {
        if (m_finished[i]) continue;
        const float partDuration = i == 0 ? m_scales.duration : i == 1 ? m_curve.duration : m_delaySteps.duration;
        const double duration = partDuration;
        const bool reached = final || time + TIME_EPSILON >= duration;
        // A part that ends inside this step is advanced to exactly its own length, never past it.
        const double at = reached ? duration : time;
        if (i == 0)
            advanceScales(at);
        else if (i == 1)
            advanceCurve(at);
        else
            advanceDelay(at);
        if (!reached) continue;
        if (!m_target) return;
        m_finished[i] = true;
    }
}

void CollectFlight::advanceScales(double to) {
    m_scales.elapsed = elapsedAt(to, m_scales.duration);
    const double time = m_scales.elapsed;
    const bool final = time + TIME_EPSILON >= m_scales.duration;
    while (m_target && m_scales.current < 2) {
        const size_t k = m_scales.current;
        if (!m_scales.currentStarted) {
            m_scale[k].elapsed = 0;
            // Each stage starts from the scale the node has at that moment, so the second picks up
            // where the first ended. A single step to 0.45 completes stage 0 at 0.3, then shows
            // stage 1 at 0.15 of 0.3, half way.
            m_scaleStartX = m_target->getScaleX();
            m_scaleStartY = m_target->getScaleY();
            m_scaleDeltaX = m_scaleEnd[k] - m_scaleStartX;
            m_scaleDeltaY = m_scaleEnd[k] - m_scaleStartY;
            m_scales.currentStarted = true;
        }
        const double local = time - m_scales.currentStart;
        const double duration = m_scale[k].duration;
        if (!final && local + TIME_EPSILON < duration) {
            showScale(k, m_scale[k].advanceTo(local));
            return;
        }
        showScale(k, m_scale[k].advanceTo(duration));
        if (!m_target) return;
        ++m_scales.current;
        m_scales.currentStart += duration;
        m_scales.currentStarted = false;
    }
}

void CollectFlight::showScale(size_t part, float t) {
    if (!m_target) return;
    // The end value is set directly, since start plus delta can miss it by a rounding error.
    if (t == 1.0f) {
        m_target->setScaleX(m_scaleEnd[part]);
        m_target->setScaleY(m_scaleEnd[part]);
    } else {
        m_target->setScaleX(m_scaleStartX + m_scaleDeltaX * t);
        m_target->setScaleY(m_scaleStartY + m_scaleDeltaY * t);
    }
}

void CollectFlight::advanceCurve(double to) { showCurve(m_curve.advanceTo(to)); }

void CollectFlight::showCurve(float t) {
    if (!m_target) return;
    if (t == 1.0f) {
        m_target->setPosition(m_config.endPosition);
        return;
    }
    // The curve is evaluated from 0 in offsets, and the start position is added back afterwards.
    const eng::Vec2 point(bezier(0, m_relative.controlPoint_1.x, m_relative.controlPoint_2.x, m_relative.endPosition.x, t),
                          bezier(0, m_relative.controlPoint_1.y, m_relative.controlPoint_2.y, m_relative.endPosition.y, t));
    m_target->setPosition(m_curveStart + point);
}

void CollectFlight::advanceDelay(double to) {
    // The delay's sequence: the delay, then the leave call-back.
    m_delaySteps.elapsed = elapsedAt(to, m_delaySteps.duration);
    const double time = m_delaySteps.elapsed;
    const bool final = time + TIME_EPSILON >= m_delaySteps.duration;
    while (m_target && m_delaySteps.current < 2) {
        const size_t k = m_delaySteps.current;
        if (!m_delaySteps.currentStarted) {
            if (k == 0)
                m_delay.elapsed = 0;
            else
                m_left = false;
            m_delaySteps.currentStarted = true;
        }
        const double local = time - m_delaySteps.currentStart;
        const double duration = k == 0 ? static_cast<double>(m_delay.duration) : 0.0;
        const bool reached = final || local + TIME_EPSILON >= duration;
        if (k == 0)
            m_delay.advanceTo(reached ? duration : local);
        else
            leave();
        if (!reached) return;
        if (!m_target) return;
        ++m_delaySteps.current;
        m_delaySteps.currentStart += duration;
        m_delaySteps.currentStarted = false;
    }
}

void CollectFlight::leave() {
    if (m_left) return;
    m_left = true;
    if (m_leave) m_leave();
}

void CollectFlight::arrive() {
    if (m_arrived) return;
    // Set before the call, so a call-back that leads back here does not fire a second time.
    m_arrived = true;
    if (m_arrive) m_arrive();
}

// Time left until the next stage boundary or call-back; 0 means something is due at the current
// position, such as a part that has not started yet.
double CollectFlight::getTimeToNextEvent() const {
    if (m_part >= 2) return std::max(0.0, m_duration - m_elapsed);
    if (!m_partStarted) return std::max(0.0, m_partStart - m_elapsed);
    return m_part == 0 ? spawnTimeToNextEvent() : 0.0;
}

double CollectFlight::spawnTimeToNextEvent() const {
    // The nearest event among unfinished parts wins. Just after the spawn starts with flightTime
    // 1.0, the candidates are 0.3, 1.0 and 0.1, giving 0.1. Infinity surviving means all three are
    // done, and the spawn's own remainder is used.
    double next = std::numeric_limits<double>::infinity();
    if (!m_finished[0]) next = std::min(next, scalesTimeToNextEvent());
    if (!m_finished[1]) next = std::min(next, m_curve.timeToNextEvent());
    if (!m_finished[2]) next = std::min(next, delayTimeToNextEvent());
    if (next == std::numeric_limits<double>::infinity()) next = m_spawnDuration - m_spawnElapsed;
    return std::max(0.0, next);
}

double CollectFlight::scalesTimeToNextEvent() const {
    if (m_scales.current >= 2) return std::max(0.0, m_scales.duration - m_scales.elapsed);
    if (!m_scales.currentStarted) return std::max(0.0, m_scales.currentStart - m_scales.elapsed);
    // Measures to the end of the current stage, not of the whole scaling, so the change from one
    // stage to the next counts as an event.
    return std::max(0.0, m_scale[m_scales.current].timeToNextEvent());
}

double CollectFlight::delayTimeToNextEvent() const {
    if (m_delaySteps.current >= 2) return std::max(0.0, m_delaySteps.duration - m_delaySteps.elapsed);
    if (!m_delaySteps.currentStarted) return std::max(0.0, m_delaySteps.currentStart - m_delaySteps.elapsed);
    return m_delaySteps.current == 0 ? std::max(0.0, m_delay.timeToNextEvent()) : 0.0;
}
