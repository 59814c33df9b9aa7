// A nine-slice sprite: a picture cut into a 3 x 3 grid by its cap insets, drawn at any size
// with the corners kept, the edges stretched along their length and the centre stretched
// both ways. The cap insets give the centre rectangle in the picture's pixels (origin top
// left); an empty rectangle takes the middle third each way. The anchor starts at the centre.
#pragma once

#include "base/RefPtr.h"
#include "render/BlendFunc.h"
#include "render/Renderer.h"
#include "scene/Node.h"
#include "scene/SpriteFrame.h"

#include <string>

namespace eng {

class Scale9Sprite : public Node {
public:
    // nullptr (logged) when the image or frame cannot be found.
    static Scale9Sprite* create(const std::string& file, const Rect& capInsets = Rect());
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());

    // The drawn size; the same as setContentSize.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    const Size& getOriginalSize() const { return m_frame->getRect().size; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return m_capInsets; }
    SpriteFrame* getSpriteFrame() const { return m_frame.get(); }
    void setSpriteFrame(SpriteFrame* frame);

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    // The quads as drawn (up to nine; slices of zero size are left out).
    std::vector<Quad> getQuads() const;

    void draw(Renderer& renderer, const AffineTransform& worldTransform) override;

private:
    Scale9Sprite();
    // The insets actually used: the given ones clamped into the picture.
    Rect effectiveInsets() const;

    RefPtr<SpriteFrame> m_frame;
    Rect m_capInsets;
    BlendFunc m_blend;
};

} // namespace eng
