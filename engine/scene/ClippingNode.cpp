/*
 * Brackets the drawing of a subtree between renderer calls so that only part of it shows. visit
 * takes one of three routes: a scissor push and pop, plain drawing, or the stencil sequence.
 * setStencil does not make this node the stencil's parent, so the stage events are passed on to it
 * by hand here, and a stencil swapped in while the node runs is entered at once.
 */
#include "scene/ClippingNode.h"

#include "platform/GLProgram.h"
#include "platform/ShaderCache.h"

namespace eng {

ClippingNode* ClippingNode::create() {
    auto* node = new ClippingNode();
    node->autorelease();
    return node;
}

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* node = create();
    node->setStencil(stencil);
    return node;
}

ClippingNode* ClippingNode::createWithScissorRect(const Rect& rect) {
    ClippingNode* node = create();
    node->setScissorRect(rect);
    return node;
}

ClippingNode::~ClippingNode() {
    // Others may still hold the stencil, so it is taken off the stage rather than left running
    // without this node.
    if (m_stencil && m_stencil->isRunning()) m_stencil->onExit();
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == m_stencil.get()) return;
    // The old stencil exits before the assignment, which may drop the last reference to it.
    if (m_stencil && m_stencil->isRunning()) m_stencil->onExit();
    m_stencil = stencil;
    if (m_stencil) {
        // Done here and in setAlphaThreshold, so the two setters work in either order.
        if (m_alphaThreshold < 1) applyAlphaTestProgram(m_stencil);
        if (isRunning()) m_stencil->onEnter();
    }
}

void ClippingNode::setAlphaThreshold(float threshold) {
    m_alphaThreshold = threshold;
    if (m_stencil && threshold < 1) applyAlphaTestProgram(m_stencil);
}

// With a threshold the stencil's textured pixels are tested by alpha; the backend reads the
// threshold from the stencil state into the program's "u_alphaValue".
void ClippingNode::applyAlphaTestProgram(Node* node) {
    GLProgram* alphaTest = ShaderCache::getInstance()->programForKey(GLProgram::SHADER_POSITION_TEXTURE_COLOR_ALPHA_TEST);
    GLProgram* textured = ShaderCache::getInstance()->programForKey(GLProgram::SHADER_POSITION_TEXTURE_COLOR);
    // Only nodes on the stock textured program are switched; one with another program keeps it.
    // Children are walked whatever their parent uses.
    if (node->getShaderProgram() == textured) node->setShaderProgram(alphaTest);
    for (const auto& child : node->getChildren()) applyAlphaTestProgram(child);
}

void ClippingNode::setScissorRect(const Rect& rect) {
    m_scissorRect = rect;
    m_scissorEnabled = true;
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (m_stencil) m_stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (m_stencil) m_stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (m_stencil) m_stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (m_stencil) m_stencil->onExit();
    Node::onExit();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    // Node::visit applies this node's transform itself, so it is given parentTransform below. The
    // scissor rectangle and the stencil need world.
    AffineTransform world = parentTransform.concat(nodeToParentTransform());
    if (m_scissorEnabled) {
        renderer.pushScissor(world.applyRect(m_scissorRect));
        Node::visit(renderer, parentTransform);
        renderer.popScissor();
        return;
    }
    if (!m_stencil) {
        // Nothing to clip with: the children show unclipped.
        Node::visit(renderer, parentTransform);
        return;
    }
    renderer.beginStencil(StencilState{m_alphaThreshold, m_inverted});
    m_stencil->visit(renderer, world);
    // What is drawn before this call shapes the region, and what follows is drawn through it, so
    // the order of these calls must stand.
    renderer.beginStencilContent();
    Node::visit(renderer, parentTransform);
    renderer.endStencil();
}

} // namespace eng
