/*
 * Draws one rectangle over the content size in the node's displayed colour. The given colour is
 * split into the node's colour and opacity, so tints and fades set later or inherited from a
 * parent apply to it as to other nodes.
 */
#include "scene/LayerColor.h"

#include "director/Director.h"
#include "render/Renderer.h"

namespace eng {

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        // Not yet handed to autorelease, so a failed layer is deleted directly.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create() { return create(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // Must follow Layer::init, which sets the size to the whole design area.
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& worldTransform) {
    RectCommand command;
    command.rect = Rect(0, 0, getContentSize().width, getContentSize().height);
    const Color3B& c = getDisplayedColor();
    command.color = Color4B(c.r, c.g, c.b, getDisplayedOpacity());
    command.transform = worldTransform;
    command.blend = m_blend;
    command.program = getShaderProgram();
    renderer.drawRect(command);
}

} // namespace eng
