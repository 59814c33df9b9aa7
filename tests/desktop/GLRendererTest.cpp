// The OpenGL renderer in a window on a virtual X display, checked pixel by pixel: colour
// layers and their blending, scissor and stencil clipping (plain and inverted), render
// textures (right way up, with the blend factors a node sets), and shader programs compiled
// from their source, with a faulty one logged and drawn with the engine's program instead;
// nine-slice sprites, bitmap-font labels and particle systems where their nodes say.
#include "VirtualDisplay.h"
#include "support/LogCapture.h"

#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "platform/GLProgram.h"
#include "platform/sdl/SDLWindow.h"
#include "render/sdl/GLRenderer.h"
#include "scene/ClippingNode.h"
#include "scene/LabelTTF.h"
#include "scene/LayerColor.h"
#include "scene/ProgressTimer.h"
#include "scene/Sprite.h"
#include "platform/Texture2D.h"
#include "scene/RenderTexture.h"
#include "scene/Scene.h"
#include "platform/Image.h"
#include "scene/LabelBMFont.h"
#include "scene/ParticleConfig.h"
#include "scene/ParticleSystem.h"
#include "scene/Scale9Sprite.h"
#include "scene/SpriteFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Window 480x720 showing the 640x960 design area: 0.75 pixels per point.
constexpr float kScale = 0.75f;

struct Rgb {
    int r, g, b;
};

class GLRendererTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!onPath("Xvfb")) {
            s_skip = "Xvfb is not installed (scripts/setup.sh installs it)";
            return;
        }
        s_display = new VirtualDisplay();
        if (!s_display->start()) {
            s_skip = "Xvfb does not start";
            return;
        }
        setenv("DISPLAY", s_display->name().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete s_display;
        s_display = nullptr;
    }
    void SetUp() override {
        if (!s_skip.empty())
            GTEST_SKIP() << s_skip;
        eng::Director::getInstance()->reset();
        m_window = std::make_unique<eng::SDLWindow>();
        ASSERT_TRUE(m_window->open(eng::SDLWindow::Options()));
        eng::Director::getInstance()->setDesignResolutionSize(640, 960, eng::ResolutionPolicy::ShowAll);
        m_scene = eng::Scene::create();
    }
    void TearDown() override {
        m_scene.reset();
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::current().clear();
        m_window.reset();
    }
    // Draws the scene once and reads the window back.
    void draw() {
        eng::Renderer& r = *eng::Director::getInstance()->getRenderer();
        r.beginFrame();
        m_scene->visit(r, eng::AffineTransform());
        r.endFrame();
        ASSERT_TRUE(m_window->capture(m_width, m_height, m_pixels));
    }
    // The colour at a design point.
    Rgb at(float x, float y) const {
        const int px = int(x * kScale), py = m_height - 1 - int(y * kScale);
        const unsigned char* p = &m_pixels[(size_t(py) * m_width + px) * 4];
        return {p[0], p[1], p[2]};
    }
    static void expectColour(const Rgb& got, int r, int g, int b, const char* where) {
        EXPECT_NEAR(got.r, r, 3) << where;
        EXPECT_NEAR(got.g, g, 3) << where;
        EXPECT_NEAR(got.b, b, 3) << where;
    }

    static VirtualDisplay* s_display;
    static std::string s_skip;
    std::unique_ptr<eng::SDLWindow> m_window;
    eng::RefPtr<eng::Scene> m_scene;
    int m_width = 0, m_height = 0;
    std::vector<unsigned char> m_pixels;
};

VirtualDisplay* GLRendererTest::s_display = nullptr;
std::string GLRendererTest::s_skip;

TEST_F(GLRendererTest, ColourLayersBlendByTheirOpacity) {
    m_scene->addChild(eng::LayerColor::create(eng::Color4B(0, 0, 255, 255), 640, 960));
    eng::LayerColor* half = eng::LayerColor::create(eng::Color4B(255, 0, 0, 255), 320, 480);
    half->setPosition(320, 0);
    half->setOpacity(128);
    m_scene->addChild(half);
    draw();
    EXPECT_EQ(m_width, 480);
    EXPECT_EQ(m_height, 720);
    expectColour(at(100, 800), 0, 0, 255, "outside the red layer");
    expectColour(at(480, 240), 128, 0, 127, "half-transparent red over blue");
}

