// What happened to a control. The values are bits, so a handler can listen to several.
#pragma once

namespace eng {

enum class ControlEvent : unsigned {
    None = 0,
    TouchDown = 1u << 0,        // a touch began inside
    TouchDragInside = 1u << 1,  // the finger moved and is inside
    TouchDragOutside = 1u << 2, // the finger moved and is outside
    TouchDragEnter = 1u << 3,   // the finger came back inside
    TouchDragExit = 1u << 4,    // the finger left
    TouchUpInside = 1u << 5,    // lifted inside: the usual "pressed"
    TouchUpOutside = 1u << 6,   // lifted outside
    TouchCancel = 1u << 7,      // the touch was taken away
    ValueChanged = 1u << 8,
};

inline ControlEvent operator|(ControlEvent a, ControlEvent b) {
    return static_cast<ControlEvent>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline ControlEvent operator&(ControlEvent a, ControlEvent b) {
    return static_cast<ControlEvent>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
inline bool hasControlEvent(ControlEvent mask, ControlEvent event) {
    return (static_cast<unsigned>(mask) & static_cast<unsigned>(event)) != 0;
}

} // namespace eng
