// The node tree: every visible thing is a Node placed in its parent's space.
//
// A node's transform maps its own space to its parent's: the anchor point (in units of the
// content size) is the pivot, then scale, then a clockwise rotation in degrees, then the
// position. Children are kept sorted by z-order; children with equal z keep the order in
// which they were added (or last reordered). The tree retains its children.
//
// A node is "running" while it is part of the running scene. onEnter/onExit propagate to the
// whole subtree; a child added to a running parent enters at once. While a node is not running
// its scheduled functions and actions are paused. Removing a node with cleanup stops its
// actions and schedules (and those of its subtree). The scheduler and the action manager keep
// a node alive while it has something scheduled or running, so a node removed without
// cleanup lives on (paused) until it is cleaned up or put back. A node's actions and
// schedules are started through the node itself (runAction, schedule, scheduleUpdate), never
// by handing it to the action manager or the scheduler directly.
//
// Depends on: the director (for its scheduler and action manager).
#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Types.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Action;
class GLProgram;
class Renderer;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX;

    static Node* create();
    ~Node() override;

    // --- tree ---
    virtual void addChild(Node* child, int zOrder = 0, int tag = INVALID_TAG);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup) {
        if (m_parent) m_parent->removeChild(this, cleanup);
    }
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeChildByTag(int tag, bool cleanup = true);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<RefPtr<Node>>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    // Moves a child among its siblings; it goes after the siblings that already have that z.
    virtual void reorderChild(Node* child, int zOrder);
    void setZOrder(int zOrder);
    int getZOrder() const { return m_zOrder; }

    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    // Free slot for the owner of the node (not retained).
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }
    // An engine object that lives as long as the node (retained), for instance the animation
    // manager of the layout file the node is the root of.
    void setUserObject(Ref* object) { m_userObject = object; }
    Ref* getUserObject() const { return m_userObject.get(); }

    // --- geometry ---
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    // The anchor point in the node's own points.
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }
    virtual void setScale(float scale);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The common scale (the x scale when x and y differ).
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    // Own space to parent space.
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverse(); }
    // Own space to the space of the tree's root (the scene: design points).
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    // The same, with node points measured from the anchor point.
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    // The content rectangle in the parent's space (the enclosing axis-aligned rectangle).
    Rect getBoundingBox() const;

    // --- colour and opacity ---
    // With cascading on, the displayed value of each child is its own value multiplied by
    // this node's displayed value (off by default).
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_realOpacity; }
    uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_realColor; }
    const Color3B& getDisplayedColor() const { return m_displayedColor; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return m_cascadeColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // Shader program used when this node draws (retained); none means the renderer's default.
    void setShaderProgram(GLProgram* program);
    GLProgram* getShaderProgram() const { return m_shaderProgram.get(); }

    // --- stage ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return m_running; }
    // Stops the actions and schedules of this node and its whole subtree.
    virtual void cleanup();
    // True when the node's class adds something of its own to onEnter,
    // onEnterTransitionDidFinish, onExitTransitionDidStart, onExit or cleanup. A tree none
    // of whose nodes does enters and leaves the stage in one walk instead of one walk per
    // event (nothing but the engine's own bookkeeping can tell the difference). Each class
    // answers for itself alone, `typeid(*this) != typeid(ThatClass)`, so that a subclass
    // that does not answer counts as one with stage code of its own.
    virtual bool hasOwnStageEvents() const;

    // --- actions ---
    Action* runAction(Action* action) {
        startAction(action);
        return action;
    }
    void stopAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    unsigned getNumberOfRunningActions() const;

    // --- scheduling ---
    // Calls update(dt) every frame; lower priorities run first, equal ones in order of scheduling.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    // Calls fn every `interval` seconds (every frame for 0) after `delay`; `repeat` counts the
    // calls after the first, so repeat 0 calls once. fn gets the time since its last call.
    // Scheduling a key again replaces it.
    void schedule(std::function<void(float)> fn, const std::string& key, float interval = 0,
                  unsigned repeat = REPEAT_FOREVER, float delay = 0);
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // --- drawing ---
    // Draws the subtree: children with negative z first, then this node, then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    // Draws this node alone; worldTransform maps its own space to the scene's.
    virtual void draw(Renderer& /*renderer*/, const AffineTransform& /*worldTransform*/) {}

    // Order among siblings with equal z (larger means added later).
    unsigned long getOrderOfArrival() const { return m_orderOfArrival; }

protected:
    Node();
    virtual bool init() { return true; }

    // Helpers for factories: init() then autorelease, or nullptr.
    template <typename T> static T* initAndAutorelease(T* node) {
        if (static_cast<Node*>(node)->init()) {
            node->autorelease();
            return node;
        }
        delete node;
        return nullptr;
    }

private:
    // What runAction does; the action is handed back inline, so that this ends in the call
    // to the action manager.
    void startAction(Action* action);
    void insertChild(Node* child, int zOrder);
    void eraseChildAt(size_t index);
    void detachChild(size_t index, bool cleanup);
    // The one-walk stage events of a tree of nodes without stage code of their own.
    bool isPlainStageTree() const { return m_ownStageNodes == 0; }
    // Counts the node itself in its m_ownStageNodes, once: when it is first given a parent
    // (by then it is complete and answers hasOwnStageEvents for its own class).
    void countOwnStage();
    void addOwnStageNodesUpwards(long delta);
    void enterPlainStageTree();
    void leavePlainStageTree(bool exit, bool cleanup);
    // What cleanup does to this node alone.
    void stopOwnActionsAndSchedules();
    uint8_t parentDisplayedOpacity() const;
    Color3B parentDisplayedColor() const;

    std::vector<RefPtr<Node>> m_children;
    Node* m_parent = nullptr;
    int m_zOrder = 0;
    int m_tag = INVALID_TAG;
    unsigned long m_orderOfArrival = 0;
    // The z (offset to unsigned) above the low 32 bits of the arrival, set with both as the
    // node joins a list: the keys of a list stand in its order while fewer than 2^32 nodes
    // have arrived in all. Past that a search on them may miss, and the list is walked.
    uint64_t m_placeKey = 0;
    std::string m_name;
    void* m_userData = nullptr;
    RefPtr<Ref> m_userObject;

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotation = 0;
    bool m_visible = true;

    uint8_t m_realOpacity = 255, m_displayedOpacity = 255;
    Color3B m_realColor, m_displayedColor;
    bool m_cascadeOpacity = false, m_cascadeColor = false;
    RefPtr<GLProgram> m_shaderProgram;

    // The nodes of this subtree that have stage code of their own (hasOwnStageEvents),
    // kept up to date as children come and go; the node itself counts from the time it
    // first got a parent.
    uint32_t m_ownStageNodes = 0;
    bool m_ownStageCounted = false;

    bool m_running = false;
    bool m_paused = false; // paused by pauseSchedulerAndActions while running
    // An action was run (m_acting) or something scheduled (m_scheduled) on this node since
    // it was made or last cleaned up. Otherwise the action manager or the scheduler holds
    // nothing of it, and entering, leaving and cleaning up need not ask it (most nodes of a
    // tree never run an action of their own, and a board piece runs actions but never
    // schedules anything).
    bool m_acting = false;
    bool m_scheduled = false;
    // The actions running on this node, counted by the action manager as it starts and drops
    // them: it answers how many run without a search, and lets a search for them stop early.
    friend class ActionManager;
    unsigned m_runningActions = 0;
};

} // namespace eng
