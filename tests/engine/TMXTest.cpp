/*
 * Checks the reading of TMX maps: sound fixtures must give the expected cells, properties and tile
 * sets, and damaged ones a null map with one log line. Tests load a fixture by path, or read its
 * text, change one spot with replaced or withFirstData, and parse the result from memory. The
 * cells helper flattens a layer so that it can be compared with the expected tables. A log capture
 * has to exist before the parse whose messages it counts. The base64 decoder is also tested
 * directly, without a map around it.
 */
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "platform/FileUtils.h"
#include "support/LogCapture.h"
#include "tilemap/TMXDataDecoder.h"
#include "tilemap/TMXMapInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using eng::RefPtr;
using eng::TMXMapInfo;
using eng::TMXProperties;

namespace {

// Ends in a slash, so a file name can be appended as it stands.
const std::string kDir = std::string(ZELVO_TEST_FIXTURES) + "/tmx/";

// Binary mode keeps the bytes as they are in the file, line ends included, which the text
// replacements below rely on. A file that cannot be opened gives an empty string rather than an
// error.
std::string readFixture(const std::string& name) {
    std::ifstream in(kDir + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The cells every encoding of the fixture map holds (5 × 4, row 0 at the top).
const std::vector<uint32_t> kMeta = {1, 0, 0, 0, 1, 0, 2, 0, 2, 0, 0, 0, 3, 0, 0, 1, 0, 0, 0, 1};
// Ids without their flip bits, at index row × 5 + column: cell (2, 1) is index 7 and holds 5, cell
// (1, 2) is index 11 and holds 10. Both cells are flipped in the fixtures, and their flags are
// checked separately.
const std::vector<uint32_t> kElement = {0, 5, 6, 5, 0, 7, 5, 5, 8, 6, 5, 10, 5, 6, 7, 0, 6, 5, 12, 0};
const std::vector<uint32_t> kStatus = {0, 0, 0, 0, 0, 0, 4, 0, 0, 4, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};

// Reads through gidAt, row by row from the top, so the result has the order of the tables above
// and carries no flip bits.
std::vector<uint32_t> cells(const eng::TMXLayerInfo& layer) {
    std::vector<uint32_t> out;
    for (int row = 0; row < layer.height; ++row)
        for (int col = 0; col < layer.width; ++col)
            out.push_back(layer.gidAt(col, row));
    return out;
}

// Replaces the whole first <data> element of a map text.
std::string withFirstData(std::string text, const std::string& element) {
    size_t begin = text.find("<data");
    // The 7 is the length of the closing tag, which is replaced too. The text must contain both
    // tags. An empty element leaves the layer with no data at all.
    size_t end = text.find("</data>", begin) + 7;
    return text.replace(begin, end - begin, element);
}

// Changes the first match only. The expectation catches a pattern that no longer occurs in the
// fixture; without it an undamaged map would be parsed and the failure would seem to lie in the
// parser.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Clears the current autorelease pool after each test, so that objects left there do not live on
// into the next one.
class TMX : public ::testing::Test {
  protected:
    void TearDown() override { eng::AutoreleasePool::current().clear(); }
};

} // namespace

// The six files describe one and the same map, so a single set of expectations serves them all,
// and a difference points at the encoding or the external tile set of the file named in the trace.
TEST_F(TMX, EveryEncodingGivesTheSameCellsAndProperties) {
    for (const char* file : {"level_csv.tmx", "level_base64.tmx", "level_base64_zlib.tmx",
                             "level_base64_gzip.tmx", "level_xml.tmx", "level_external_tileset.tmx"}) {
        SCOPED_TRACE(file);
        // Created inside the loop so that each file starts with no captured lines; a sound map
        // must log nothing.
        testsupport::LogCapture capture;
        RefPtr<TMXMapInfo> map = TMXMapInfo::create(kDir + file);
        // The map is dereferenced below, so a null result has to end the test here. The remaining
        // files are then not tried.
        ASSERT_TRUE(map);
        EXPECT_TRUE(capture.lines().empty());
        EXPECT_EQ(map->getMapSize(), eng::Size(5, 4));
        EXPECT_EQ(map->getTileSize(), eng::Size(128, 128));
        EXPECT_EQ(map->getOrientation(), TMXMapInfo::Orientation::Orthogonal);
        EXPECT_EQ(map->getRenderOrder(), "right-down");
        ASSERT_EQ(map->getLayers().size(), 3u);
        EXPECT_EQ(map->getLayers()[1].name, "element");
        ASSERT_NE(map->layerNamed("meta"), nullptr);
        ASSERT_NE(map->layerNamed("element"), nullptr);
        ASSERT_NE(map->layerNamed("status"), nullptr);
        EXPECT_EQ(map->layerNamed("boss"), nullptr);
        EXPECT_EQ(cells(*map->layerNamed("meta")), kMeta);
        EXPECT_EQ(cells(*map->layerNamed("element")), kElement);
        EXPECT_EQ(cells(*map->layerNamed("status")), kStatus);
        // The flip bits are kept apart from the ids.
        const auto* element = map->layerNamed("element");
        // In kElement this cell reads plain 5, so the mirrored tile still finds its tile set and
        // properties by id.
        EXPECT_EQ(element->flagsAt(2, 1), eng::TMXFlippedHorizontally);
        EXPECT_EQ(element->flagsAt(1, 2), eng::TMXFlippedVertically | eng::TMXFlippedDiagonally);
        EXPECT_EQ(element->flagsAt(0, 0), 0u);

        // Compares the whole table, so a surplus property fails as well as a missing one. The note
        // value must keep its line break.
        EXPECT_EQ(map->getProperties(), (TMXProperties{{"bombtime", "3,6"},
                                                       {"chance", "element1:20, element2:20, element3:20"},
                                                       {"chancebomb", "bombelement2:10"},
                                                       {"move", "25"},
                                                       {"note", "first line\nsecond line"},
                                                       {"zergpos", "2"}}));
        EXPECT_EQ(map->getProperty("bombtime"), "3,6");
        // An unknown name gives an empty string, not an error.
        EXPECT_EQ(map->getProperty("boss"), "");

        // Global ids: first id of the set + local id.
        struct GidCase {
            uint32_t gid;
            TMXProperties expected; // empty: no properties
        };
        // The sets start at 1 and 5. Gid 7 is therefore local id 7 - 5 = 2 of the second set, and
        // gid 4 is local id 3 of the first. Gid 9 lies inside the second set but has no
        // properties; 13 is one past its last tile.
        const GidCase gidCases[] = {
            {0, {}},
            {1, {{"type", "blank"}}},
            {2, {{"type", "jelly"}}},
            {3, {{"type", "zergpos"}}},
            {4, {{"type", "bubble"}}},
            {5, {{"type", "random"}}},
            {6, {{"type", "element1"}}},
            {7, {{"proptype", "2"}, {"type", "compose3"}}},
            {8, {{"type", "randombomb"}}},
            {9, {}},
            {10, {{"type", "blank"}}},
            {12, {}},
            {13, {}},
        };
        for (const auto& c : gidCases) {
            // Null covers both a tile without properties and an id that belongs to no set, so
            // callers have to test the pointer before using it.
            const TMXProperties* props = map->propertiesForGID(c.gid);
            if (c.expected.empty()) {
                EXPECT_EQ(props, nullptr) << c.gid;
            } else {
                ASSERT_NE(props, nullptr) << c.gid;
                EXPECT_EQ(*props, c.expected) << c.gid;
            }
        }
        ASSERT_EQ(map->getTilesets().size(), 2u);
        EXPECT_EQ(map->getTilesets()[0].firstGid, 1u);
        EXPECT_EQ(map->getTilesets()[1].firstGid, 5u);
        EXPECT_EQ(map->getTilesets()[1].name, "elements");
        EXPECT_EQ(map->getTilesets()[1].tileCount, 8);
        // Compares addresses: the result points into the map's own list of sets. Id 4 is the last
        // one before the second set begins, and 12 is the last of that set's eight tiles, 5 + 8 -
        // 1.
        EXPECT_EQ(map->tilesetForGID(4), &map->getTilesets()[0]);
        EXPECT_EQ(map->tilesetForGID(12), &map->getTilesets()[1]);
        EXPECT_EQ(map->tilesetForGID(0), nullptr);
    }
}

TEST_F(TMX, AnExternalTileSetIsFoundAndResolvedRelativeToTheMap) {
    RefPtr<TMXMapInfo> map = TMXMapInfo::create(kDir + "level_external_tileset.tmx");
    ASSERT_TRUE(map);
    const auto& set = map->getTilesets()[1];
    EXPECT_EQ(set.source, "tilesets/elements.tsx");
    // The picture's path is relative to the tile set file, not to the map. The parts are joined
    // without folding the "..", so the expected string keeps it.
    EXPECT_EQ(set.imageSource, kDir + "tilesets/../elements.png");
    EXPECT_EQ(set.imageSize, eng::Size(512, 256));
    // A set embedded in the map has no file of its own, so its picture is resolved against the
    // map's directory.
    EXPECT_EQ(map->getTilesets()[0].imageSource, kDir + "meta.png");
    // Found through the asset search paths too, by a relative name.
    auto& files = eng::FileUtils::getInstance();
    // FileUtils is shared by the whole process. The old paths are put back before the next
    // assertion, because a failed ASSERT_TRUE would leave the test and later tests would run with
    // the changed paths.
    auto saved = files.getSearchPaths();
    files.setSearchPaths({kDir});
    RefPtr<TMXMapInfo> viaSearch = TMXMapInfo::create("level_external_tileset.tmx");
    files.setSearchPaths(saved);
    ASSERT_TRUE(viaSearch);
    // The map keeps the name it was asked for, not the full path at which the file was found.
    EXPECT_EQ(viaSearch->getFilename(), "level_external_tileset.tmx");
    EXPECT_EQ(cells(*viaSearch->layerNamed("element")), kElement);
}

TEST_F(TMX, CellsOutsideALayerAreEmpty) {
    RefPtr<TMXMapInfo> map = TMXMapInfo::create(kDir + "level_csv.tmx");
    ASSERT_TRUE(map);
    const auto* meta = map->layerNamed("meta");
    // One step past each edge, then far values. Column 5 of row 0 shows why the column needs its
    // own check: 0 × 5 + 5 is a valid index, that of cell (0, 1). With 1 << 30 for both, row ×
    // width + column would overflow a 32-bit int.
    const std::pair<int, int> outside[] = {{-1, 0},     {0, -1}, {5, 0}, {0, 4}, {1 << 30, 1 << 30},
                                           {-100000, 3}};
    for (auto [col, row] : outside) {
        EXPECT_EQ(meta->gidAt(col, row), 0u) << col << "," << row;
        EXPECT_EQ(meta->flagsAt(col, row), 0u);
    }
    // The last real cell, index 3 × 5 + 4 = 19, must still be readable, so the bounds are not one
    // too tight.
    EXPECT_EQ(meta->gidAt(4, 3), 1u);
}

// Builds a set by hand, with no file. Unequal tile sides and different margin and spacing make a
// swapped axis or a mixed-up field show in the numbers.
TEST_F(TMX, TileRectsFollowColumnsMarginAndSpacing) {
    eng::TMXTilesetInfo set;
    set.firstGid = 5;
    set.tileSize = eng::Size(32, 16);
    set.columns = 3;
    set.margin = 2;
    set.spacing = 1;
    EXPECT_EQ(set.rectForGID(5), eng::Rect(2, 2, 32, 16));
    // Local id 2 is column 2 of row 0. A step is tile width plus spacing, 32 + 1 = 33, so x is 2 +
    // 66 = 68.
    EXPECT_EQ(set.rectForGID(7), eng::Rect(2 + 2 * 33, 2, 32, 16));
    // Local id 3 wraps with three columns: 3 % 3 = 0 and 3 / 3 = 1, so y is the margin plus one
    // step of 16 + 1, which is 19.
    EXPECT_EQ(set.rectForGID(8), eng::Rect(2, 2 + 17, 32, 16));
    // An id below the set's first one gives an empty rectangle.
    EXPECT_EQ(set.rectForGID(4), eng::Rect());
}

TEST_F(TMX, DamagedMapsGiveNothingAndOneLineNamingTheFile) {
    const std::string csv = readFixture("level_csv.tmx");
    const std::string zlib = readFixture("level_base64_zlib.tmx");
    const std::string gzip = readFixture("level_base64_gzip.tmx");
    const std::string xml = readFixture("level_xml.tmx");
    const std::string external = readFixture("level_external_tileset.tmx");
    // withFirstData needs a text with a data element, and an unreadable fixture would come back
    // empty. The other fixtures are changed through replaced, which reports a pattern it cannot
    // find.
    ASSERT_FALSE(csv.empty());
    struct Case {
        const char* label;
        std::string text;
        // A part of the log line, not the whole of it. Some reasons include the layer's name to
        // check that it is reported as well.
        const char* reason;
    };
    // Each damaged fixture is changed in one place, so the stated reason is the only one expected.
    // A layer needs 5 × 4 = 20 ids of 4 bytes, 80 bytes in all: 19 or 21 ids are refused, and so
    // are the 5 bytes of "AAAAAAA=", which are not even a whole number of ids. 4294967296 is 2^32,
    // one more than 32 bits can hold. Widening the meta layer to 6 asks for 24 cells while the
    // data still has 20.
    const std::vector<Case> cases = {
        {"not XML", "this is not a map", "malformed XML"},
        {"empty", "", "malformed XML"},
        {"another root", "<?xml version=\"1.0\"?><tileset/>", "no <map> element"},
        {"CSV one id short",
         withFirstData(csv, "<data encoding=\"csv\">1,0,0,0,1,0,2,0,2,0,0,0,3,0,0,1,0,0,0</data>"),
         "layer \"meta\": layer data shorter than the layer"},
        {"CSV one id too many",
         withFirstData(csv, "<data encoding=\"csv\">1,0,0,0,1,0,2,0,2,0,0,0,3,0,0,1,0,0,0,1,1</data>"),
         "layer \"meta\": layer data longer than the layer"},
        {"CSV word",
         withFirstData(csv, "<data encoding=\"csv\">1,0,0,0,1,0,2,0,2,0,0,0,3,0,0,1,0,0,0,x</data>"),
         "bad CSV tile id"},
        {"CSV empty item",
         withFirstData(csv, "<data encoding=\"csv\">1,,0,0,1,0,2,0,2,0,0,0,3,0,0,1,0,0,0,1</data>"),
         "bad CSV tile id"},
        {"CSV negative",
         withFirstData(csv, "<data encoding=\"csv\">-1,0,0,0,1,0,2,0,2,0,0,0,3,0,0,1,0,0,0,1</data>"),
         "bad CSV tile id"},
        {"CSV beyond 32 bits",
         withFirstData(csv, "<data encoding=\"csv\">4294967296,0,0,0,1,0,2,0,2,0,0,0,3,0,0,1,0,0,0,1</data>"),
         "CSV tile id out of range"},
        {"CSV empty", withFirstData(csv, "<data encoding=\"csv\">\n</data>"),
         "layer data shorter than the layer"},
        {"base64 bad character", withFirstData(csv, "<data encoding=\"base64\">AAAA*AAA</data>"),
         "bad base64 character"},
        {"base64 too short", withFirstData(csv, "<data encoding=\"base64\">AAAAAAAAAAAAAAAA</data>"),
         "layer data shorter than the layer"},
        {"base64 too long",
         withFirstData(csv, "<data encoding=\"base64\">"
                            "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                            "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                            "AA</data>"),
         "layer data longer than the layer"},
        {"base64 not a whole id", withFirstData(csv, "<data encoding=\"base64\">AAAAAAA=</data>"),
         "layer data shorter than the layer"},
        {"base64 cut in a group", withFirstData(csv, "<data encoding=\"base64\">AAAAA</data>"),
         "truncated base64 data"},
        {"base64 after padding", withFirstData(csv, "<data encoding=\"base64\">AA==AAAA</data>"),
         "base64 data after padding"},
        {"zlib of 19 cells",
         withFirstData(csv, "<data encoding=\"base64\" compression=\"zlib\">eJxjYKAeAAAATAAB</data>"),
         "layer data shorter than the layer"},
        {"zlib of 21 cells",
         withFirstData(csv, "<data encoding=\"base64\" compression=\"zlib\">eJxjYKA+AAAAVAAB</data>"),
         "layer data longer than the layer"},
        {"zlib stream cut short",
         withFirstData(csv, "<data encoding=\"base64\" compression=\"zlib\">eNpjZEAFjFCaCY2G</data>"),
         "truncated compressed data"},
        {"zlib stream damaged",
         replaced(zlib, "eNpjZEAFjFCaCY2GAWYsapH5AAIoAAw=", "eNpjZEAFjFCaCY2GAWYsapH5AAIoABw="),
         "bad compressed data"},
        {"zlib not compressed",
         withFirstData(csv, "<data encoding=\"base64\" compression=\"zlib\">AAAAAAAA</data>"),
         "bad compressed data"},
        {"gzip labelled zlib", replaced(gzip, "compression=\"gzip\"", "compression=\"zlib\""),
         "bad compressed data"},
        {"zlib labelled gzip", replaced(zlib, "compression=\"zlib\"", "compression=\"gzip\""),
         "bad compressed data"},
        {"zstd", replaced(zlib, "compression=\"zlib\"", "compression=\"zstd\""),
         "unsupported compression \"zstd\""},
        {"unknown encoding", replaced(csv, "encoding=\"csv\"", "encoding=\"hex\""),
         "unknown encoding \"hex\""},
        {"XML tiles one too many",
         replaced(xml, "   <tile gid=\"1\"/>\n", "   <tile gid=\"1\"/>\n   <tile/>\n"),
         "layer data longer than the layer"},
        {"XML tiles one short", replaced(xml, "   <tile gid=\"1\"/>\n", ""),
         "layer data shorter than the layer"},
        {"XML tile with a bad id", replaced(xml, "<tile gid=\"1\"/>", "<tile gid=\"one\"/>"), "bad tile id"},
        {"layer without data", withFirstData(csv, ""), "layer \"meta\": no data"},
        {"missing tile set", replaced(external, "tilesets/elements.tsx", "tilesets/missing.tsx"),
         "cannot read tile set \"tilesets/missing.tsx\""},
        {"tile set without first id", replaced(csv, "<tileset firstgid=\"5\"", "<tileset"),
         "tile set: no firstgid"},
        {"isometric", replaced(csv, "orientation=\"orthogonal\"", "orientation=\"isometric\""),
         "orientation \"isometric\" is not supported"},
        {"infinite", replaced(csv, "infinite=\"0\"", "infinite=\"1\""), "infinite maps are not supported"},
        {"zero width",
         replaced(csv, "width=\"5\" height=\"4\" tilewidth", "width=\"0\" height=\"4\" tilewidth"),
         "map: bad width"},
        {"no height", replaced(csv, " height=\"4\" tilewidth", " tilewidth"), "map: no height"},
        {"huge map",
         replaced(csv, "width=\"5\" height=\"4\" tilewidth", "width=\"100000\" height=\"100000\" tilewidth"),
         "map too large"},
        {"layer larger than its data",
         replaced(csv, "name=\"meta\" width=\"5\"", "name=\"meta\" width=\"6\""),
         "layer data shorter than the layer"},
        {"layer of negative size", replaced(csv, "name=\"meta\" width=\"5\"", "name=\"meta\" width=\"-5\""),
         "layer \"meta\": bad size"},
        {"opacity not a number", replaced(csv, "name=\"meta\" width", "name=\"meta\" opacity=\"nan\" width"),
         "layer \"meta\": bad opacity"},
        {"infinite offset", replaced(csv, "name=\"meta\" width", "name=\"meta\" offsetx=\"inf\" width"),
         "layer \"meta\": bad offset"},
        {"chunked data",
         withFirstData(
             csv, "<data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"5\" height=\"4\">0</chunk></data>"),
         "chunked (infinite) data is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::LogCapture capture;
        // The path is the name reported in the log and the base for relative tile set names; the
        // map itself comes from the text.
        TMXMapInfo* map = TMXMapInfo::createWithXML(c.text, kDir + "damaged.tmx");
        EXPECT_EQ(map, nullptr);
        // Has to be an ASSERT, since the first line is read next. Exactly one line also means that
        // no outer step logs the same failure again.
        ASSERT_EQ(capture.lines().size(), 1u);
        const std::string& line = capture.lines()[0];
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(line.rfind("TMX: \"" + kDir + "damaged.tmx\": ", 0), 0u) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
}

TEST_F(TMX, EveryTruncationOfAMapIsRefusedCleanly) {
    for (const char* file : {"level_csv.tmx", "level_base64_zlib.tmx", "level_external_tileset.tmx"}) {
        SCOPED_TRACE(file);
        const std::string text = readFixture(file);
        // The 6 is the length of "</map>". Anything after that tag is not needed for a complete
        // map, so a cut there would not count as damage.
        const size_t whole = text.rfind("</map>") + 6;
        // Starts at 0, the empty text, and stops one short of the complete map, so cuts fall
        // inside tags, attribute values and layer data alike.
        for (size_t length = 0; length < whole; ++length) {
            testsupport::LogCapture capture;
            TMXMapInfo* map = TMXMapInfo::createWithXML(text.substr(0, length), kDir + file);
            ASSERT_EQ(map, nullptr) << length;
            ASSERT_EQ(capture.count("TMX: "), 1) << length;
        }
        // Empties the pool between files rather than waiting for the end of the test.
        eng::AutoreleasePool::current().clear();
        // The counterpart to the loop: with its last character back the map is accepted, so the
        // refusals above came from the cut and not from the fixture.
        EXPECT_NE(TMXMapInfo::createWithXML(text.substr(0, whole), kDir + file), nullptr);
    }
}

TEST_F(TMX, AMissingFileLogsOneLine) {
    testsupport::LogCapture capture;
    EXPECT_EQ(TMXMapInfo::create("levels/level999.tmx"), nullptr);
    ASSERT_EQ(capture.lines().size(), 1u);
    // Compared in full. The message quotes the name as it was passed in, not a path tried during
    // the search.
    EXPECT_EQ(capture.lines()[0], "TMX: \"levels/level999.tmx\": cannot open the file");
}

TEST_F(TMX, ADamagedExternalTileSetNamesTheSetAndTheMap) {
    const std::string external = readFixture("level_external_tileset.tmx");
    // The map names the fixture itself as its tile set: a file whose root is <map>.
    std::string text = replaced(external, "tilesets/elements.tsx", "level_csv.tmx");
    testsupport::LogCapture capture;
    EXPECT_EQ(TMXMapInfo::createWithXML(text, kDir + "m.tmx"), nullptr);
    ASSERT_EQ(capture.lines().size(), 1u);
    // The message goes from the outside in: the map, the set as the map names it, then the fault.
    // The file named is well-formed XML, so it is the root element that is refused here, not the
    // syntax.
    EXPECT_EQ(capture.lines()[0],
              "TMX: \"" + kDir + "m.tmx\": tile set \"level_csv.tmx\": no <tileset> element");
}

TEST(TMXDataDecoder, Base64) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<unsigned char> bytes;
    };
    // "AQID" stands for 0, 16, 8, 3, four groups of 6 bits that join into the bytes 1, 2, 3. A
    // lone "A" has 6 bits, too few for a byte. Padding may be absent, but when present it must
    // fill the group exactly and come last. The \x80 literal is split because a following D would
    // be read as part of the hex escape; the case covers a byte that is negative where char is
    // signed.
    const Case cases[] = {
        {"", true, {}},
        {"AQID", true, {1, 2, 3}},
        {"AQI=", true, {1, 2}},
        {"AQ==", true, {1}},
        {"AQI", true, {1, 2}},            // padding may be left out
        {" A Q\nI D\t", true, {1, 2, 3}}, // white space anywhere
        {"/+/+", true, {0xff, 0xef, 0xfe}},
        {"A", false, {}},
        {"AQ=", false, {}},
        {"AQ===", false, {}},
        {"A=QI", false, {}},
        {"AQ-D", false, {}},
        {"AQ\x80"
         "D",
         false,
         {}},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> out;
        std::string reason;
        bool ok = eng::TMXDataDecoder::decodeBase64(c.text, out, reason);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.bytes) << c.text;
        } else {
            // A refusal has to explain itself; the exact wording is checked through the damaged
            // maps.
            EXPECT_FALSE(reason.empty()) << c.text;
        }
    }
}