TEST_F(GLRendererTest, ScissorAndStencilClipTheirChildren) {
    m_scene->addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), 640, 960));
    // Scissor: a 200x200 window at (100, 100) onto a full-screen green layer.
    eng::ClippingNode* scissor = eng::ClippingNode::createWithScissorRect(eng::Rect(100, 100, 200, 200));
    scissor->addChild(eng::LayerColor::create(eng::Color4B(0, 255, 0, 255), 640, 960));
    m_scene->addChild(scissor);
    // Stencil: a 100x100 mask at (400, 600); inside it red, around it (inverted) white.
    for (bool inverted : {false, true}) {
        eng::LayerColor* mask = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), 100, 100);
        mask->setPosition(400, 600);
        eng::ClippingNode* stencil = eng::ClippingNode::create(mask);
        stencil->setInverted(inverted);
        eng::LayerColor* content = inverted
                                       ? eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), 300, 300)
                                       : eng::LayerColor::create(eng::Color4B(255, 0, 0, 255), 300, 300);
        content->setPosition(300, 500);
        stencil->addChild(content);
        m_scene->addChild(stencil);
    }
    draw();
    expectColour(at(200, 200), 0, 255, 0, "inside the scissor");
    expectColour(at(50, 50), 0, 0, 0, "below and left of the scissor");
    expectColour(at(350, 200), 0, 0, 0, "right of the scissor");
    expectColour(at(450, 650), 255, 0, 0, "inside the stencil mask");
    expectColour(at(350, 550), 255, 255, 255, "inverted: around the mask");
    expectColour(at(450, 850), 0, 0, 0, "outside both contents");
}

TEST_F(GLRendererTest, RenderTextureKeepsItsPictureUprightAndUsesTheNodesBlend) {
    m_scene->addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), 640, 960));
    eng::RefPtr<eng::RenderTexture> target = eng::RenderTexture::create(200, 200);
    ASSERT_TRUE(target);
    target->beginWithClear(0, 0, 1, 1);
    // Red in the upper half of the texture.
    eng::RefPtr<eng::LayerColor> top = eng::LayerColor::create(eng::Color4B(255, 0, 0, 255), 200, 100);
    top->setPosition(0, 100);
    target->visitNode(top.get());
    // Additive green over the lower half: blue + green.
    eng::RefPtr<eng::LayerColor> add = eng::LayerColor::create(eng::Color4B(0, 255, 0, 255), 200, 100);
    add->setBlendFunc(eng::BlendFunc::additive());
    target->visitNode(add.get());
    target->end();
    target->setPosition(320, 480); // centred
    m_scene->addChild(target.get());
    draw();
    expectColour(at(320, 540), 255, 0, 0, "upper half of the texture");
    expectColour(at(320, 420), 0, 255, 255, "lower half: green added to blue");
    expectColour(at(100, 100), 0, 0, 0, "outside the texture");
}

TEST_F(GLRendererTest, ShaderProgramsAreCompiledFromTheirSource) {
    const std::string vertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
void main() { gl_Position = u_MVPMatrix * a_position; v_color = a_color; }
)";
    // Shows the brightness of the colour in grey, scaled by a uniform.
    const std::string grey = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_color;
uniform float u_gain;
void main() { float l = dot(v_color.rgb, vec3(0.299, 0.587, 0.114)) * u_gain; gl_FragColor = vec4(l, l, l, 1.0); }
)";
    eng::GLProgram* program = eng::GLProgram::create(vertex, grey);
    ASSERT_TRUE(program);
    program->setKey("test_grey");
    ASSERT_TRUE(program->link());
    program->setUniform("u_gain", {0.5f});
    eng::LayerColor* left = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), 320, 960);
    left->setShaderProgram(program);
    m_scene->addChild(left);

    eng::GLProgram* broken =
        eng::GLProgram::create(vertex, "void main() { gl_FragColor = undefined_thing; }");
    ASSERT_TRUE(broken);
    broken->setKey("test_broken");
    broken->link();
    eng::LayerColor* right = eng::LayerColor::create(eng::Color4B(0, 200, 0, 255), 320, 960);
    right->setPosition(320, 0);
    right->setShaderProgram(broken);
    m_scene->addChild(right);

    testsupport::LogCapture log;
    draw();
    expectColour(at(100, 480), 128, 128, 128, "white through the grey program at half gain");
    // The faulty program is reported and the layer still shows in its own colour.
    expectColour(at(500, 480), 0, 200, 0, "drawn with the engine's program");
    EXPECT_TRUE(log.contains("program \"test_broken\" does not compile") ||
                log.contains("shader of program \"test_broken\" does not compile"));
}

} // namespace

