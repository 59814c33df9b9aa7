/*
 * Tests the headless renderer and the shader programs it names in its records. The renderer takes
 * the usual sequence of frame, scissor, stencil and render texture calls, and stores with each
 * draw the state that was current at that moment; calls out of balance are counted as errors and
 * logged. The shader tests check what linking demands of the source text and how the shared cache
 * keeps, reloads and drops programs.
 */
#include "base/AutoreleasePool.h"
#include "platform/GLProgram.h"
#include "platform/ShaderCache.h"
#include "platform/Texture2D.h"
#include "render/HeadlessRenderer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using eng::HeadlessRenderer;

namespace {

// The corners start at the local origin and the place is set in the transform alone, so the
// recorded world bounds are right only if the renderer applies the transform.
eng::QuadCommand quadAt(float x, float y, float w, float h, eng::GLProgram* program) {
    eng::QuadCommand q;
    q.quad.bl.position = {0, 0};
    q.quad.br.position = {w, 0};
    q.quad.tl.position = {0, h};
    q.quad.tr.position = {w, h};
    q.transform.tx = x;
    q.transform.ty = y;
    q.program = program;
    return q;
}

} // namespace

TEST(HeadlessRenderer, RecordsEachDrawWithItsProgramScissorStencilAndTarget) {
    HeadlessRenderer r;
    auto* textured = eng::ShaderCache::getInstance()->programForKey(eng::GLProgram::SHADER_POSITION_TEXTURE_COLOR);
    auto* alphaTest =
        eng::ShaderCache::getInstance()->programForKey(eng::GLProgram::SHADER_POSITION_TEXTURE_COLOR_ALPHA_TEST);
    ASSERT_NE(textured, nullptr);
    ASSERT_NE(alphaTest, nullptr);
    // Held by a RefPtr so that the target is still alive when its address and pixels are checked
    // after the frame.
    eng::RefPtr<eng::Texture2D> target = eng::Texture2D::createRenderTarget(4, 4);

    r.beginFrame();
    r.drawQuad(quadAt(10, 20, 30, 40, textured));
    r.pushScissor(eng::Rect(0, 0, 100, 100));
    r.pushScissor(eng::Rect(50, 50, 100, 100));
    r.beginStencil(eng::StencilState{0.5f, false});
    // Drawn between beginStencil and beginStencilContent, so this quad shapes the mask; the next
    // one is content and is drawn at stencil depth 1.
    r.drawQuad(quadAt(0, 0, 1, 1, alphaTest));
    r.beginStencilContent();
    r.drawQuad(quadAt(0, 0, 1, 1, textured));
    r.endStencil();
    // Both scissors are popped before the render texture begins, which is why the last record must
    // be unscissored.
    r.popScissor();
    r.popScissor();
    r.beginRenderTexture(target);
    r.clearRenderTexture(eng::Color4F(0, 0, 0, 0.8f));
    r.drawQuad(quadAt(0, 0, 1, 1, textured));
    r.endRenderTexture();
    r.endFrame();

    const auto& rec = r.getRecords();
    // Four quads were drawn; the clear leaves no record of its own.
    ASSERT_EQ(rec.size(), 4u);
    EXPECT_EQ(rec[0].worldBounds, eng::Rect(10, 20, 30, 40));
    EXPECT_FALSE(rec[0].scissored);
    EXPECT_EQ(rec[1].program, eng::GLProgram::SHADER_POSITION_TEXTURE_COLOR_ALPHA_TEST);
    EXPECT_TRUE(rec[1].stencilMask);
    // (0,0) to (100,100) and (50,50) to (150,150) share the square from (50,50) to (100,100),
    // which has size 50x50.
    EXPECT_EQ(rec[1].scissor, eng::Rect(50, 50, 50, 50)) << "nested scissors intersect";
    EXPECT_FALSE(rec[2].stencilMask);
    EXPECT_EQ(rec[2].stencilDepth, 1);
    EXPECT_EQ(rec[3].target, target.get());
    EXPECT_FALSE(rec[3].scissored);
    EXPECT_EQ(r.getDrawCountForProgram(eng::GLProgram::SHADER_POSITION_TEXTURE_COLOR), 3);
    EXPECT_EQ(r.getFrameCount(), 1);
    EXPECT_EQ(r.getErrorCount(), 0);
    // Clearing a target really fills its pixels.
    EXPECT_EQ(target->getPixels()[3], 204);

    r.beginFrame();
    EXPECT_TRUE(r.getRecords().empty()) << "records are per frame";
    r.endFrame();
    EXPECT_EQ(r.getDrawCount(HeadlessRenderer::DrawKind::Quad), 4) << "totals run on";
    // There is no fixture here, so the test gives up its own reference and empties the autorelease
    // pool itself.
    target.reset();
    eng::AutoreleasePool::current().clear();
}

