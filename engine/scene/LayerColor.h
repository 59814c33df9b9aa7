// A layer filled with one colour (its opacity is the colour's alpha), drawn as a rectangle
// over its content size.
#pragma once

#include "render/BlendFunc.h"
#include "scene/Layer.h"

namespace eng {

class LayerColor : public Layer {
public:
    // Fills the design area.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    static LayerColor* create();

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& worldTransform) override;

protected:
    LayerColor() = default;
    bool initWithColor(const Color4B& color, float width, float height);

private:
    BlendFunc m_blend;
};

} // namespace eng