namespace {

// A texture of one colour, left half red and right half blue, in memory.
eng::Texture2D* halves(int w, int h) {
    std::vector<unsigned char> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = x < w / 2 ? 255 : 0;
            p[2] = x < w / 2 ? 0 : 255;
            p[1] = 0;
            p[3] = 255;
        }
    return eng::Texture2D::createWithData(w, h, std::move(rgba));
}

TEST_F(GLRendererTest, SpritesProgressTimersAndTextShowWhereTheNodesSay) {
    m_scene->addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), 640, 960));
    // A sprite turned half way round: its red half comes out on the right.
    eng::Texture2D* texture = halves(64, 64);
    ASSERT_TRUE(texture);
    texture->setAliasTexParameters();
    eng::Sprite* turned = eng::Sprite::createWithTexture(texture);
    turned->setPosition(160, 800);
    turned->setScale(2);
    turned->setRotation(180);
    m_scene->addChild(turned);
    // A bar timer filling from the left to 50 %: the left half of its sprite only.
    eng::ProgressTimer* bar = eng::ProgressTimer::create(eng::Sprite::createWithTexture(halves(200, 40)));
    bar->setType(eng::ProgressTimer::Type::Bar);
    bar->setMidpoint(eng::Vec2(0, 0.5f));
    bar->setBarChangeRate(eng::Vec2(1, 0));
    bar->setPercentage(50);
    bar->setPosition(320, 500);
    m_scene->addChild(bar);
    // A radial timer at 25 %: a quarter, clockwise from twelve o'clock.
    eng::ProgressTimer* radial = eng::ProgressTimer::create(eng::Sprite::createWithTexture(halves(200, 200)));
    radial->setType(eng::ProgressTimer::Type::Radial);
    radial->setPercentage(25);
    radial->setPosition(320, 250);
    m_scene->addChild(radial);
    // White text in a system font, coloured yellow by the label.
    eng::LabelTTF* label = eng::LabelTTF::create("MMMM", "Arial", 60);
    ASSERT_TRUE(label);
    label->setColor(eng::Color3B(255, 255, 0));
    label->setAnchorPoint(eng::Vec2(0, 0));
    label->setPosition(400, 760);
    m_scene->addChild(label);
    draw();

    expectColour(at(130, 800), 0, 0, 255, "left of the turned sprite");
    expectColour(at(190, 800), 255, 0, 0, "right of the turned sprite");
    expectColour(at(260, 500), 255, 0, 0, "filled part of the bar");
    expectColour(at(380, 500), 0, 0, 0, "unfilled part of the bar");
    expectColour(at(360, 310), 0, 0, 255, "upper right quarter of the radial timer");
    expectColour(at(280, 310), 0, 0, 0, "upper left, not reached at 25 %");
    expectColour(at(360, 190), 0, 0, 0, "lower right, not reached at 25 %");
    // Some pixels of the text are yellow, none of it spills below its box.
    int yellow = 0;
    for (float x = 400; x < 400 + label->getContentSize().width; x += 1)
        for (float y = 760; y < 760 + label->getContentSize().height; y += 1) {
            const Rgb c = at(x, y);
            yellow += c.r > 200 && c.g > 200 && c.b < 60;
        }
    EXPECT_GT(yellow, 100);
    EXPECT_GT(label->getContentSize().width, 150); // measured with the real glyphs
    expectColour(at(420, 740), 0, 0, 0, "below the label");
}

} // namespace

namespace {

// A 30x30 picture cut in nine: red 10x10 corners, green edges, a blue middle.
eng::Texture2D* nineZones() {
    std::vector<unsigned char> rgba(30 * 30 * 4);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const int outside = (x < 10 || x >= 20) + (y < 10 || y >= 20);
            unsigned char* p = &rgba[(size_t(y) * 30 + x) * 4];
            p[0] = outside == 2 ? 255 : 0;
            p[1] = outside == 1 ? 255 : 0;
            p[2] = outside == 0 ? 255 : 0;
            p[3] = 255;
        }
    return eng::Texture2D::createWithData(30, 30, std::move(rgba));
}

