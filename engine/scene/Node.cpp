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
#include <typeinfo>

namespace eng {

namespace {
// One counter for all nodes, so a later insertion or reorder has the higher number, whichever
// parent it concerns.
unsigned long g_nextArrival = 0;

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }

// The director's action manager, kept from the first time a node asks for it (the director
// makes it with itself and keeps it as long as it lives): running an action, the commonest
// call here, then needs no check that the director is made.
ActionManager* g_actionManager = nullptr;
[[gnu::noinline, gnu::cold]] ActionManager* firstActionManager() {
    return g_actionManager = Director::getInstance()->getActionManager();
}

inline ActionManager* actionManager() {
    ActionManager* manager = g_actionManager;
    return manager ? manager : firstActionManager();
}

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
    child->m_zOrder = zOrder;
    child->m_orderOfArrival = ++g_nextArrival;
    child->m_placeKey = (static_cast<uint64_t>(static_cast<uint32_t>(zOrder) ^ 0x80000000u) << 32) |
                        static_cast<uint32_t>(child->m_orderOfArrival);
    // After every sibling with z <= zOrder: equal z keeps insertion order. The siblings with
    // a larger z stand at the end; mostly there are none or a few (a child goes in among
    // its own kind, under a marker or two), so they are counted from the back, and only a
    // longer run of them is halved.
    const RefPtr<Node>* const first = m_children.data();
    size_t index = m_children.size();
    for (int looked = 0; index > 0 && zOrder < first[index - 1]->m_zOrder; --index) {
        if (++looked == 4) {
            index = static_cast<size_t>(
                std::upper_bound(first, first + index, zOrder,
                                 [](int z, const RefPtr<Node>& n) { return z < n->m_zOrder; }) -
                first);
            break;
        }
    }
    // An empty place at the end, moved to the child's place: the siblings after it move up
    // as plain pointers.
    m_children.emplace_back();
    RefPtr<Node>* place = m_children.data() + index;
    RefPtr<Node>::shiftUp(place, m_children.data() + m_children.size());
    *place = child;
}

inline void Node::eraseChildAt(size_t index) {
    RefPtr<Node>* place = m_children.data() + index;
    place->reset();
    RefPtr<Node>::shiftDown(place, m_children.data() + m_children.size());
    m_children.pop_back();
}

void Node::addChild(Node* child, int zOrder, int tag) {
    ENG_ASSERT(child != nullptr, "Node::addChild: child is null");
    if (!child) return;
    ENG_ASSERT(child->m_parent == nullptr, "Node::addChild: child already has a parent");
    if (child->m_parent) return;
    ENG_ASSERT(child != this, "Node::addChild: a node cannot be its own child");
    if (child == this) return;

    insertChild(child, zOrder);
    if (tag != INVALID_TAG) child->m_tag = tag;
    if (!child->m_ownStageCounted) child->countOwnStage();
    child->m_parent = this;
    if (child->m_ownStageNodes != 0) addOwnStageNodesUpwards(child->m_ownStageNodes);
    // Under a parent that does not cascade the child shows its own values, and mostly it does
    // so already (as it came off its last parent, or never had one); its subtree follows it.
    if (m_cascadeOpacity || child->m_displayedOpacity != child->m_realOpacity)
        child->updateDisplayedOpacity(m_cascadeOpacity ? m_displayedOpacity : 255);
    if (m_cascadeColor || child->m_displayedColor != child->m_realColor)
        child->updateDisplayedColor(m_cascadeColor ? m_displayedColor : Color3B::white());
    if (m_running) {
        RefPtr<Node> keep(child);
        if (child->isPlainStageTree()) {
            child->enterPlainStageTree();
        } else {
            child->onEnter();
            child->onEnterTransitionDidFinish();
        }
    }
}

