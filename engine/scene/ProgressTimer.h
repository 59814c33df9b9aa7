// Shows part of a sprite as a progress indicator: a radial sweep (clockwise from twelve
// o'clock around the midpoint, counter-clockwise when reversed) or a bar that grows from the
// midpoint along the axes whose change rate is 1 (an axis with rate 0 is always shown
// whole). The percentage runs from 0 to 100. The anchor starts at the centre.
#pragma once

#include "base/RefPtr.h"
#include "render/Renderer.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

#include <vector>

namespace eng {

class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };

    // nullptr (logged) without a sprite.
    static ProgressTimer* create(Sprite* sprite);

    void setType(Type type) { m_type = type; }
    Type getType() const { return m_type; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return m_percentage; }
    // In units of the content size.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return m_midpoint; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return m_barChangeRate; }
    void setReverseDirection(bool reverse) { m_reverse = reverse; }
    bool isReverseDirection() const { return m_reverse; }
    void setReverseProgress(bool reverse) { m_reverse = reverse; }

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite.get(); }

    // The shown outline in units of the content size (0..1 each way), in drawing order:
    // for a bar its four corners, for a sweep the midpoint and then the rim points. Empty
    // when nothing shows.
    std::vector<Vec2> shownOutline() const;

    void draw(Renderer& renderer, const AffineTransform& worldTransform) override;

private:
    ProgressTimer();

    RefPtr<Sprite> m_sprite;
    Type m_type = Type::Radial;
    float m_percentage = 0;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1, 1};
    bool m_reverse = false;
};

} // namespace eng
