/*
 * Checks clipping by stencil and by scissor rectangle, drawing into a texture, and the geometry of
 * drawn shapes. A headless renderer stands in for the screen and keeps a record of each draw with
 * its bounds, program, target and clip state. The tests build a small tree, run a frame and read
 * those records, which start afresh with each frame. The error count and the scissor depth show
 * whether the state pushed for clipping was also taken back.
 */
#include "VisualFixture.h"
#include "platform/GLProgram.h"
#include "scene/ClippingNode.h"
#include "scene/DrawNode.h"
#include "scene/RenderTexture.h"
#include "scene/Sprite.h"
#include "support/LogCapture.h"

using eng::HeadlessRenderer;
using eng::Rect;
using eng::Vec2;

namespace {

class ClippingNodeTest : public testsupport::VisualFixture {};

} // namespace

TEST_F(ClippingNodeTest, StencilIsDrawnAsAMaskBeforeTheClippedChildren) {
    eng::Scene* scene = runScene();
    // Held by a RefPtr so that the stencil can still be queried at the end, after its clipping
    // node has left the scene.
    eng::RefPtr<eng::DrawNode> square = eng::DrawNode::create();
    const Vec2 corners[] = {Vec2(0, 0), Vec2(60, 0), Vec2(60, 60), Vec2(0, 60)};
    square->drawPolygon(corners, 4, eng::Color4F(1, 1, 1, 1), 1, eng::Color4F(1, 1, 1, 1));
    eng::ClippingNode* clip = eng::ClippingNode::create(square);
    clip->setPosition(100, 200);
    eng::Sprite* inside = eng::Sprite::create("rgba_3x5.png");
    ASSERT_NE(inside, nullptr);
    clip->addChild(inside);
    scene->addChild(clip);
    EXPECT_TRUE(square->isRunning()) << "the stencil enters the stage with the clipping node";
    frames(1);
    const auto& recs = m_renderer.getRecords();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].kind, HeadlessRenderer::DrawKind::Triangles);
    EXPECT_EQ(recs[0].source, "polygon");
    EXPECT_TRUE(recs[0].stencilMask);
    EXPECT_EQ(recs[0].program, eng::GLProgram::SHADER_POSITION_COLOR);
    // The border is 1 wide and centred on the edge, so half of it lies outside: 100 + 0 - 0.5 =
    // 99.5.
    EXPECT_NEAR(recs[0].worldBounds.origin.x, 99.5f, 1e-4f) << "stencil in the clipping node's space, border included";
    EXPECT_FALSE(recs[1].stencilMask);
    // The sprite is drawn inside one active stencil level and is not itself part of the mask.
    EXPECT_EQ(recs[1].stencilDepth, 1);
    EXPECT_EQ(m_renderer.getStencilCount(), 1);
    EXPECT_EQ(m_renderer.getErrorCount(), 0);
    clip->removeFromParent();
    EXPECT_FALSE(square->isRunning());
}

TEST_F(ClippingNodeTest, AlphaThresholdPutsTheAlphaTestProgramOnTextureStencils) {
    eng::Sprite* mask = eng::Sprite::create("rgba_3x5.png");
    ASSERT_NE(mask, nullptr);
    eng::ClippingNode* clip = eng::ClippingNode::create(mask);
    EXPECT_EQ(mask->getShaderProgram()->getKey(), eng::GLProgram::SHADER_POSITION_TEXTURE_COLOR);
    // The setter switches the stencil's program at once; no frame has to run in between.
    clip->setAlphaThreshold(0.05f);
    clip->setInverted(true);
    EXPECT_EQ(mask->getShaderProgram()->getKey(), eng::GLProgram::SHADER_POSITION_TEXTURE_COLOR_ALPHA_TEST);
    EXPECT_TRUE(clip->isInverted());
}

TEST_F(ClippingNodeTest, ScissorRectClipsInWorldSpaceAndNests) {
    eng::Scene* scene = runScene();
    eng::ClippingNode* outer = eng::ClippingNode::createWithScissorRect(Rect(0, 0, 100, 50));
    outer->setPosition(10, 20);
    outer->setScale(2);
    // Lies in outer's doubled space, so its left edge is at 10 + 40 * 2 = 90. Outer ends at 10 +
    // 100 * 2 = 210, which leaves a common width of 120.
    eng::ClippingNode* inner = eng::ClippingNode::createWithScissorRect(Rect(40, 0, 100, 100));
    eng::Sprite* sprite = eng::Sprite::create("rgba_3x5.png");
    ASSERT_NE(sprite, nullptr);
    inner->addChild(sprite);
    outer->addChild(inner);
    scene->addChild(outer);
    frames(1);
    ASSERT_EQ(m_renderer.getRecords().size(), 1u);
    const auto& r = m_renderer.getRecords()[0];
    EXPECT_TRUE(r.scissored);
    EXPECT_EQ(r.scissor, Rect(90, 20, 120, 100)) << "outer (10,20)-(210,120) meets inner (90,20)-(290,220)";
    // Each rectangle pushed was popped again; a leftover one would clip whatever is drawn next.
    EXPECT_EQ(m_renderer.getScissorDepth(), 0);
    outer->setScissorEnabled(false);
    inner->setScissorEnabled(false);
    frames(1);
    ASSERT_EQ(m_renderer.getRecords().size(), 1u) << "nothing to clip with: shown unclipped";
    EXPECT_FALSE(m_renderer.getRecords()[0].scissored);
    EXPECT_EQ(m_renderer.getErrorCount(), 0);
}