TEST_F(TMX, LayersInsideGroupLayersAreReadInDocumentOrder) {
    std::string text = readFixture("level_csv.tmx");
    // The group opens before the element layer and closes just before the map ends, so element and
    // status are nested while meta stays outside.
    text = replaced(text, " <layer id=\"2\" name=\"element\"",
                    " <group id=\"4\" name=\"board\">\n <layer id=\"2\" name=\"element\"");
    text = replaced(text, "</map>", "</group>\n</map>");
    // These attributes go on a layer inside the group, which shows that nested layers have them
    // read too.
    text = replaced(text, "name=\"status\" width=\"5\" height=\"4\"",
                    "name=\"status\" width=\"5\" height=\"4\" visible=\"0\" opacity=\"0.5\" offsetx=\"3\" "
                    "offsety=\"-2\"");
    RefPtr<TMXMapInfo> map = TMXMapInfo::createWithXML(text, kDir + "grouped.tmx");
    ASSERT_TRUE(map);
    ASSERT_EQ(map->getLayers().size(), 3u);
    // The group adds no entry of its own: the list stays flat, with three layers in the order of
    // the text.
    EXPECT_EQ(map->getLayers()[0].name, "meta");
    EXPECT_EQ(map->getLayers()[1].name, "element");
    EXPECT_EQ(map->getLayers()[2].name, "status");
    EXPECT_EQ(cells(*map->layerNamed("status")), kStatus);
    EXPECT_FALSE(map->layerNamed("status")->visible);
    EXPECT_FLOAT_EQ(map->layerNamed("status")->opacity, 0.5f);
    EXPECT_EQ(map->layerNamed("status")->offset, eng::Vec2(3, -2));
    // A layer that says nothing about visibility is visible.
    EXPECT_TRUE(map->layerNamed("meta")->visible);
}
