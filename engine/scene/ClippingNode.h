// Shows its children only inside a region. Two ways:
// - a stencil node: its drawn pixels (those with alpha above the threshold, when the
//   threshold is below 1) form the region, or everything outside them when inverted. The
//   stencil is not a child; it is placed in the clipping node's space and enters and leaves
//   the stage with it.
// - a scissor rectangle in the node's own space (what scroll views use): drawing outside
//   its world-space box is cut off. Nested scissors intersect.
// With neither (no stencil, scissor off) the children show unclipped.
#pragma once

#include "base/RefPtr.h"
#include "render/Renderer.h"
#include "scene/Node.h"

namespace eng {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    // Scissor mode with the rectangle in the node's space.
    static ClippingNode* createWithScissorRect(const Rect& rect);

    void setStencil(Node* stencil);
    Node* getStencil() const { return m_stencil.get(); }
    void setInverted(bool inverted) { m_inverted = inverted; }
    bool isInverted() const { return m_inverted; }
    // Pixels of the stencil with alpha at or below it do not count; 1 keeps every drawn pixel.
    void setAlphaThreshold(float threshold);
    float getAlphaThreshold() const { return m_alphaThreshold; }

    // Switches to scissor mode (the stencil, if any, is ignored while it is on).
    void setScissorRect(const Rect& rect);
    const Rect& getScissorRect() const { return m_scissorRect; }
    void setScissorEnabled(bool enabled) { m_scissorEnabled = enabled; }
    bool isScissorEnabled() const { return m_scissorEnabled; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

    ~ClippingNode() override;

private:
    ClippingNode() = default;
    void applyAlphaTestProgram(Node* node);

    RefPtr<Node> m_stencil;
    bool m_inverted = false;
    float m_alphaThreshold = 1;
    Rect m_scissorRect;
    bool m_scissorEnabled = false;
};

} // namespace eng
