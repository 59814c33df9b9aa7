/*
 * Makes plain nodes and applies the properties that do not depend on the node's class. Derived
 * loaders replace createNode and onApplyProperties, whose versions here give a bare node and
 * accept everything. applyCommonProperties writes just what the spec contains, so the rest keeps
 * the values the node already has.
 */
#include "layout/NodeLoader.h"

#include "layout/LayoutDocument.h"
#include "scene/Node.h"

namespace eng {

NodeLoader* NodeLoader::create() {
    auto* l = new NodeLoader();
    l->autorelease();
    return l;
}

Node* NodeLoader::createNode(Node* /*parent*/, LayoutReader* /*reader*/) {
    return Node::create();
}

bool NodeLoader::onApplyProperties(Node*, const NodeSpec&, const Size&, LayoutReader*) {
    return true;
}

namespace {

// Turns an offset from a corner into a position measured from the parent's bottom left. Offsets
// from the right or top edge count inward: in a parent of 480 by 320, x 10 and y 20 give (470,
// 300) from TopRight, but (250, 180) from Center, where they are added.
Vec2 cornerPosition(LayoutCorner corner, float x, float y, const Size& parent) {
    switch (corner) {
    case LayoutCorner::BottomLeft:
        return Vec2(x, y);
    case LayoutCorner::TopLeft:
        return Vec2(x, parent.height - y);
    case LayoutCorner::TopRight:
        return Vec2(parent.width - x, parent.height - y);
    case LayoutCorner::BottomRight:
        return Vec2(parent.width - x, y);
    case LayoutCorner::Center:
        return Vec2(parent.width / 2 + x, parent.height / 2 + y);
    }
    return Vec2(x, y);
}

} // namespace

void NodeLoader::applyCommonProperties(Node* node, const NodeSpec& spec, const Size& parentSize) {
    if (!spec.name.empty())
        node->setName(spec.name);
    // These tests ask whether a value is present, not what it is, so a tag of 0 or a visible of
    // false is applied too.
    if (spec.tag)
        node->setTag(*spec.tag);
    if (spec.anchor)
        node->setAnchorPoint(*spec.anchor);
    // Width and height work only as a pair, as do x and y below: one without the other is ignored.
    if (spec.width && spec.height)
        node->setContentSize(
            Size(spec.width->resolve(parentSize.width), spec.height->resolve(parentSize.height)));
    if (spec.x && spec.y)
        node->setPosition(cornerPosition(spec.corner, spec.x->resolve(parentSize.width),
                                         spec.y->resolve(parentSize.height), parentSize));
    if (spec.scale) {
        node->setScaleX(spec.scale->x);
        node->setScaleY(spec.scale->y);
    }
    if (spec.rotation)
        node->setRotation(*spec.rotation);
    if (spec.cascadeOpacity)
        node->setCascadeOpacityEnabled(*spec.cascadeOpacity);
    if (spec.cascadeColor)
        node->setCascadeColorEnabled(*spec.cascadeColor);
    if (spec.opacity)
        node->setOpacity(*spec.opacity);
    if (spec.color)
        node->setColor(*spec.color);
    if (spec.visible)
        node->setVisible(*spec.visible);
}

} // namespace eng
