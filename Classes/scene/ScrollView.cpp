/*
 * Moves one container node from two sides. While a single finger drags, onTouchMoved shifts it
 * directly and records the finger's velocity; otherwise update carries it on with that velocity,
 * frame by frame, and then brings it back inside the limits. m_touching decides which of the two
 * is in charge, and the number of tracked touches selects drag or pinch. setContentOffset clamps
 * at once, whereas dragging and inertia set the position directly and may overshoot.
 */
#include "scene/ScrollView.h"

#include "base/Log.h"
#include "director/Director.h"
#include "input/Touch.h"
#include "input/TouchDispatcher.h"
#include "render/Renderer.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>

namespace {
std::function<double()> s_clock;

double timeOfDay() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1000000.0;
}

// The resistance of a drag that goes on past an edge: 1 at the edge, 0 a window away.
float rubberBand(float beyond, float window) {
    // A tenth of a window past the edge, a drag keeps 0.9^5, about 59 % of its motion; half a
    // window past, about 3 %.
    return static_cast<float>(std::pow(1.0 - static_cast<double>(beyond) / static_cast<double>(window), 5.0));
}

// Inertia of one component: pulled back when beyond an edge, else slowed by 8 % a frame;
// the velocity never changes sign, it stops instead.
float nextVelocity(float velocity, float position, float minimum, float maximum) {
    float acceleration;
    // The pull grows with the overshoot. At velocity 300 and 10 points above the maximum it is
    // -200, leaving 100; a velocity of 100 would turn into -100 and so becomes 0, which lets
    // relocate take over in update.
    if (position > maximum && velocity != 0)
        acceleration = (maximum - position) * 20;
    else if (position < minimum && velocity != 0)
        acceleration = (minimum - position) * 20;
    else
        acceleration = -velocity * 0.08f;
    const float next = velocity + acceleration;
    return next * velocity <= 0 ? 0.0f : next;
}
} // namespace

void ScrollView::setClock(std::function<double()> clock) {
    s_clock = std::move(clock);
}

double ScrollView::now() {
    return s_clock ? s_clock() : timeOfDay();
}

