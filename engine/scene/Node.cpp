/*
 * Implements the scene tree: children sorted by z, transforms, inherited colour and opacity, stage
 * events, and access to the scheduler and action manager. A parent holds references to its
 * children, while a child's link back is a plain pointer that is cleared on removal or when the
 * parent dies. Stage events travel down from the parent, and adding to or removing from a running
 * node sends them at once. Since handlers may change the tree in the middle of a walk, the walks
 * work on copies or hold a reference to the current child.
 */
#include "scene/Node.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "base/Log.h"
#include "director/Director.h"
#include "director/Scheduler.h"
#include "platform/GLProgram.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace eng {

namespace {
// One counter for all nodes, so a later insertion or reorder has the higher number, whichever
// parent it concerns.
unsigned long g_nextArrival = 0;

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actionManager() { return Director::getInstance()->getActionManager(); }

// Scales one 0..255 value by another, rounding down. 255 changes nothing, and 200 with 128 gives
// 25600 / 255 = 100.
uint8_t multiply(uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * b / 255); }

// Calls fn for each node of the list as it is now, each kept alive meanwhile, so that fn may
// add or remove nodes of the list. Most nodes have a child or two: short lists are copied on
// the stack.
template <typename Fn> void forEachOfCopy(const std::vector<RefPtr<Node>>& list, Fn fn) {
    constexpr size_t SHORT = 4;
    const size_t n = list.size();
    if (n == 0) return;
    if (n <= SHORT) {
        RefPtr<Node> copy[SHORT];
        // The whole list is copied before the first call, since that call may already change it.
        for (size_t i = 0; i < n; ++i) copy[i] = list[i];
        for (size_t i = 0; i < n; ++i) fn(copy[i].get());
        return;
    }
    const std::vector<RefPtr<Node>> copy = list;
    for (const RefPtr<Node>& node : copy) fn(node.get());
}
} // namespace

Node* Node::create() { return initAndAutorelease(new Node()); }

Node::Node() = default;

Node::~Node() {
    // A child held elsewhere outlives this node, and its parent pointer must not dangle.
    for (auto& child : m_children) {
        child->m_parent = nullptr;
    }
}

// --- tree ---

void Node::insertChild(Node* child, int zOrder) {
    // Keeps m_children sorted by z, which both the search below and visit rely on. With z values
    // 0, 0, 5 a new child with z 0 goes to index 2.
    child->m_zOrder = zOrder;
    child->m_orderOfArrival = ++g_nextArrival;
    // After every sibling with z <= zOrder: equal z keeps insertion order.
    auto at = std::upper_bound(m_children.begin(), m_children.end(), zOrder,
                               [](int z, const RefPtr<Node>& n) { return z < n->m_zOrder; });
    m_children.insert(at, RefPtr<Node>(child));
}

