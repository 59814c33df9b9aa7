/*
 * Computes the value of an animated property at a given time and moves such values to and from
 * nodes. KeyframeTrack::valueAt() finds the two keyframes around the time, bends the fraction
 * between them with easeFraction() and blends their values. The name functions translate between
 * layout text and the enums. One KeyframeValue serves every property, each using only its own
 * fields: x and y, visible or color.
 */
#include "layout/Keyframe.h"

#include "scene/Node.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Clamped because an overshooting easing takes t above 1: from 0 to 255 at t = 1.1 gives about
// 281, which would not fit in a byte.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    float v = std::round(lerp(a, b, t));
    return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, v)));
}

KeyframeValue interpolate(AnimatedProperty property, const KeyframeValue& a, const KeyframeValue& b,
                          float t) {
    // Starting from `a` leaves the fields that the property does not use at their earlier values.
    KeyframeValue v = a;
    switch (property) {
    case AnimatedProperty::Visible: // a visibility change happens when its keyframe is reached
        break;
    case AnimatedProperty::Color:
        v.color = Color3B(lerpByte(a.color.r, b.color.r, t), lerpByte(a.color.g, b.color.g, t),
                          lerpByte(a.color.b, b.color.b, t));
        break;
    default:
        // Rotation is blended as a plain number, not by the shorter way round: halfway from 350 to
        // 10 is 180.
        v.x = lerp(a.x, b.x, t);
        v.y = lerp(a.y, b.y, t);
        break;
    }
    return v;
}

} // namespace

// Keyframes must be sorted by time. Before the first and after the last, the value is held; an
// empty track gives a default value.
KeyframeValue KeyframeTrack::valueAt(double time) const {
    if (keyframes.empty())
        return KeyframeValue();
    if (time <= keyframes.front().time)
        return keyframes.front().value;
    if (time >= keyframes.back().time)
        return keyframes.back().value;
    // The last keyframe at or before `time`: keyframes are few, a linear walk is enough.
    size_t i = 0;
    // With keyframes at 0, 1 and 3, time 1.5 stops at i = 1 and gives t = 0.25. Of several at the
    // same time the last is taken, which allows a sudden jump. Since `time` is before the last
    // keyframe here, i + 1 is a valid index below.
    while (i + 1 < keyframes.size() && keyframes[i + 1].time <= time)
        ++i;
    const Keyframe& from = keyframes[i];
    const Keyframe& to = keyframes[i + 1];
    double span = to.time - from.time;
    float t = span > 0 ? static_cast<float>((time - from.time) / span) : 1.0f;
    // The easing belongs to the keyframe being left, so that of the last keyframe has no effect.
    return interpolate(property, from.value, to.value, easeFraction(from.easing, t));
}

bool animatedPropertyFromName(const std::string& name, AnimatedProperty& out) {
    static const struct {
        const char* name;
        AnimatedProperty property;
    } kNames[] = {{"position", AnimatedProperty::Position}, {"scale", AnimatedProperty::Scale},
                  {"rotation", AnimatedProperty::Rotation}, {"opacity", AnimatedProperty::Opacity},
                  {"visible", AnimatedProperty::Visible},   {"color", AnimatedProperty::Color}};
    for (const auto& n : kNames) {
        if (name == n.name) {
            out = n.property;
            return true;
        }
    }
    return false;
}

// The strings must match the table in animatedPropertyFromName(), or a name would not survive the
// way there and back.
const char* animatedPropertyName(AnimatedProperty property) {
    switch (property) {
    case AnimatedProperty::Position:
        return "position";
    case AnimatedProperty::Scale:
        return "scale";
    case AnimatedProperty::Rotation:
        return "rotation";
    case AnimatedProperty::Opacity:
        return "opacity";
    case AnimatedProperty::Visible:
        return "visible";
    case AnimatedProperty::Color:
        return "color";
    }
    return "?";
}

bool easingFromName(const std::string& name, Easing& out) {
    static const struct {
        const char* name;
        Easing easing;
    } kNames[] = {{"linear", Easing::Linear}, {"instant", Easing::Instant}, {"in", Easing::In},
                  {"out", Easing::Out},       {"inOut", Easing::InOut},     {"backOut", Easing::BackOut}};
    for (const auto& n : kNames) {
        if (name == n.name) {
            out = n.easing;
            return true;
        }
    }
    return false;
}

// The input is clamped to 0..1, but the result may pass 1 with BackOut.
float easeFraction(Easing easing, float t) {
    t = std::min(1.0f, std::max(0.0f, t));
    switch (easing) {
    case Easing::Linear:
        return t;
    case Easing::Instant:
        // Holds the earlier value until the next keyframe is reached.
        return t >= 1.0f ? 1.0f : 0.0f;
    case Easing::In:
        return t * t;
    case Easing::Out:
        return 1 - (1 - t) * (1 - t);
    case Easing::InOut:
        // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Easing::BackOut: {
        // The classic overshoot of about 10 %: exactly 0 at the start and 1 at the end.
        const float s = 1.70158f;
        float u = t - 1;
        // At t = 0.5 this is already about 1.09, past the target, before it settles back to 1.
        return u * u * ((s + 1) * u + s) + 1;
    }
    }
    return t;
}

// Rotation and opacity use x alone. applyAnimatedProperty() reads the same fields, so the two
// switches must change together.
KeyframeValue readAnimatedProperty(const Node* node, AnimatedProperty property) {
    KeyframeValue v;
    switch (property) {
    case AnimatedProperty::Position:
        v.x = node->getPositionX();
        v.y = node->getPositionY();
        break;
    case AnimatedProperty::Scale:
        v.x = node->getScaleX();
        v.y = node->getScaleY();
        break;
    case AnimatedProperty::Rotation:
        v.x = node->getRotation();
        break;
    case AnimatedProperty::Opacity:
        v.x = node->getOpacity();
        break;
    case AnimatedProperty::Visible:
        v.visible = node->isVisible();
        break;
    case AnimatedProperty::Color:
        v.color = node->getColor();
        break;
    }
    return v;
}

void applyAnimatedProperty(Node* node, AnimatedProperty property, const KeyframeValue& value) {
    switch (property) {
    case AnimatedProperty::Position:
        node->setPosition(value.x, value.y);
        break;
    case AnimatedProperty::Scale:
        node->setScaleX(value.x);
        node->setScaleY(value.y);
        break;
    case AnimatedProperty::Rotation:
        node->setRotation(value.x);
        break;
    case AnimatedProperty::Opacity:
        // Opacity travels as a float and can overshoot, so it is rounded and limited to 0..255
        // before the cast; 277 becomes 255.
        node->setOpacity(static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, std::round(value.x)))));
        break;
    case AnimatedProperty::Visible:
        node->setVisible(value.visible);
        break;
    case AnimatedProperty::Color:
        node->setColor(value.color);
        break;
    }
}

} // namespace eng