TEST_F(ClippingNodeTest, RenderTextureRecordsItsPassAndShowsTheResult) {
    eng::Scene* scene = runScene();
    eng::RenderTexture* rt = eng::RenderTexture::create(8, 4);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getContentSize(), eng::Size(8, 4));
    eng::Sprite* mask = eng::Sprite::create("rgba_3x5.png");
    ASSERT_NE(mask, nullptr);
    // With these factors the mask adds no colour of its own and multiplies what is already in the
    // texture by its alpha.
    mask->setBlendFunc(eng::BlendFunc{eng::BlendFactor::ZERO, eng::BlendFactor::SRC_ALPHA});
    mask->setPosition(4, 2);
    // Opens the pass. Nodes may be visited only between this call and end(), which the last part
    // of the test relies on.
    rt->beginWithClear(0, 0, 0, 0.8f);
    rt->visitNode(mask);
    rt->end();
    ASSERT_EQ(m_renderer.getRecords().size(), 1u);
    EXPECT_EQ(m_renderer.getRecords()[0].target, rt->getTexture());
    EXPECT_EQ(m_renderer.getRecords()[0].blend.dst, eng::BlendFactor::SRC_ALPHA);
    EXPECT_EQ(m_renderer.getRenderTexturePassCount(), 1);
    EXPECT_EQ(m_renderer.getClearCount(), 1);
    const auto& px = rt->getTexture()->getPixels();
    // Byte 3 is the alpha of the first pixel: 0.8 * 255 = 204. Byte 0 is its red channel.
    EXPECT_EQ(px[3], 204) << "cleared to black at 0.8";
    EXPECT_EQ(px[0], 0);

    rt->setPosition(320, 480);
    scene->addChild(rt);
    frames(1);
    auto quads = m_renderer.recordsOfKind(HeadlessRenderer::DrawKind::Quad);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, "<target>");
    EXPECT_EQ(quads[0].target, nullptr) << "shown on screen";
    // Half of 8 by 4 is taken off the position: 320 - 4 = 316 and 480 - 2 = 478.
    EXPECT_EQ(quads[0].worldBounds, Rect(316, 478, 8, 4)) << "centred on the node";

    testsupport::LogCapture log;
    // No pass is open now, so both calls log a message and leave the renderer's error count alone.
    rt->end();
    rt->visitNode(mask);
    EXPECT_EQ(log.count("RENDERTEXTURE: "), 2);
    EXPECT_EQ(m_renderer.getErrorCount(), 0);
    EXPECT_EQ(eng::RenderTexture::create(0, 10), nullptr);
}

TEST_F(ClippingNodeTest, DrawNodeFillsAsAFanAndOutlinesEachEdge) {
    eng::DrawNode* shape = eng::DrawNode::create();
    const Vec2 corners[] = {Vec2(0, 0), Vec2(60, 0), Vec2(60, 60), Vec2(0, 60)};
    // Border width 0 gives no outline, so only the fill's triangles are counted: corners 0-1-2 and
    // 0-2-3, six indices.
    shape->drawPolygon(corners, 4, eng::Color4F(1, 0, 0, 1), 0, eng::Color4F());
    EXPECT_EQ(shape->getIndices().size(), 6u) << "two fan triangles";
    EXPECT_EQ(shape->getVertices()[0].color, eng::Color4B(255, 0, 0, 255));
    shape->drawPolygon(corners, 4, eng::Color4F(0, 0, 0, 0), 2, eng::Color4F(1, 1, 1, 1));
    // Shapes accumulate over calls: 6 from the fill before, plus 4 edges of 6 indices each, makes
    // 30.
    EXPECT_EQ(shape->getIndices().size(), 6u + 4 * 6) << "a transparent fill adds nothing, each edge two triangles";
    shape->drawPolygon(corners, 2, eng::Color4F(1, 1, 1, 1), 1, eng::Color4F(1, 1, 1, 1));
    EXPECT_EQ(shape->getIndices().size(), 30u) << "fewer than three corners is no polygon";
    shape->setOpacity(128);
    eng::Scene* scene = runScene();
    scene->addChild(shape);
    frames(1);
    auto tris = m_renderer.recordsOfKind(HeadlessRenderer::DrawKind::Triangles);
    // All shapes of the node go out in a single draw, whose bounds reach 1 beyond the 60 by 60
    // square because half of the 2 wide border lies outside.
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_EQ(tris[0].color.a, 128) << "node opacity scales the shapes";
    EXPECT_EQ(tris[0].worldBounds, Rect(-1, -1, 62, 62));
    shape->clear();
    frames(1);
    EXPECT_TRUE(m_renderer.getRecords().empty());
}