void Node::addChild(Node* child, int zOrder, int tag) {
    ENG_ASSERT(child != nullptr, "Node::addChild: child is null");
    // Each precondition is asserted and then tested again, so the call is refused without changes
    // even where the assertion lets execution go on.
    if (!child) return;
    ENG_ASSERT(child->m_parent == nullptr, "Node::addChild: child already has a parent");
    if (child->m_parent) return;
    ENG_ASSERT(child != this, "Node::addChild: a node cannot be its own child");
    if (child == this) return;

    insertChild(child, zOrder);
    // INVALID_TAG means no tag was given, so the child keeps the one it has.
    if (tag != INVALID_TAG) child->m_tag = tag;
    // Must come before the two updates below, which read the parent's displayed values through
    // this pointer.
    child->m_parent = this;
    child->updateDisplayedOpacity(child->parentDisplayedOpacity());
    child->updateDisplayedColor(child->parentDisplayedColor());
    if (m_running) {
        // A handler may remove the child again and drop the last reference, so it is held until
        // both calls are done.
        RefPtr<Node> keep(child);
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Exit events and cleanup run while the child is still attached, so its handlers can still reach
// the parent. Only then is it unlinked.
void Node::detachChild(size_t index, bool cleanup) {
    RefPtr<Node> child = m_children[index]; // alive until this function returns
    if (m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The exit handlers may have changed the child list: find the child again (mostly it
    // is where it was).
    auto it = index < m_children.size() && m_children[index] == child
                  ? m_children.begin() + static_cast<std::ptrdiff_t>(index)
                  : std::find(m_children.begin(), m_children.end(), child);
    // A handler may have removed the child already, in which case there is nothing left to unlink.
    if (it != m_children.end()) {
        child->m_parent = nullptr;
        m_children.erase(it);
        // 255 and white are the neutral factors, so the detached child shows its own opacity and
        // colour again.
        child->updateDisplayedOpacity(255);
        child->updateDisplayedColor(Color3B::white());
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    detachChild(static_cast<size_t>(it - m_children.begin()), cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Walks a copy because each removal changes m_children. Children that a handler has already
    // moved away are skipped, and ones added meanwhile stay.
    std::vector<RefPtr<Node>> children = m_children;
    for (auto& child : children) {
        if (child->m_parent == this) removeChild(child, cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    ENG_ASSERT(tag != INVALID_TAG, "Node::removeChildByTag: invalid tag");
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // Goes through direct children in z order, so the lowest one wins when several share a tag.
    for (const auto& child : m_children) {
        if (child->m_tag == tag) return child.get();
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& child : m_children) {
        if (child->m_name == name) return child.get();
    }
    return nullptr;
}

void Node::reorderChild(Node* child, int zOrder) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    ENG_ASSERT(it != m_children.end(), "Node::reorderChild: not a child of this node");
    if (it == m_children.end()) return;
    // Erasing may drop the list's reference, the last one perhaps, before insertChild adds a new
    // one. Reordering to the same z still moves the child behind its equals, so it is drawn after
    // them.
    RefPtr<Node> keep = *it;
    m_children.erase(it);
    insertChild(child, zOrder);
}

void Node::setZOrder(int zOrder) {
    // Goes through the parent so that its list stays sorted; a node without a parent just stores
    // the value until it is added.
    if (m_parent) {
        m_parent->reorderChild(this, zOrder);
    } else {
        m_zOrder = zOrder;
    }
}

// --- geometry ---

void Node::setPosition(const Vec2& position) { m_position = position; }
void Node::setAnchorPoint(const Vec2& anchor) { m_anchorPoint = anchor; }
Vec2 Node::getAnchorPointInPoints() const {
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}
void Node::setContentSize(const Size& size) { m_contentSize = size; }
void Node::setScale(float scale) { m_scaleX = m_scaleY = scale; }
void Node::setScaleX(float scaleX) { m_scaleX = scaleX; }
void Node::setScaleY(float scaleY) { m_scaleY = scaleY; }
void Node::setRotation(float degrees) { m_rotation = degrees; }

AffineTransform Node::nodeToParentTransform() const {
    // p' = position + R(S(p - anchor)), R clockwise by m_rotation degrees (y points up).
    float c = 1, s = 0;
    if (m_rotation != 0) {
        double radians = static_cast<double>(m_rotation) * M_PI / 180.0;
        c = static_cast<float>(std::cos(radians));
        s = static_cast<float>(std::sin(radians));
    }
    AffineTransform t;
    t.a = c * m_scaleX;
    t.b = -s * m_scaleX;
    t.c = s * m_scaleY;
    t.d = c * m_scaleY;
    Vec2 ap = getAnchorPointInPoints();
    // Chosen so that the anchor lands exactly on the position. With size 100 x 50, anchor (0.5,
    // 0.5), scale 2 and position (200, 100), ap is (50, 25) and the translation is (100, 50), so
    // the centre maps to (200, 100).
    t.tx = m_position.x - (t.a * ap.x + t.c * ap.y);
    t.ty = m_position.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each ancestor goes on the left, so the node's own transform is applied first and the root's
    // last. The chain is walked on every call; nothing is cached.
    for (const Node* p = m_parent; p; p = p->m_parent) {
        t = p->nodeToParentTransform().concat(t);
    }
    return t;
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return nodeToWorldTransform().apply(nodePoint); }
Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return worldToNodeTransform().apply(worldPoint); }
Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    // The AR variants measure from the anchor point instead of the node's lower left corner.
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Rect Node::getBoundingBox() const {
    // In the parent's space, and from this node's content size alone; children that stick out are
    // not counted.
    return nodeToParentTransform().applyRect(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

// --- colour and opacity ---

uint8_t Node::parentDisplayedOpacity() const {
    return m_parent && m_parent->m_cascadeOpacity ? m_parent->m_displayedOpacity : 255;
}

Color3B Node::parentDisplayedColor() const {
    return m_parent && m_parent->m_cascadeColor ? m_parent->m_displayedColor : Color3B::white();
}

void Node::setOpacity(uint8_t opacity) {
    m_realOpacity = opacity;
    // The real value is kept apart from the displayed one, so the original can be recombined
    // whenever the parent's changes.
    updateDisplayedOpacity(parentDisplayedOpacity());
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    m_displayedOpacity = multiply(m_realOpacity, parentOpacity);
    // Where cascading is off the walk ends here: the children's values do not depend on this node.
    if (m_cascadeOpacity) {
        for (auto& child : m_children) child->updateDisplayedOpacity(m_displayedOpacity);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (m_cascadeOpacity == enabled) return;
    m_cascadeOpacity = enabled;
    // Switching it off gives the children the neutral 255, so they no longer carry this node's
    // opacity.
    for (auto& child : m_children) child->updateDisplayedOpacity(enabled ? m_displayedOpacity : 255);
}

void Node::setColor(const Color3B& color) {
    m_realColor = color;
    updateDisplayedColor(parentDisplayedColor());
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    m_displayedColor = Color3B(multiply(m_realColor.r, parentColor.r), multiply(m_realColor.g, parentColor.g),
                               multiply(m_realColor.b, parentColor.b));
    if (m_cascadeColor) {
        for (auto& child : m_children) child->updateDisplayedColor(m_displayedColor);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (m_cascadeColor == enabled) return;
    m_cascadeColor = enabled;
    for (auto& child : m_children) child->updateDisplayedColor(enabled ? m_displayedColor : Color3B::white());
}

void Node::setShaderProgram(GLProgram* program) { m_shaderProgram = program; }

// --- stage ---

void Node::onEnter() {
    // Set before the children are walked, so a child added by a handler is entered by addChild.
    // The check for m_running below then keeps it from entering twice, and also ends the entering
    // if a handler takes this node off the stage.
    m_running = true;
    resumeSchedulerAndActions();
    // A handler may add or remove siblings: walk a copy, skip those that left meanwhile.
    forEachOfCopy(m_children, [this](Node* child) {
        if (child->m_parent == this && !child->m_running && m_running) child->onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    forEachOfCopy(m_children, [this](Node* child) {
        if (child->m_parent == this && child->m_running) child->onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart() {
    forEachOfCopy(m_children, [this](Node* child) {
        if (child->m_parent == this && child->m_running) child->onExitTransitionDidStart();
    });
}

void Node::onExit() {
    // Cleared first, so a child added by an exit handler is not entered, and the pause below does
    // not count as an explicit one.
    m_running = false;
    pauseSchedulerAndActions();
    forEachOfCopy(m_children, [this](Node* child) {
        if (child->m_parent == this && child->m_running) child->onExit();
    });
}

void Node::cleanup() {
    // m_managed records that the scheduler or action manager may hold something for this node,
    // which spares untouched nodes the lookups. It is reset last because both calls above it do
    // nothing once it is false.
    if (m_managed) {
        stopAllActions();
        unscheduleAllSelectors();
        m_managed = false; // neither holds anything of this node now
    }
    forEachOfCopy(m_children, [](Node* child) { child->cleanup(); });
}

// --- actions ---

Action* Node::runAction(Action* action) {
    ENG_ASSERT(action != nullptr, "Node::runAction: action is null");
    if (!action) return nullptr;
    m_managed = true;
    // An action started off the stage, or while the node is paused, is added paused; onEnter or
    // resumeSchedulerAndActions sets it going.
    actionManager()->addAction(action, this, !m_running || m_paused);
    return action;
}

// Needs no m_managed check, as the action itself is the key and not this node.
void Node::stopAction(Action* action) { actionManager()->removeAction(action); }
void Node::stopAllActions() {
    if (m_managed) actionManager()->removeAllActionsFromTarget(this);
}
void Node::stopActionByTag(int tag) {
    if (m_managed) actionManager()->removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const { return m_managed ? actionManager()->getActionByTag(tag, this) : nullptr; }
unsigned Node::getNumberOfRunningActions() const {
    return m_managed ? actionManager()->getNumberOfRunningActionsInTarget(this) : 0;
}

// --- scheduling ---

void Node::scheduleUpdateWithPriority(int priority) {
    m_managed = true;
    // The callback holds a plain pointer to this node and does not keep it alive by itself. Like
    // actions, it starts paused when the node is not running.
    scheduler()->scheduleUpdate(this, [this](float dt) { update(dt); }, priority, !m_running || m_paused);
}

void Node::unscheduleUpdate() {
    if (m_managed) scheduler()->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> fn, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    m_managed = true;
    // The key together with this node identifies the timer for unschedule and isScheduled.
    scheduler()->schedule(std::move(fn), this, interval, repeat, delay, !m_running || m_paused, key);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    // With interval and repeat both 0, the delay alone decides when it fires.
    schedule(std::move(fn), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    if (m_managed) scheduler()->unschedule(key, this);
}
bool Node::isScheduled(const std::string& key) const { return m_managed && scheduler()->isScheduled(key, this); }

void Node::unscheduleAllSelectors() {
    if (m_managed) scheduler()->unscheduleAllForTarget(this);
}

void Node::pauseSchedulerAndActions() {
    m_paused = m_running; // an explicit pause while running; leaving the stage pauses anyway
    // m_paused is set even when nothing is managed yet, so what is scheduled or run later starts
    // paused too.
    if (!m_managed) return;
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    m_paused = false;
    if (!m_managed) return;
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
}

// --- drawing ---

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // Returning here hides the whole subtree, as children are reached only through their parent.
    if (!m_visible) return;
    AffineTransform world = parentTransform.concat(nodeToParentTransform());
    size_t i = 0;
    // Relies on the list being sorted by z. Children with z -1, 0 and 2 are drawn as -1, this
    // node, 0, 2, so negative values lie behind the parent.
    for (; i < m_children.size() && m_children[i]->m_zOrder < 0; ++i) {
        RefPtr<Node> child = m_children[i];
        child->visit(renderer, world);
    }
    draw(renderer, world);
    for (; i < m_children.size(); ++i) {
        // The list is walked by index with its size read again each time, and the child is held,
        // so a visit that changes the list leaves no stale iterator or freed child.
        RefPtr<Node> child = m_children[i];
        child->visit(renderer, world);
    }
}

} // namespace eng
