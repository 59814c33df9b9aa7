// The art of the screens as the build makes it: every picture and font the screens' and the
// tutorial's layouts name can be read, every nine-slice picture holds the insets its layout
// gives, both dialog fonts have a glyph for every printable character, and the world map's
// pages show the trail under every level's button.
#include "ScreenTestSupport.h"

#include "platform/Image.h"
#include "platform/Texture2D.h"
#include "platform/TextureCache.h"
#include "scene/BMFontConfiguration.h"

#include <json/json.h>

#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

class ScreenAssetsTest : public screentest::ScreenTest {};

std::string bundled(const std::string& name) { return std::string(ZELVO_TEST_BINARY_DIR) + "/assets/" + name; }

bool parseJson(const std::string& text, Json::Value& out) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    std::istringstream in(text);
    std::string errors;
    return Json::parseFromStream(builder, in, &out, &errors);
}

// The layouts of the screens, the dialogs and the tutorial.
std::vector<std::string> screenLayouts() {
    std::vector<std::string> out;
    for (const char* folder : {"newccb/ui", "newccb/guide"})
        if (DIR* dir = opendir(bundled(folder).c_str())) {
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.') out.push_back(std::string(folder) + "/" + entry->d_name);
            closedir(dir);
        }
    return out;
}

struct Named {
    std::set<std::string> pictures, fonts;
    // picture -> the insets a nine-slice sprite or button stretches it by
    std::vector<std::pair<std::string, Json::Value>> nineSlices;
};

void collect(const Json::Value& node, Named& out) {
    static const std::set<std::string> pictureKeys = {"image", "normal", "selected", "disabled",
                                                      "background", "backgroundHighlighted", "backgroundDisabled"};
    if (node.isArray()) {
        for (const Json::Value& child : node) collect(child, out);
        return;
    }
    if (!node.isObject()) return;
    for (const std::string& key : node.getMemberNames()) {
        const Json::Value& value = node[key];
        if (value.isString() && value.asString().rfind('#', 0) != 0) {
            if (pictureKeys.count(key)) out.pictures.insert(value.asString());
            if ((key == "font" || key == "titleFont") && value.asString().find(".fnt") != std::string::npos)
                out.fonts.insert(value.asString());
        } else {
            collect(value, out);
        }
    }
    if (node.isMember("insets")) {
        for (const char* key : {"image", "background", "backgroundHighlighted", "backgroundDisabled"})
            if (node.isMember(key)) out.nineSlices.emplace_back(node[key].asString(), node["insets"]);
    }
}

Named namedByTheScreens() {
    Named named;
    for (const std::string& layout : screenLayouts()) {
        Json::Value doc;
        EXPECT_TRUE(parseJson(eng::FileUtils::getInstance().getStringFromFile(bundled(layout)), doc)) << layout;
        collect(doc, named);
    }
    return named;
}

TEST_F(ScreenAssetsTest, EveryPictureAndFontTheScreensNameCanBeRead) {
    const Named named = namedByTheScreens();
    ASSERT_GE(named.pictures.size(), 40u);
    for (const std::string& picture : named.pictures) {
        eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(picture);
        ASSERT_NE(texture, nullptr) << picture;
        EXPECT_GE(texture->getContentSize().width, 16) << picture;
    }
    ASSERT_GE(named.fonts.size(), 2u);
    for (const std::string& font : named.fonts)
        EXPECT_NE(eng::BMFontConfiguration::cached(font), nullptr) << font;
    EXPECT_FALSE(m_log.contains("IMAGE:"));
    EXPECT_FALSE(m_log.contains("BMFONT:"));
}

TEST_F(ScreenAssetsTest, EveryNineSlicePictureHoldsItsInsets) {
    const Named named = namedByTheScreens();
    ASSERT_GE(named.nineSlices.size(), 10u);
    for (const auto& [picture, insets] : named.nineSlices) {
        SCOPED_TRACE(picture);
        eng::ImageHeader header;
        ASSERT_TRUE(eng::Image::readFileHeader(bundled(picture), header));
        ASSERT_TRUE(insets.isArray() && insets.size() == 4u);
        const int x = insets[0].asInt(), y = insets[1].asInt(), w = insets[2].asInt(), h = insets[3].asInt();
        // A stretchable middle with a corner on every side of it.
        EXPECT_GT(x, 0);
        EXPECT_GT(y, 0);
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
        EXPECT_LT(x + w, header.width);
        EXPECT_LT(y + h, header.height);
    }
}

TEST_F(ScreenAssetsTest, TheDialogFontsHaveEveryPrintableCharacter) {
    for (const char* font : {"fonts/result_font.fnt", "fonts/ui_font.fnt"}) {
        SCOPED_TRACE(font);
        eng::BMFontConfiguration* config = eng::BMFontConfiguration::cached(font);
        ASSERT_NE(config, nullptr);
        for (uint32_t c = 32; c < 127; ++c) {
            const eng::BMFontGlyph* glyph = config->glyph(c);
            ASSERT_NE(glyph, nullptr) << "character " << c;
            EXPECT_GT(glyph->xAdvance, 0) << "character " << c;
            if (c != ' ') {
                EXPECT_GT(glyph->rect.size.width * glyph->rect.size.height, 0) << "character " << c;
            }
        }
        // A dialog's lines are laid out a line height apart.
        EXPECT_GE(config->getLineHeight(), 30);
    }
}

struct Decoded {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// The world map's pages are drawn from the level path list: under every level's button the
// page shows the sandy trail (warm: more red than blue), never the blue water or the reef.
TEST_F(ScreenAssetsTest, TheMapPagesShowTheTrailUnderEveryLevel) {
    std::ifstream list(std::string(ZELVO_TEST_FIXTURES) + "/../../assets-src/levels/gamelevel.path.txt");
    ASSERT_TRUE(list.good());
    std::map<int, Decoded> pages;
    std::string line;
    int levels = 0;
    while (std::getline(list, line)) {
        std::istringstream fields(line.substr(0, line.find('#')));
        int level = 0, page = 0, x = 0, y = 0;
        if (!(fields >> level >> page >> x >> y)) continue;
        ++levels;
        Decoded& picture = pages[page];
        if (picture.rgba.empty()) {
            char name[64];
            std::snprintf(name, sizeof name, "newUI/map/map_page%02d.png", page);
            ASSERT_TRUE(eng::Image::decode(eng::FileUtils::getInstance().getFileData(bundled(name)), name,
                                           picture.width, picture.height, picture.rgba));
            ASSERT_EQ(picture.width, 640);
            ASSERT_EQ(picture.height, 960);
        }
        // A few points around the button's centre, so a pearl of the trail does not decide.
        int warm = 0;
        for (int dx : {-6, 0, 6}) {
            const unsigned char* p = &picture.rgba[(size_t(y) * 640 + size_t(x + dx)) * 4];
            warm += p[0] > p[2] + 15;
        }
        EXPECT_GE(warm, 2) << "level " << level << " at (" << x << ", " << y << ") of page " << page;
    }
    EXPECT_EQ(levels, 100);
}

} // namespace
