// Makes the nodes of one class for the layout reader. The loader of a class derives from the
// loader of the class it derives from and overrides createNode, so a custom class gets every
// property of its engine base for free:
//
//     class TargetLayerLoader : public eng::LayerLoader {
//         eng::Node* createNode(eng::Node*, eng::LayoutReader*) override { return TargetLayer::create(); }
//     };
//
// The reader calls createNode, then onApplyProperties (the class's own properties), then
// applyCommonProperties (position, anchor, scale ... common to every node).
#pragma once

#include "base/Ref.h"
#include "base/Types.h"

namespace eng {

class LayoutReader;
class Node;
struct NodeSpec;

class NodeLoader : public Ref {
  public:
    // A loader of plain nodes.
    static NodeLoader* create();
    NodeLoader() = default;

    // A new autoreleased node; `parent` is the node it will join (nullptr for a file's root).
    virtual Node* createNode(Node* parent, LayoutReader* reader);
    // The properties only this class knows. False stops the reading; the loader has reported
    // why through reader->reportError.
    virtual bool onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                                   LayoutReader* reader);

    // Name, tag, anchor, size, position, scale, rotation, opacity, colour, visibility and
    // cascading, each only when the file gives it. Percentages refer to parentSize.
    static void applyCommonProperties(Node* node, const NodeSpec& spec, const Size& parentSize);
};

} // namespace eng
