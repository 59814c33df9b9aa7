// Loader of "ControlButton". Properties:
//   "background", "backgroundHighlighted", "backgroundDisabled": pictures (file or "#frame");
//   "insets": [x, y, width, height] makes the backgrounds nine-slice sprites;
//   "title", "titleHighlighted", "titleDisabled": texts; "titleFont": a .fnt file for a
//   bitmap-font title, otherwise "titleSystemFont" and "titleFontSize" for a system-font one;
//   "titleColor", "titleColorHighlighted", "titleColorDisabled": [r, g, b];
//   "margins": [horizontal, vertical]; "enabled"; "zoomOnTouchDown"; "touchPriority";
//   "callback", "callbackOf" (a control callback); "events": the event names it is sent for
//   (default ["touchUpInside"]).
#pragma once

#include "layout/NodeLoader.h"

namespace eng {

class ControlButtonLoader : public NodeLoader {
  public:
    static ControlButtonLoader* create();
    ControlButtonLoader() = default;

    Node* createNode(Node* parent, LayoutReader* reader) override;
    bool onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                           LayoutReader* reader) override;
};

} // namespace eng