inline void Node::detachChild(size_t index, bool cleanup) {
    RefPtr<Node> child = m_children[index]; // alive until this function returns
    if ((m_running || cleanup) && child->isPlainStageTree()) {
        child->leavePlainStageTree(m_running, cleanup);
    } else {
        if (m_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
    }
    // The exit handlers may have changed the child list: find the child again (mostly it
    // is where it was).
    auto it = index < m_children.size() && m_children[index] == child
                  ? m_children.begin() + static_cast<std::ptrdiff_t>(index)
                  : std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) {
        child->m_parent = nullptr;
        eraseChildAt(static_cast<size_t>(it - m_children.begin()));
        if (child->m_ownStageNodes != 0) addOwnStageNodesUpwards(-static_cast<long>(child->m_ownStageNodes));
        // Off the tree the child shows its own values. Under a parent that does not cascade it
        // shows them already (the parent passed full opacity and white when it stopped
        // cascading, and passes nothing since), and its subtree with it.
        if (m_cascadeOpacity) child->updateDisplayedOpacity(255);
        if (m_cascadeColor) child->updateDisplayedColor(Color3B::white());
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = m_children.end();
    if (child->m_parent == this) {
        // The children stand in order of z and, within one z, of arrival (insertChild puts
        // each after the siblings with z up to its own and gives it the latest arrival): a
        // child of this node is found by halving, on the place keys that stand for both.
        // (Should the keys be out of order, this ends somewhere in the list all the same.)
        const uint64_t key = child->m_placeKey;
        const RefPtr<Node>* const first = m_children.data();
        size_t low = 0, high = m_children.size();
        while (low < high) {
            const size_t middle = (low + high) / 2;
            if (first[middle]->m_placeKey < key) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        if (low < m_children.size() && first[low].get() == child) it = m_children.begin() + static_cast<std::ptrdiff_t>(low);
    }
    if (it == m_children.end()) it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    detachChild(static_cast<size_t>(it - m_children.begin()), cleanup);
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
    RefPtr<Node> keep = *it;
    eraseChildAt(static_cast<size_t>(it - m_children.begin()));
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
    stopOwnActionsAndSchedules();
    forEachOfCopy(m_children, [](Node* child) { child->cleanup(); });
}

inline void Node::stopOwnActionsAndSchedules() {
    if (!m_acting && !m_scheduled) return;
    if (m_acting) actionManager()->removeAllActionsFromTarget(this);
    if (m_scheduled) scheduler()->unscheduleAllForTarget(this);
    m_acting = m_scheduled = false; // neither holds anything of this node now
}

bool Node::hasOwnStageEvents() const { return typeid(*this) != typeid(Node); }

void Node::countOwnStage() {
    if (m_ownStageCounted) return;
    m_ownStageCounted = true;
    if (hasOwnStageEvents()) ++m_ownStageNodes; // the caller passes the count on upwards
}

void Node::addOwnStageNodesUpwards(long delta) {
    for (Node* node = this; node; node = node->m_parent) {
        node->m_ownStageNodes = static_cast<uint32_t>(static_cast<long>(node->m_ownStageNodes) + delta);
    }
}

// What onEnter and then onEnterTransitionDidFinish (which does nothing here) do to such a
// tree, node by node in the same order.
void Node::enterPlainStageTree() {
    m_running = true;
    m_paused = false;
    if (m_scheduled || m_acting) resumeSchedulerAndActions();
    for (size_t i = 0; i < m_children.size(); ++i) {
        Node* child = m_children[i].get();
        if (!child->m_running && m_running) {
            if (!child->m_scheduled && !child->m_acting) {
                // Nothing of its own to resume: the child enters by its two flags, and its
                // children are walked here (a piece's view and the view's sprites).
                child->m_running = true;
                child->m_paused = false;
                if (child->m_children.empty()) continue;
                RefPtr<Node> keep(child);
                for (size_t j = 0; j < child->m_children.size(); ++j) {
                    Node* grandchild = child->m_children[j].get();
                    if (grandchild->m_running || !child->m_running) continue;
                    if (grandchild->m_children.empty() && !grandchild->m_scheduled && !grandchild->m_acting) {
                        grandchild->m_running = true;
                        grandchild->m_paused = false;
                        continue;
                    }
                    RefPtr<Node> keepGrandchild(grandchild);
                    grandchild->enterPlainStageTree();
                }
                continue;
            }
            RefPtr<Node> keep(child);
            child->enterPlainStageTree();
        }
    }
}

// What onExitTransitionDidStart (nothing here), onExit (with `exit`) and cleanup (with
// `cleanup`) do to such a tree, in one walk: each node is left and cleaned up before its
// children, as the separate walks visit them. A node cleaned up at once is not paused
// first: its actions and schedules go right after, and nothing of the tree runs in between.
void Node::leavePlainStageTree(bool exit, bool cleanup) {
    if (exit) {
        m_running = false;
        m_paused = false;
        if (!cleanup) pauseSchedulerAndActions();
    }
    if (cleanup && (m_acting || m_scheduled)) stopOwnActionsAndSchedules();  // (most views do neither)
    for (size_t i = 0; i < m_children.size(); ++i) {
        Node* child = m_children[i].get();
        const bool childExit = exit && child->m_running;
        if (!childExit && !cleanup) continue;
        if (!child->m_scheduled && !child->m_acting) {
            // Nothing of its own to pause or stop: the child leaves by its two flags, and its
            // children are walked here (a piece's view and the view's sprites).
            if (childExit) child->m_running = child->m_paused = false;
            if (child->m_children.empty()) continue;
            RefPtr<Node> keep(child);
            for (size_t j = 0; j < child->m_children.size(); ++j) {
                Node* grandchild = child->m_children[j].get();
                const bool grandchildExit = childExit && grandchild->m_running;
                if (!grandchildExit && !cleanup) continue;
                if (grandchild->m_children.empty() && !grandchild->m_scheduled && !grandchild->m_acting) {
                    if (grandchildExit) grandchild->m_running = grandchild->m_paused = false;
                    continue;
                }
                RefPtr<Node> keepGrandchild(grandchild);
                grandchild->leavePlainStageTree(grandchildExit, cleanup);
            }
            continue;
        }
        RefPtr<Node> keep(child);
        child->leavePlainStageTree(childExit, cleanup);
    }
}

// --- actions ---

void Node::startAction(Action* action) {
    ENG_ASSERT(action != nullptr, "Node::runAction: action is null");
    if (!action) return;
    m_acting = true;
    actionManager()->addAction(action, this, !m_running || m_paused);
}

void Node::stopAction(Action* action) { actionManager()->removeAction(action); }
void Node::stopAllActions() {
    if (m_acting) actionManager()->removeAllActionsFromTarget(this);
}
void Node::stopActionByTag(int tag) {
    if (m_acting) actionManager()->removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const { return m_acting ? actionManager()->getActionByTag(tag, this) : nullptr; }
unsigned Node::getNumberOfRunningActions() const {
    return m_acting ? actionManager()->getNumberOfRunningActionsInTarget(this) : 0;
}

// --- scheduling ---

void Node::scheduleUpdateWithPriority(int priority) {
    m_scheduled = true;
    scheduler()->scheduleUpdate(this, [this](float dt) { update(dt); }, priority, !m_running || m_paused);
}

void Node::unscheduleUpdate() {
    if (m_scheduled) scheduler()->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> fn, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    m_scheduled = true;
    scheduler()->schedule(std::move(fn), this, interval, repeat, delay, !m_running || m_paused, key);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    // With interval and repeat both 0, the delay alone decides when it fires.
    schedule(std::move(fn), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    if (m_scheduled) scheduler()->unschedule(key, this);
}
bool Node::isScheduled(const std::string& key) const { return m_scheduled && scheduler()->isScheduled(key, this); }

void Node::unscheduleAllSelectors() {
    if (m_scheduled) scheduler()->unscheduleAllForTarget(this);
}

void Node::pauseSchedulerAndActions() {
    m_paused = m_running; // an explicit pause while running; leaving the stage pauses anyway
    if (m_scheduled) scheduler()->pauseTarget(this);
    if (m_acting) actionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    m_paused = false;
    if (m_scheduled) scheduler()->resumeTarget(this);
    if (m_acting) actionManager()->resumeTarget(this);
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