TEST_F(GLRendererTest, NineSliceSpritesStretchTheirMiddleAndKeepTheirCorners) {
    m_scene->addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), 640, 960));
    eng::Texture2D* texture = nineZones();
    ASSERT_TRUE(texture);
    texture->setAliasTexParameters();
    eng::Scale9Sprite* panel =
        eng::Scale9Sprite::createWithSpriteFrame(eng::SpriteFrame::create(texture), eng::Rect(10, 10, 10, 10));
    ASSERT_TRUE(panel);
    panel->setPreferredSize(eng::Size(300, 160));
    panel->setAnchorPoint(eng::Vec2(0, 0));
    panel->setPosition(100, 600);
    m_scene->addChild(panel);
    draw();

    // Design point -> what the 300x160 panel at (100, 600) shows there.
    const struct {
        float x, y;
        Rgb want;
        const char* where;
    } cases[] = {
        {105, 605, {255, 0, 0}, "bottom-left corner"},     {395, 755, {255, 0, 0}, "top-right corner"},
        {116, 605, {0, 255, 0}, "bottom edge, just past the corner (a stretched whole picture is red here)"},
        {250, 605, {0, 255, 0}, "bottom edge, middle"},    {105, 680, {0, 255, 0}, "left edge, stretched up"},
        {384, 680, {0, 0, 255}, "middle, near the right edge"}, {250, 680, {0, 0, 255}, "middle"},
        {250, 775, {0, 0, 0}, "above the panel"},          {410, 680, {0, 0, 0}, "right of the panel"},
    };
    for (const auto& c : cases)
        expectColour(at(c.x, c.y), c.want.r, c.want.g, c.want.b, c.where);
}

TEST_F(GLRendererTest, BitmapFontLabelsDrawEachGlyphAtItsAdvance) {
    // A font of two glyphs: "A" a full 16x16 block, "B" a block whose top half only is inked;
    // each advances 20 pixels.
    const std::string dir = ::testing::TempDir() + "zelvo_bmfont_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    std::vector<unsigned char> page(32 * 16 * 4, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            if (x < 16 || y < 8)
                std::fill_n(&page[(size_t(y) * 32 + x) * 4], 4, 255);
    ASSERT_TRUE(eng::Image::writePNG(dir + "/blocks.png", 32, 16, page));
    {
        std::ofstream fnt(dir + "/blocks.fnt");
        fnt << "info face=\"blocks\" size=16\ncommon lineHeight=16 base=16 scaleW=32 scaleH=16 pages=1\n"
               "page id=0 file=\"blocks.png\"\nchars count=2\n"
               "char id=65 x=0 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=20 page=0\n"
               "char id=66 x=16 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=20 page=0\n";
    }
    m_scene->addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), 640, 960));
    eng::LabelBMFont* label = eng::LabelBMFont::create("AB", dir + "/blocks.fnt");
    ASSERT_TRUE(label);
    label->setAnchorPoint(eng::Vec2(0, 0));
    label->setScale(4);
    label->setColor(eng::Color3B(0, 255, 0));
    label->setPosition(100, 300);
    m_scene->addChild(label);
    draw();
    std::system(("rm -rf '" + dir + "'").c_str());

    // At scale 4: "A" covers x 100..164, the gap 164..180, "B" 180..244; y 300..364.
    expectColour(at(132, 332), 0, 255, 0, "inside A, tinted by the label");
    expectColour(at(172, 332), 0, 0, 0, "between the glyphs");
    expectColour(at(212, 350), 0, 255, 0, "top half of B");
    expectColour(at(212, 314), 0, 0, 0, "bottom half of B, not inked");
    expectColour(at(260, 332), 0, 0, 0, "after the text");
    EXPECT_NEAR(label->getContentSize().height, 16, 0.01);
}

TEST_F(GLRendererTest, ParticlesAreDrawnWhereTheirSimulationMovesThem) {
    m_scene->addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), 640, 960));
    // Red squares of 24 points shot to the right at 200 points a second; the rate owes all
    // fifty in the first twentieth of a second, and they live long enough to be seen.
    eng::ParticleConfig config;
    config.maxParticles = 50;
    config.emissionRate = 1000;
    config.life = 10;
    config.angle = 0;
    config.speed = 200;
    config.startSize = 24;
    config.startColor = eng::Color4F(1, 0, 0, 1);
    config.endColor = eng::Color4F(1, 0, 0, 1);
    eng::ParticleSystem* particles = eng::ParticleSystem::createWithConfig(config);
    ASSERT_TRUE(particles);
    particles->setPosition(100, 300);
    m_scene->addChild(particles);
    particles->update(0.05f);
    particles->update(1.0f);
    draw();

    // After 1.05 s the squares have travelled 210 points: they cover x 298..322.
    expectColour(at(310, 300), 255, 0, 0, "the particles, 210 points along");
    expectColour(at(100, 300), 0, 0, 0, "the emitter, left behind");
    expectColour(at(280, 300), 0, 0, 0, "behind the particles");
    expectColour(at(310, 330), 0, 0, 0, "above the particles' line");
    expectColour(at(340, 300), 0, 0, 0, "beyond the particles");
}

} // namespace