TEST(HeadlessRenderer, UnbalancedStateCallsAreLoggedNotFatal) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas can capture nothing and work only on the
        // renderer they are given.
        void (*run)(HeadlessRenderer&);
    };
    const Case cases[] = {
        {"pop without push", [](HeadlessRenderer& r) { r.popScissor(); }},
        {"end stencil without begin", [](HeadlessRenderer& r) { r.endStencil(); }},
        {"stencil content twice",
         [](HeadlessRenderer& r) {
             // Begin and end are in balance here, so the second beginStencilContent is the single
             // error counted.
             r.beginStencil({});
             r.beginStencilContent();
             r.beginStencilContent();
             r.endStencil();
         }},
        {"render texture without target", [](HeadlessRenderer& r) { r.beginRenderTexture(nullptr); }},
        {"clear outside a pass", [](HeadlessRenderer& r) { r.clearRenderTexture({}); }},
        {"frame ends with scissor open",
         [](HeadlessRenderer& r) {
             r.beginFrame();
             r.pushScissor({});
             r.endFrame();
         }},
        {"bad triangle index",
         [](HeadlessRenderer& r) {
             // Two vertices allow the indices 0 and 1; index 2 points past the end and the whole
             // draw is dropped.
             eng::TrianglesCommand t;
             t.vertices.resize(2);
             t.indices = {0, 1, 2};
             r.drawTriangles(t);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        // A new renderer for each case: its error count starts at zero and no open scissor or
        // stencil carries over.
        HeadlessRenderer r;
        c.run(r);
        EXPECT_EQ(r.getErrorCount(), 1);
        EXPECT_TRUE(log.contains("RENDER: "));
        EXPECT_EQ(r.getDrawCount(), 0);
    }
}

// Names must match as whole words: a_xy and b_a_x contain a_x but do not declare it. One precision
// word may stand before the type, while a missing type or two precision words fail. Tabs, line
// breaks and spaces count alike, so main may have its bracket on the next line.
TEST(ShaderCache, LinkReadsMainAndAttributeDeclarationsAsWords) {
    struct Case {
        const char* vertex;
        bool links;
    };
    // Every program binds the attribute "a_x".
    const Case cases[] = {
        {"attribute vec2 a_x;\nvoid main() {}", true},
        {"attribute highp vec2 a_x ;\nvoid\tmain\n(void) {}", true},
        {"attribute vec2 a_xy;\nvoid main() {}", false},
        {"attribute vec2 b_a_x;\nvoid main() {}", false},
        {"attributes vec2 a_x;\nvoid main() {}", false},
        {"attribute a_x;\nvoid main() {}", false},
        {"attribute lowp highp vec2 a_x;\nvoid main() {}", false},
        {"attribute vec2 a_x;\nvoidmain() {}", false},
        {"attribute vec2 a_x;\nvoid main_() {}", false},
    };
    testsupport::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertex);
        eng::GLProgram* program = eng::GLProgram::create(c.vertex, "void main() {}");
        ASSERT_NE(program, nullptr);
        // Must come before link(), which looks for a declaration of each bound name in the vertex
        // source.
        program->bindAttribLocation("a_x", 0);
        EXPECT_EQ(program->link(), c.links);
    }
}

TEST(ShaderCache, KeepsProgramsByKeyAndChecksThemOnLink) {
    auto* cache = eng::ShaderCache::getInstance();
    const std::string vs = cache->defaultVertexSource();
    eng::GLProgram* grey = eng::GLProgram::create(vs, "void main() { gl_FragColor = vec4(0.5); }");
    ASSERT_NE(grey, nullptr);
    grey->bindAttribLocation(eng::GLProgram::ATTRIBUTE_NAME_POSITION, 0);
    grey->bindAttribLocation(eng::GLProgram::ATTRIBUTE_NAME_TEX_COORD, 2);
    EXPECT_TRUE(grey->link());
    cache->addProgram(grey, "grey");
    EXPECT_EQ(cache->programForKey("grey"), grey);
    // The program was created without a key; addProgram gives it the one it is stored under.
    EXPECT_EQ(grey->getKey(), "grey");
    EXPECT_EQ(cache->programForKey("nothing"), nullptr);

    testsupport::LogCapture log;
    eng::GLProgram* broken = eng::GLProgram::create(vs, "gl_FragColor = vec4(1.0);");
    ASSERT_NE(broken, nullptr);
    // Creation accepts a fragment source without main; the fault shows up only at the link.
    EXPECT_FALSE(broken->link());
    eng::GLProgram* unbound = eng::GLProgram::create(vs, "void main() {}");
    // The default vertex source declares no a_normal, so binding that name makes the link fail.
    unbound->bindAttribLocation("a_normal", 3);
    EXPECT_FALSE(unbound->link());
    EXPECT_EQ(eng::GLProgram::create("", "void main() {}"), nullptr);
    // One line each for the missing main, the undeclared attribute and the empty vertex source.
    EXPECT_EQ(log.lines().size(), 3u);

    // Reloading rebuilds the engine's programs in place and keeps the game's.
    eng::GLProgram* standard = cache->programForKey(eng::GLProgram::SHADER_POSITION_TEXTURE_COLOR);
    // Same address and a higher version after the reload: code that holds the pointer goes on
    // working and can still tell that the program was rebuilt.
    unsigned version = standard->getVersion();
    cache->reloadDefaultShaders();
    EXPECT_EQ(cache->programForKey(eng::GLProgram::SHADER_POSITION_TEXTURE_COLOR), standard);
    EXPECT_GT(standard->getVersion(), version);
    EXPECT_TRUE(standard->isLinked());
    EXPECT_EQ(cache->programForKey("grey"), grey);
    // Unlike a reload, a reset drops added programs too, so grey is not used after this.
    cache->reset();
    EXPECT_EQ(cache->programForKey("grey"), nullptr);
    eng::AutoreleasePool::current().clear();
}