ScrollView* ScrollView::create(const eng::Size& viewSize, eng::Node* container) {
    ScrollView* view = new ScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool ScrollView::initWithViewSize(const eng::Size& viewSize, eng::Node* container) {
    if (!eng::Layer::init())
        return false;
    // The container must be set before setViewSize, which reads its size, and before addChild,
    // which recognises it by pointer.
    m_container = container ? container : static_cast<eng::Node*>(eng::Layer::create());
    setViewSize(viewSize);
    setTouchEnabled(true);
    m_touches.clear();
    m_clipping = true;
    m_stealing = false;
    m_direction = DIRECTION_BOTH;
    m_container->setPosition(eng::Vec2(0, 0));
    m_touchLength = 0;
    eng::Size size = m_container->getContentSize();
    // Content at least as large as the view keeps the lower offset limit at or below 0. A 200-wide
    // container in a 300-wide view would have a lower limit of 100, above the upper limit of 0.
    if (size.width < m_viewSize.width)
        size.width = m_viewSize.width;
    if (size.height < m_viewSize.height)
        size.height = m_viewSize.height;
    m_container->setContentSize(size);
    addChild(m_container.get(), m_container->getZOrder(), m_container->getTag());
    m_minScale = m_maxScale = 1.0f;
    scheduleUpdate();
    return true;
}

eng::Vec2 ScrollView::minContainerOffset() const {
    const eng::Size& size = m_container->getContentSize();
    // A 1000-wide container at scale 1 in a 300-wide view gives -700, the offset that shows its
    // right end.
    return eng::Vec2(m_viewSize.width - size.width * m_container->getScaleX(),
                     m_viewSize.height - size.height * m_container->getScaleY());
}

void ScrollView::setContentOffset(const eng::Vec2& offset, bool /*animated*/) {
    const eng::Vec2 lo = minContainerOffset();
    const eng::Vec2 hi = maxContainerOffset();
    eng::Vec2 p = offset;
    p.x = std::max(std::min(p.x, hi.x), lo.x);
    p.y = std::max(std::min(p.y, hi.y), lo.y);
    m_container->setPosition(p);
}

eng::Vec2 ScrollView::getContentOffset() const {
    return m_container->getPosition();
}

void ScrollView::setViewSize(const eng::Size& size) {
    m_viewSize = size;
    eng::Layer::setContentSize(size);
    m_contentSize = m_container ? m_container->getContentSize() : size;
}

eng::Rect ScrollView::getViewRect() const {
    const eng::Vec2 origin = convertToWorldSpace(eng::Vec2(0, 0));
    float scaleX = getScaleX(), scaleY = getScaleY();
    // The conversion above yields only a point, so the size needs the scales multiplied up through
    // the ancestors.
    for (const eng::Node* p = getParent(); p; p = p->getParent()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    return eng::Rect(origin, eng::Size(m_viewSize.width * scaleX, m_viewSize.height * scaleY));
}

float ScrollView::getZoomScale() const {
    return m_container->getScale();
}

void ScrollView::setZoomScale(float scale) {
    if (m_container->getScale() == scale)
        return;
    // The zoom keeps one point in place: the middle of the pinch, or of the view when there was
    // none. That point is remembered in container space, and after scaling the container is
    // shifted by the distance it moved, within the offset limits.
    const eng::Vec2 centre =
        m_touchLength != 0 ? convertToWorldSpace(m_lastPoint)
                           : convertToWorldSpace(eng::Vec2(m_viewSize.width / 2, m_viewSize.height / 2));
    const eng::Vec2 inContainer = m_container->convertToNodeSpace(centre);
    m_container->setScale(std::max(m_minScale, std::min(m_maxScale, scale)));
    const eng::Vec2 moved = m_container->convertToWorldSpace(inContainer);
    setContentOffset(m_container->getPosition() + (centre - moved));
}

void ScrollView::setTouchEnabled(bool enabled) {
    eng::Layer::setTouchEnabled(enabled);
    if (!enabled) {
        // A leftover m_touching would keep update from running, and a leftover m_moved would make
        // onTouchBegan refuse new touches.
        m_touching = false;
        m_moved = false;
        m_touches.clear();
    }
}

void ScrollView::addChild(eng::Node* child, int zOrder, int tag) {
    if (!child)
        return;
    child->setAnchorPoint(eng::Vec2(0, 0));
    if (child == m_container.get())
        eng::Layer::addChild(child, zOrder, tag);
    else
        m_container->addChild(child, zOrder, tag);
}

void ScrollView::addChild(eng::Node* child) {
    if (child)
        addChild(child, child->getZOrder(), child->getTag());
}

void ScrollView::registerWithTouchDispatcher() {
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, getTouchPriority(), false);
}

bool ScrollView::isTracked(const eng::Touch* touch) const {
    return std::any_of(m_touches.begin(), m_touches.end(),
                       [&](const eng::RefPtr<eng::Touch>& t) { return t.get() == touch; });
}

void ScrollView::untrack(const eng::Touch* touch) {
    m_touches.erase(std::remove_if(m_touches.begin(), m_touches.end(),
                                   [&](const eng::RefPtr<eng::Touch>& t) { return t.get() == touch; }),
                    m_touches.end());
}

bool ScrollView::onTouchBegan(eng::Touch* touch) {
    if (!isVisible())
        return false;
    const eng::Vec2 origin = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
    const eng::Rect frame(origin, m_viewSize);
    // Once a drag has moved, further fingers are refused, so it cannot turn into a pinch. A third
    // finger is tracked, but moves do nothing while three are down.
    if (m_touches.size() > 2 || m_moved)
        return false;
    if (!frame.containsPoint(touch->getLocation()))
        return false;
    if (!isTracked(touch))
        m_touches.emplace_back(touch);

    if (m_touches.size() == 1) {
        m_lastPoint = m_startPoint = convertToNodeSpace(touch->getLocation());
        m_moved = false;
        m_touching = true;
        // Putting a finger down stops any inertia still running.
        m_velocity = eng::Vec2(0, 0);
        m_touchLength = 0;
        m_lastTime = now();
    } else if (m_touches.size() == 2) {
        const eng::Vec2 a = m_touches[0]->getLocation(), b = m_touches[1]->getLocation();
        m_lastPoint = (convertToNodeSpace(a) + convertToNodeSpace(b)) * 0.5f;
        m_touchLength = m_container->convertToNodeSpace(a).distance(m_container->convertToNodeSpace(b));
        m_touching = false;
    }
    return true;
}

void ScrollView::onTouchMoved(eng::Touch* touch) {
    if (!isVisible() || !isTracked(touch))
        return;
    if (m_touches.size() == 1 && m_touching) {
        const double time = now();
        double dt = time - m_lastTime;
        // The floor of 1/60 s prevents a division by zero, a negative step when the clock is set
        // back, and huge velocities from events close together: 6 points in 2 ms count as 360
        // points per second, not 3000.
        if (dt < 1.0 / 60)
            dt = 1.0 / 60;
        m_lastTime = time;
        m_moved = true;

        const eng::Vec2 point = convertToNodeSpace(touch->getLocation());
        if (m_startPoint.distance(point) > STEAL_DISTANCE)
            cancelAndStoleTouch(touch);
        eng::Vec2 delta = point - m_lastPoint;
        // Stored before the bounds test, so a finger that leaves the view and returns does not
        // make the container jump.
        m_lastPoint = point;
        if (!getViewRect().containsPoint(touch->getLocation()))
            return;

        if (m_direction == DIRECTION_HORIZONTAL)
            delta.y = 0;
        if (m_direction == DIRECTION_VERTICAL)
            delta.x = 0;
        // Taken before the rubber band shortens delta, so inertia starts from the finger's own
        // speed.
        m_velocity = eng::Vec2(static_cast<float>(delta.x / dt), static_cast<float>(delta.y / dt));

        const eng::Vec2 p = m_container->getPosition();
        const eng::Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
        const eng::Size window = eng::Director::getInstance()->getWinSize();
        if (p.x > hi.x && delta.x > 0)
            delta.x *= rubberBand(p.x - hi.x, window.width);
        else if (p.x < lo.x && delta.x < 0)
            delta.x *= rubberBand(lo.x - p.x, window.width);
        if (p.y > hi.y && delta.y > 0)
            delta.y *= rubberBand(p.y - hi.y, window.height);
        else if (p.y < lo.y && delta.y < 0)
            delta.y *= rubberBand(lo.y - p.y, window.height);
        m_container->setPosition(p + delta);
    } else if (m_touches.size() == 2 && !m_touching) {
        const float distance = m_container->convertToNodeSpace(m_touches[0]->getLocation())
                                   .distance(m_container->convertToNodeSpace(m_touches[1]->getLocation()));
        // Two fingers that came down on one point give no pinch to scale by.
        if (m_touchLength > 0)
            setZoomScale(getZoomScale() * distance / m_touchLength);
    }
}

void ScrollView::onTouchEnded(eng::Touch* touch) {
    if (!isTracked(touch))
        return;
    // Clearing the speeds makes relocate work out a new one from where the drag ended.
    if (m_touches.size() == 1 && m_moved)
        m_relocateSpeedX = m_relocateSpeedY = 0;
    untrack(touch);
    // When one finger of a pinch lifts, m_touching stays false, so the other cannot drag until all
    // are up and a new touch begins.
    if (m_touches.empty())
        m_touching = m_moved = false;
}

void ScrollView::onTouchCancelled(eng::Touch* touch) {
    // The cancel sent by cancelAndStoleTouch also reaches this view; ignoring it keeps the touch
    // tracked and the drag alive.
    if (m_stealing || !isTracked(touch))
        return;
    untrack(touch);
    if (m_touches.empty())
        m_touching = m_moved = false;
}

void ScrollView::cancelAndStoleTouch(eng::Touch* touch) {
    // Keeps the touch alive while other handlers let go of it.
    eng::RefPtr<eng::Touch> keep(touch);
    std::vector<eng::Touch*> set{touch};
    m_stealing = true;
    eng::TouchDispatcher::getInstance()->cancelTouches(set);
    m_stealing = false;
    claimTouch(touch);
}

void ScrollView::claimTouch(eng::Touch* touch) {
    eng::TargetedTouchHandler* handler = eng::TouchDispatcher::getInstance()->findHandler(this);
    if (!handler)
        return;
    if (handler->holdsTouch(touch))
        eng::log("ScrollView: touch %d is already claimed", touch->getID());
    else
        handler->claimTouch(touch);
}

void ScrollView::relocate(float& position, float& speed, float minimum, float maximum, float dt) const {
    if (position > maximum) {
        // The speed is fixed once, at the start, so the return is linear: 50 points above the
        // maximum gives -250 points per second, back in 0.2 s. Crossing the edge snaps to it and
        // clears the speed for the next time.
        if (speed == 0)
            speed = (maximum - position) / RELOCATE_SECONDS;
        position += dt * speed;
        if (position < maximum) {
            position = maximum;
            speed = 0;
        }
    } else if (position < minimum) {
        if (speed == 0)
            speed = (minimum - position) / RELOCATE_SECONDS;
        position += dt * speed;
        if (position > minimum) {
            position = minimum;
            speed = 0;
        }
    }
}

void ScrollView::update(float dt) {
    if (m_touching)
        return;
    eng::Vec2 p = m_container->getPosition();
    const eng::Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    m_velocity =
        eng::Vec2(nextVelocity(m_velocity.x, p.x, lo.x, hi.x), nextVelocity(m_velocity.y, p.y, lo.y, hi.y));
    p += m_velocity * dt;
    // Each axis springs back only after its inertia has stopped, so the two never move it
    // together.
    if (m_velocity.x == 0)
        relocate(p.x, m_relocateSpeedX, lo.x, hi.x, dt);
    if (m_velocity.y == 0)
        relocate(p.y, m_relocateSpeedY, lo.y, hi.y, dt);
    m_container->setPosition(p);
}

void ScrollView::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform) {
    if (!isVisible())
        return;
    if (!m_clipping) {
        eng::Layer::visit(renderer, parentTransform);
        return;
    }
    // The scissor must be popped after the children are drawn, or it would also clip whatever is
    // drawn next.
    renderer.pushScissor(getViewRect());
    eng::Layer::visit(renderer, parentTransform);
    renderer.popScissor();
}
