// The game's scrolling layer: a window ("view") onto a larger container node that moves
// under the finger, keeps moving after release (inertia), resists being dragged past an
// edge (rubber band) and springs back to the edge in 0.2 s afterwards.
//
// Touches: a targeted handler with the layer's touch priority that does not swallow, so the
// handlers after it (the items inside the container) see every touch too. Once the finger
// is more than 10 points from where it came down, the scroll view cancels the touch for
// every other handler and claims it alone, so taps work while drags scroll. Two fingers
// placed before the first one moves start a pinch; the zoom is clamped to [1, 1].
//
// The container is the scroll view's child; any other node added to the scroll view goes
// into the container. Content offset = the container's position, limited to
// [view size − scaled container size, (0, 0)].
//
// The clock of the touch events is the time of day; tests step it with setClock.
#pragma once

#include "base/RefPtr.h"
#include "base/Types.h"
#include "scene/Layer.h"

#include <functional>
#include <vector>

namespace eng {
class Touch;
}

class ScrollView : public eng::Layer {
  public:
    enum Direction { DIRECTION_HORIZONTAL = 0, DIRECTION_VERTICAL = 1, DIRECTION_BOTH = 2 };

    // A missing container is replaced by a new empty layer.
    static ScrollView* create(const eng::Size& viewSize, eng::Node* container = nullptr);

    // Clamped to the offset limits; the container moves there at once (no animation).
    void setContentOffset(const eng::Vec2& offset, bool animated = false);
    eng::Vec2 getContentOffset() const;
    eng::Vec2 minContainerOffset() const;
    eng::Vec2 maxContainerOffset() const { return eng::Vec2(0, 0); }

    void setViewSize(const eng::Size& size);
    const eng::Size& getViewSize() const { return m_viewSize; }
    // The container's content size at the last change of the view size.
    const eng::Size& getScrollContentSize() const { return m_contentSize; }
    // The view rectangle in world space, scaled by this node's and its ancestors' scales.
    eng::Rect getViewRect() const;

    void setZoomScale(float scale);
    float getZoomScale() const;

    eng::Node* getContainer() const { return m_container.get(); }
    void setDirection(int direction) { m_direction = direction; }
    int getDirection() const { return m_direction; }
    void setClippingToBounds(bool clipping) { m_clipping = clipping; }
    bool isClippingToBounds() const { return m_clipping; }

    // Disabling also forgets the touches and the dragging state.
    void setTouchEnabled(bool enabled);
    bool isTouching() const { return m_touching; }
    bool isTouchMoved() const { return m_moved; }
    const eng::Vec2& getVelocity() const { return m_velocity; }
    size_t getTrackedTouchCount() const { return m_touches.size(); }

    // The container is this node's child; every other node goes into the container.
    void addChild(eng::Node* child, int zOrder, int tag = eng::Node::INVALID_TAG) override;
    // With the node's own z-order and tag.
    void addChild(eng::Node* child);

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;
    void registerWithTouchDispatcher() override;

    // Cancels the touch for every handler holding it and keeps it for this view alone.
    void cancelAndStoleTouch(eng::Touch* touch);
    // Adds the touch to this view's claimed touches in the dispatcher.
    void claimTouch(eng::Touch* touch);

    void update(float dt) override;
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform) override;

    // Seconds (with the microseconds) of the touch-event clock; an empty function restores
    // the time of day.
    static void setClock(std::function<double()> clock);
    static double now();

    static constexpr float STEAL_DISTANCE = 10.0f;
    static constexpr float RELOCATE_SECONDS = 0.2f;

  protected:
    ScrollView() = default;
    bool initWithViewSize(const eng::Size& viewSize, eng::Node* container);

  private:
    bool isTracked(const eng::Touch* touch) const;
    void untrack(const eng::Touch* touch);
    void relocate(float& position, float& speed, float minimum, float maximum, float dt) const;

    eng::Size m_viewSize;
    eng::RefPtr<eng::Node> m_container;
    eng::Size m_contentSize;
    int m_direction = DIRECTION_BOTH;
    bool m_clipping = true;
    std::vector<eng::RefPtr<eng::Touch>> m_touches;
    bool m_touching = false;
    bool m_moved = false;
    bool m_stealing = false;
    eng::Vec2 m_lastPoint;
    eng::Vec2 m_startPoint;
    float m_touchLength = 0;
    eng::Vec2 m_velocity;
    float m_relocateSpeedX = 0;
    float m_relocateSpeedY = 0;
    double m_lastTime = 0;
    float m_minScale = 1.0f;
    float m_maxScale = 1.0f;
};
