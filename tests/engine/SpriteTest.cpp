/*
 * Tests sprites from the picture to the recorded draw. A sheet puts named frames into a shared
 * cache, sprites take their size, texture and quad from a frame, a file or a rectangle, and the
 * headless renderer shows what was drawn where. The geometry tests compare corners in points with
 * y upwards and texture coordinates with v downwards. Others cover refused sheets, batches,
 * nine-part panels and a class derived from Sprite.
 */
#include "VisualFixture.h"
#include "platform/GLProgram.h"
#include "scene/Scale9Sprite.h"
#include "scene/Sprite.h"
#include "scene/SpriteBatchNode.h"
#include "scene/SpriteFrameCache.h"
#include "support/LogCapture.h"

using eng::HeadlessRenderer;
using eng::Rect;
using eng::RefPtr;
using eng::Size;
using eng::Sprite;
using eng::Vec2;

namespace {

class SpriteTest : public testsupport::VisualFixture {};

// Compares with a small tolerance, since positions and texture coordinates come from float
// arithmetic.
void expectNear(const Vec2& a, const Vec2& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
}

} // namespace

TEST_F(SpriteTest, ContentSizeIsTheRealPictureSize) {
    // The table below creates its sprites at once, so the frame names must already be in the
    // cache.
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    struct Case {
        const char* what;
        Sprite* sprite;
        Size size;
    };
    // Sizes are those of the picture as shown: the rotated frame is stored as 32x16 but counts as
    // 16x32, and the trimmed one counts as its full 20x16 although only 10x10 is stored.
    const Case cases[] = {
        {"image file", Sprite::create("rgba_3x5.png"), Size(3, 5)},
        {"jpeg file", Sprite::create("photo_6x4.jpg"), Size(6, 4)},
        {"rectangle of a file", Sprite::create("sheet_64x32.png", Rect(2, 3, 10, 7)), Size(10, 7)},
        {"sheet frame", Sprite::createWithSpriteFrameName("white.png"), Size(32, 32)},
        {"rotated sheet frame", Sprite::createWithSpriteFrameName("green_rot.png"), Size(16, 32)},
        {"trimmed sheet frame", Sprite::createWithSpriteFrameName("trimmed.png"), Size(20, 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.sprite, nullptr);
        EXPECT_EQ(c.sprite->getContentSize(), c.size);
        EXPECT_EQ(c.sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    }
}

TEST_F(SpriteTest, QuadPlacesTrimmedRotatedAndFlippedPicturesExactly) {
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    // Trimmed: the 10x10 rectangle sits centred in 20x16, moved by the offset (2, -1).
    Sprite* trimmed = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(trimmed, nullptr);
    eng::Quad q = trimmed->getQuad();
    // Left: (20 - 10) / 2 + 2 = 7. Bottom: (16 - 10) / 2 - 1 = 2. Adding the 10x10 rectangle gives
    // (17, 12) for the top right.
    expectNear(q.bl.position, Vec2(7, 2), "trimmed bottom left");
    expectNear(q.tr.position, Vec2(17, 12), "trimmed top right");
    // The rectangle is stored at x 36..46, y 20..30 of the 64x32 sheet. v grows downwards, so the
    // top edge has the smaller value.
    expectNear(q.tl.texCoord, Vec2(36.0f / 64, 20.0f / 32), "trimmed top left texel");
    expectNear(q.br.texCoord, Vec2(46.0f / 64, 30.0f / 32), "trimmed bottom right texel");
    trimmed->setFlipX(true);
    // q is a copy, so the quad has to be fetched again after each change.
    q = trimmed->getQuad();
    // The right margin was 20 - 17 = 3 and becomes the left one; the vertical place stays the
    // same.
    expectNear(q.bl.position, Vec2(3, 2), "flipping mirrors the trimmed margin");
    expectNear(q.bl.texCoord, Vec2(46.0f / 64, 30.0f / 32), "flipped: bottom left shows the right edge");

    // Rotated: stored turned clockwise in x 32..64, y 0..16 of the sheet.
    Sprite* turned = Sprite::createWithSpriteFrameName("green_rot.png");
    ASSERT_NE(turned, nullptr);
    q = turned->getQuad();
    // The stored area covers u 0.5..1 and v 0..0.5. Turned clockwise, the shown top edge runs down
    // the stored right edge, so the top left is at (1, 0).
    expectNear(q.tl.texCoord, Vec2(1, 0), "shown top left is stored top right");
    expectNear(q.bl.texCoord, Vec2(0.5f, 0), "shown bottom left is stored top left");
    expectNear(q.tr.texCoord, Vec2(1, 0.5f), "shown top right is stored bottom right");
    expectNear(q.br.texCoord, Vec2(0.5f, 0.5f), "shown bottom right is stored bottom left");
    turned->setFlipY(true);
    q = turned->getQuad();
    // The vertical flip works on the picture as shown, not as stored: bottom left takes the value
    // the top left had before.
    expectNear(q.bl.texCoord, Vec2(1, 0), "flipped vertically: bottom left shows the top left");

    // Colour and opacity reach the vertices.
    turned->setColor(eng::Color3B(10, 20, 30));
    turned->setOpacity(40);
    q = turned->getQuad();
    EXPECT_EQ(q.tr.color, eng::Color4B(10, 20, 30, 40));
}

TEST_F(SpriteTest, DrawnOncePerFrameWithItsShaderBlendAndTexture) {
    eng::Scene* scene = runScene();
    Sprite* sprite = Sprite::create("rgba_3x5.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(100, 50);
    sprite->setScale(2);
    sprite->setBlendFunc(eng::BlendFunc::additive());
    scene->addChild(sprite);
    frames(3);
    ASSERT_EQ(m_renderer.getRecords().size(), 1u) << "one quad in the last frame";
    const auto& r = m_renderer.getRecords()[0];
    EXPECT_EQ(r.kind, HeadlessRenderer::DrawKind::Quad);
    EXPECT_EQ(r.program, eng::GLProgram::SHADER_POSITION_TEXTURE_COLOR);
    EXPECT_EQ(r.texture, fixture("rgba_3x5.png"));
    EXPECT_EQ(r.blend, eng::BlendFunc::additive());
    // 3x5 scaled by 2 is 6x10; centred on (100, 50) it starts at (97, 45).
    EXPECT_EQ(r.worldBounds, Rect(97, 45, 6, 10)) << "anchored at its centre, scaled twice";
    // Records cover the last frame, while this total runs over all three.
    EXPECT_EQ(m_renderer.getDrawCount(HeadlessRenderer::DrawKind::Quad), 3);
    EXPECT_FALSE(sprite->getTexture()->isDecoded()) << "headless drawing never decodes pixels";

    // A program of the game's own is counted under its key; a hidden sprite is not drawn.
    eng::GLProgram* grey = eng::GLProgram::create(eng::ShaderCache::defaultVertexSource(),
                                                  "void main() { gl_FragColor = vec4(0.5); }");
    // Draws are counted by the program's key, and addProgram is what gives it one.
    eng::ShaderCache::getInstance()->addProgram(grey, "grey");
    sprite->setShaderProgram(grey);
    frames(1);
    EXPECT_EQ(m_renderer.getDrawCountForProgram("grey"), 1);
    sprite->setVisible(false);
    frames(1);
    EXPECT_TRUE(m_renderer.getRecords().empty());
    // The shader cache is shared, so grey must not stay behind for later tests.
    eng::ShaderCache::getInstance()->reset();
}

TEST_F(SpriteTest, SwitchingPictureUpdatesSizeAndTexture) {
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    Sprite* sprite = Sprite::create("rgba_3x5.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->setSpriteFrame("trimmed.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(20, 16));
    EXPECT_TRUE(sprite->isFrameDisplayed(eng::SpriteFrameCache::getInstance()->spriteFrameByName("trimmed.png")));
    EXPECT_TRUE(sprite->setTexture("grey_7x2.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(7, 2));
    // The trimmed frame shown before had an offset of (2, -1), which the new texture must clear.
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(0, 0)) << "a whole texture has no trim offset";
    // A rectangle inside the 7x2 picture; the content size follows the rectangle, not the texture.
    sprite->setTextureRect(Rect(1, 0, 4, 2));
    EXPECT_EQ(sprite->getContentSize(), Size(4, 2));
    testsupport::LogCapture log;
    EXPECT_FALSE(sprite->setSpriteFrame("nothing.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(4, 2)) << "a failed switch keeps the picture";
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SpriteTest, BadSheetsAddNoFrameAndLogWhy) {
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"no_such_sheet.plist", "cannot open"},
        {"sheet_truncated.plist", "not a JSON object"},
        {"sheet_outside.plist", "\"wide.png\" reaches outside"},
        {"sheet_rotated_outside.plist", "\"turned.png\" reaches outside"},
        {"sheet_bad_rect.plist", "\"a.png\" needs \"rect\""},
        {"sheet_no_image.plist", "nowhere.png"},
    };
    auto* cache = eng::SpriteFrameCache::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::LogCapture log;
        EXPECT_FALSE(cache->addSpriteFramesWithFile(c.file));
        // The log is searched rather than counted, so a sheet may cause more than one line. The
        // test for an empty log keeps back() from being called on an empty vector when the message
        // is built.
        EXPECT_TRUE(log.contains(c.says)) << (log.lines().empty() ? "" : log.lines().back());
        EXPECT_TRUE(log.contains(c.file));
        EXPECT_EQ(cache->getSpriteFrameCount(), 0u) << "no frame of a damaged sheet is kept";
    }
    testsupport::LogCapture log;
    EXPECT_EQ(Sprite::createWithSpriteFrameName("white.png"), nullptr);
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    // One line for the unknown frame and one for the missing file.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(SpriteTest, SheetsLoadOnceAndUnloadByFile) {
    auto* cache = eng::SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
    eng::SpriteFrame* white = cache->spriteFrameByName("white.png");
    ASSERT_NE(white, nullptr);
    // The same sheet by its full path: the cache must see that both names lead to one file, or it
    // would replace the frames and the pointer would change.
    ASSERT_TRUE(cache->addSpriteFramesWithFile(fixture("sheet.plist")));
    EXPECT_EQ(cache->spriteFrameByName("white.png"), white) << "the same sheet is not read twice";
    EXPECT_EQ(cache->getSpriteFrameCount(), 3u);
    // The frame and a direct load by file name must share one texture instead of holding two
    // copies.
    EXPECT_EQ(white->getTexture(), eng::TextureCache::getInstance()->addImage("sheet_64x32.png"));
    // white is a borrowed pointer and is not read after this, since the cache no longer holds the
    // frame.
    cache->removeSpriteFramesFromFile("sheet.plist");
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
}

TEST_F(SpriteTest, BatchTakesOnlySpritesOfItsTexture) {
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    eng::Scene* scene = runScene();
    eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create("sheet_64x32.png", 4);
    ASSERT_NE(batch, nullptr);
    scene->addChild(batch);
    batch->addChild(Sprite::createWithSpriteFrameName("white.png"));
    batch->addChild(Sprite::createWithSpriteFrameName("trimmed.png"));
    testsupport::LogCapture log;
    // This sprite has another texture and the next child is no sprite at all. Each is refused with
    // one logged assert and the program runs on, which leaves the two sheet sprites.
    batch->addChild(Sprite::create("rgba_3x5.png"));
    batch->addChild(eng::Node::create());
    EXPECT_EQ(batch->getChildrenCount(), 2u);
    EXPECT_EQ(log.count("Assert failed"), 2);
    frames(1);
    // One draw for each accepted child. Textures are counted under their full path, hence
    // fixture().
    EXPECT_EQ(m_renderer.getDrawCountForTexture(fixture("sheet_64x32.png")), 2);
    EXPECT_EQ(eng::SpriteBatchNode::create("missing.png"), nullptr);
}

TEST_F(SpriteTest, NineSliceKeepsCornersAndStretchesTheRest) {
    // 64x32 picture, centre rectangle x 16..48, y 8..24: caps of 16 (x) and 8 (y).
    eng::Scale9Sprite* panel = eng::Scale9Sprite::create("sheet_64x32.png", Rect(16, 8, 32, 16));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getContentSize(), Size(64, 32));
    panel->setPreferredSize(Size(200, 100));
    EXPECT_EQ(panel->getContentSize(), Size(200, 100));
    std::vector<eng::Quad> quads = panel->getQuads();
    // Three rows of three, counted from the top left: 0 is the top-left corner, 4 the centre and 8
    // the bottom-right corner.
    ASSERT_EQ(quads.size(), 9u);
    // Row 0 is the top of the picture, which is drawn at the top of the node.
    expectNear(quads[0].tl.position, Vec2(0, 100), "top-left corner, top left");
    expectNear(quads[0].br.position, Vec2(16, 92), "top-left corner keeps its 16x8 size");
    expectNear(quads[4].bl.position, Vec2(16, 8), "centre, bottom left");
    // The caps keep their size at both ends: 200 - 16 = 184 and 100 - 8 = 92.
    expectNear(quads[4].tr.position, Vec2(184, 92), "centre stretches both ways");
    expectNear(quads[8].br.position, Vec2(200, 0), "bottom-right corner");
    // The insets as parts of the texture: 16/64 and 8/32 are both 0.25, 48/64 and 24/32 both 0.75.
    expectNear(quads[4].tl.texCoord, Vec2(0.25f, 0.25f), "centre texels start at the insets");
    expectNear(quads[4].br.texCoord, Vec2(0.75f, 0.75f), "centre texels end at the insets");
    // Smaller than the caps: caps shrink in proportion and the centre disappears.
    panel->setPreferredSize(Size(16, 32));
    quads = panel->getQuads();
    // The width of 16 is half of the two 16-wide caps, so each shrinks to 8. The height of 32
    // still fits both 8-high caps, so the corner ends at 32 - 8 = 24. The middle column has no
    // width left and its three quads are dropped: 9 - 3 = 6.
    ASSERT_EQ(quads.size(), 6u);
    expectNear(quads[0].br.position, Vec2(8, 24), "shrunk cap");
    eng::Scene* scene = runScene();
    scene->addChild(panel);
    frames(1);
    EXPECT_EQ(m_renderer.getDrawCount(HeadlessRenderer::DrawKind::Quad), 6);
}

namespace {

// A game-side sprite class built the way the game builds its own.
class PieceSprite : public Sprite {
public:
    // Two-step creation: the object joins the autorelease pool only after its set-up has worked.
    static PieceSprite* create(const std::string& frameName) {
        auto* piece = new PieceSprite();
        if (!piece->initWithSpriteFrameName(frameName)) {
            // Not in the pool yet, so a failed piece has to be deleted here or it would leak.
            delete piece;
            return nullptr;
        }
        piece->autorelease();
        return piece;
    }
};

} // namespace

TEST_F(SpriteTest, DerivedSpritesInitialiseLikeTheFactories) {
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    PieceSprite* piece = PieceSprite::create("trimmed.png");
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->getContentSize(), Size(20, 16));
    // The init method has to set the standard program too, since the derived class does not go
    // through Sprite::create.
    EXPECT_EQ(piece->getShaderProgram()->getKey(), eng::GLProgram::SHADER_POSITION_TEXTURE_COLOR);
    testsupport::LogCapture log;
    EXPECT_EQ(PieceSprite::create("nothing.png"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}
