/*
 * Checks the node tree built from a TMX map and the quads it draws. The tests create a map from a
 * fixture, look up its layers by name and compare cells, flags and positions. For drawing, the map
 * is visited with a renderer that records quads, and texture coordinates are worked out from the
 * tile's place in its picture. Textures are shared through a cache, which is emptied after each
 * test.
 */
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "platform/TextureCache.h"
#include "render/HeadlessRenderer.h"
#include "support/LogCapture.h"
#include "tilemap/TMXTiledMap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using eng::RefPtr;
using eng::TMXLayer;
using eng::TMXTiledMap;
using eng::Vec2;

namespace {
const std::string kDir = std::string(ZELVO_TEST_FIXTURES) + "/tmx/";

// Keeps every quad drawn, texture coordinates included.
struct QuadRecorder : eng::HeadlessRenderer {
    // Stores a copy first, then passes the command on, because the base class keeps the draw
    // counts that getDrawCountForTexture reports.
    void drawQuad(const eng::QuadCommand& command) override {
        quads.push_back(command);
        HeadlessRenderer::drawQuad(command);
    }
    std::vector<eng::QuadCommand> quads;
};

class TiledMap : public ::testing::Test {
  protected:
    // The pool goes first, so that nodes waiting there are let go before the texture cache is
    // emptied.
    void TearDown() override {
        eng::AutoreleasePool::current().clear();
        eng::TextureCache::getInstance()->removeAllTextures();
    }
};
} // namespace

TEST_F(TiledMap, LayersAreNamedChildrenInFileOrderWithTheirCells) {
    RefPtr<TMXTiledMap> map = TMXTiledMap::create(kDir + "level_base64_gzip.tmx");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->getMapSize(), eng::Size(5, 4));
    EXPECT_EQ(map->getTileSize(), eng::Size(128, 128));
    // 5 × 128 by 4 × 128.
    EXPECT_EQ(map->getContentSize(), eng::Size(640, 512));
    ASSERT_EQ(map->getChildrenCount(), 3u);
    const char* names[] = {"meta", "element", "status"};
    for (int i = 0; i < 3; ++i) {
        // Children are held as plain nodes. The cast proves that each one is a layer, and the
        // index doubles as the expected z-order, so file order is also drawing order.
        auto* layer = dynamic_cast<TMXLayer*>(map->getChildren()[i].get());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getLayerName(), names[i]);
        EXPECT_EQ(layer->getName(), names[i]);
        EXPECT_EQ(layer->getZOrder(), i);
        EXPECT_EQ(layer->getLayerSize(), eng::Size(5, 4));
        EXPECT_EQ(layer->getContentSize(), eng::Size(640, 512));
        EXPECT_EQ(map->layerNamed(names[i]), layer);
    }
    EXPECT_EQ(map->layerNamed("missing"), nullptr);

    TMXLayer* element = map->layerNamed("element");
    struct Cell {
        Vec2 at;
        int gid;
    };
    // Coordinates are floats here, so besides cells past each edge there are two more ways to
    // miss: 0.5 lies between two columns, and 1e12 is more than an int can hold. Both give 0, the
    // same as an empty cell.
    const Cell cellCases[] = {
        {{0, 0}, 0}, {{1, 0}, 5}, {{0, 1}, 7}, {{2, 1}, 5},  {{1, 2}, 10},   {{3, 3}, 12},
        {{4, 3}, 0}, {{5, 0}, 0}, {{0, 4}, 0}, {{-1, 0}, 0}, {{0.5f, 1}, 0}, {{1e12f, 0}, 0},
    };
    for (const auto& c : cellCases)
        EXPECT_EQ(element->tileGIDAt(c.at), c.gid) << c.at.x << "," << c.at.y;
    EXPECT_EQ(element->tileFlagsAt(Vec2(2, 1)), eng::TMXFlippedHorizontally);
    // Row 0 is the top row: its tiles sit highest in the layer.
    EXPECT_EQ(element->positionAt(Vec2(0, 0)), Vec2(0, 384));
    // y counts from the bottom: (4 - 1 - 3) × 128 = 0 for the last row, against (4 - 1 - 0) × 128
    // = 384 for the first.
    EXPECT_EQ(element->positionAt(Vec2(4, 3)), Vec2(512, 0));

    ASSERT_NE(map->propertiesForGID(7), nullptr);
    EXPECT_EQ(map->propertiesForGID(7)->at("type"), "compose3");
    EXPECT_EQ(map->propertiesForGID(7)->at("proptype"), "2");
    EXPECT_EQ(map->propertiesForGID(9), nullptr);
    EXPECT_EQ(map->propertiesForGID(0), nullptr);
    // Ids are signed at this level; a negative one finds nothing.
    EXPECT_EQ(map->propertiesForGID(-3), nullptr);
    EXPECT_EQ(map->getProperty("zergpos"), "2");
    EXPECT_EQ(map->getProperty("boss"), "");
    EXPECT_EQ(map->getProperties().size(), 6u);
}

