// The keyframe model of layout animations: a track is the list of keyframes of one property
// of one node within one sequence. Between two keyframes the value moves from the first to
// the second along the first keyframe's easing curve; before the first keyframe the track
// holds the first value, after the last it holds the last one.
#pragma once

#include "base/Types.h"

#include <string>
#include <vector>

namespace eng {

class Node;

enum class AnimatedProperty { Position, Scale, Rotation, Opacity, Visible, Color };

// How the value travels from a keyframe to the next one.
enum class Easing {
    Linear,  // evenly
    Instant, // holds, then jumps when the next keyframe is reached
    In,      // starts slowly (quadratic)
    Out,     // ends slowly (quadratic)
    InOut,   // slow at both ends (quadratic)
    BackOut, // overshoots the end a little and settles back
};

// A property value. Position and scale use x and y; rotation and opacity use x; visibility
// uses visible; colour uses color.
struct KeyframeValue {
    float x = 0, y = 0;
    bool visible = true;
    Color3B color;

    bool operator==(const KeyframeValue& o) const {
        return x == o.x && y == o.y && visible == o.visible && color == o.color;
    }
};

struct Keyframe {
    float time = 0; // seconds from the start of the sequence
    KeyframeValue value;
    Easing easing = Easing::Linear;
};

struct KeyframeTrack {
    AnimatedProperty property = AnimatedProperty::Position;
    std::vector<Keyframe> keyframes; // ascending by time, at least one

    // The value `time` seconds after the start of the sequence.
    KeyframeValue valueAt(double time) const;
    // The time of the last keyframe: from then on the track holds still.
    float getEndTime() const { return keyframes.empty() ? 0 : keyframes.back().time; }
};

// Names used in layout files ("position", "scale", ... / "linear", "instant", ...).
bool animatedPropertyFromName(const std::string& name, AnimatedProperty& out);
const char* animatedPropertyName(AnimatedProperty property);
bool easingFromName(const std::string& name, Easing& out);

// The eased fraction for a linear fraction t in [0, 1].
float easeFraction(Easing easing, float t);

// Reading and writing a property of a node.
KeyframeValue readAnimatedProperty(const Node* node, AnimatedProperty property);
void applyAnimatedProperty(Node* node, AnimatedProperty property, const KeyframeValue& value);

} // namespace eng