TEST_F(TiledMap, ADamagedFileGivesNoMapAndOneLine) {
    testsupport::LogCapture capture;
    EXPECT_EQ(TMXTiledMap::create(kDir + "missing.tmx"), nullptr);
    EXPECT_EQ(TMXTiledMap::createWithMapInfo(nullptr), nullptr);
    // Both calls fail but leave one line between them, so handing on a null map info does not
    // report the failure twice.
    EXPECT_EQ(capture.count("TMX: "), 1);
}

TEST_F(TiledMap, TilesAreDrawnFromTheirSetsImageWithFlipsApplied) {
    RefPtr<TMXTiledMap> map = TMXTiledMap::create(kDir + "level_csv.tmx");
    ASSERT_TRUE(map);
    QuadRecorder renderer;
    {
        testsupport::LogCapture capture; // the meta set's picture does not exist: that set draws nothing
        // With an identity transform the recorded positions are the map's own coordinates.
        map->visit(renderer, eng::AffineTransform());
    }
    // Only the element layer uses the set with a picture: its 16 non-empty cells.
    ASSERT_EQ(renderer.quads.size(), 16u);
    const eng::QuadCommand* flipped = nullptr;
    const eng::QuadCommand* compose = nullptr;
    for (const auto& q : renderer.quads) {
        // Quads are told apart by their bottom left corner. Cell (2, 1) starts at x = 2 × 128 and
        // y = (4 - 1 - 1) × 128, both 256. The pointers stay valid as long as nothing is added to
        // or cleared from the recorder.
        if (q.quad.bl.position == Vec2(256, 256))
            flipped = &q; // cell (2, 1)
        if (q.quad.bl.position == Vec2(0, 256))
            compose = &q; // cell (0, 1), gid 7
    }
    ASSERT_NE(flipped, nullptr);
    ASSERT_NE(compose, nullptr);
    // Gid 7 is local id 2 of the set that starts at 5, so its tile begins at x = 2 × 128 in the
    // top row of the picture.
    EXPECT_EQ(compose->textureRect, eng::Rect(256, 0, 128, 128));
    EXPECT_EQ(compose->quad.tr.position, Vec2(128, 384));
    // The picture is 512 × 256 and v runs downwards from its top edge: u = 256 / 512, and the
    // tile's lower edge is 128 / 256. The right edge gives 384 / 512 = 0.75.
    EXPECT_EQ(compose->quad.bl.texCoord, Vec2(0.5f, 0.5f));
    EXPECT_EQ(compose->quad.tr.texCoord, Vec2(0.75f, 0.0f));
    // Cell (2, 1) shows gid 5 mirrored left to right.
    EXPECT_EQ(flipped->textureRect, eng::Rect(0, 0, 128, 128));
    // Mirroring swaps u between left and right and leaves v alone: the left corners take 128 / 512
    // = 0.25 and the right ones 0. The quad's position and textureRect are the same as without the
    // flip.
    EXPECT_EQ(flipped->quad.bl.texCoord, Vec2(0.25f, 0.5f));
    EXPECT_EQ(flipped->quad.br.texCoord, Vec2(0.0f, 0.5f));
    EXPECT_EQ(flipped->quad.tl.texCoord, Vec2(0.25f, 0.0f));
    // The embedded set names "elements.png" beside the map.
    EXPECT_EQ(renderer.getDrawCountForTexture(kDir + "elements.png"), 16);
    // A hidden layer draws nothing.
    map->layerNamed("element")->setVisible(false);
    renderer.quads.clear();
    map->visit(renderer, eng::AffineTransform());
    // The other two layers are still visible, but their tiles come from the set without a picture.
    EXPECT_TRUE(renderer.quads.empty());
}
