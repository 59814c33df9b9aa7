// Every file the level screen and the audio helper name is in the bundled asset folder and
// can be read: the sounds (as MP3 audio), the board's sprite sheet with all its frames, the
// count-down font with every glyph the bombs show, the piece and target pictures, every
// picture, font and particle file the level's layouts name, and, playing the shipped levels
// headless, not one line about a file that is missing or unreadable.
#include "ScreenTestSupport.h"

#include "ElementDefine.h"
#include "platform/AudioHelper.h"

#include "platform/Texture2D.h"
#include "platform/TextureCache.h"
#include "scene/LabelBMFont.h"
#include "scene/SpriteFrameCache.h"

#include <json/json.h>

#include <dirent.h>

#include <set>
#include <sstream>

namespace {

class LevelAssetsTest : public screentest::ScreenTest {};

std::string bundled(const std::string& name) { return std::string(ZELVO_TEST_BINARY_DIR) + "/assets/" + name; }

std::vector<unsigned char> readBundled(const std::string& name) {
    return eng::FileUtils::getInstance().getFileData(bundled(name));
}

// An MP3 file starts with an ID3 tag or an MPEG audio frame header (eleven set sync bits).
bool looksLikeMp3(const std::vector<unsigned char>& data) {
    if (data.size() < 128) return false;
    if (data[0] == 'I' && data[1] == 'D' && data[2] == '3') return true;
    return data[0] == 0xFF && (data[1] & 0xE0) == 0xE0;
}

std::vector<std::string> everySound() {
    std::vector<std::string> out = {sound::MUSIC_INGAME,   sound::MUSIC_MAP,      sound::MUSIC_LEVELFAIL,
                                    sound::MUSIC_LEVELWIN, sound::BUTTON,         sound::SWAP,
                                    sound::STAR_ACHIEVED,  sound::ACHIEVE_STAR1,  sound::ACHIEVE_STAR2,
                                    sound::ACHIEVE_STAR3,  sound::ACHIEVE_TARGET, sound::BOMB_EXPLODE,
                                    sound::FLY_TARGET,     sound::HIT_BOSS,       sound::ICE_DISAPPEAR,
                                    sound::NEST_BREAK,     sound::POPUP_OPEN,     sound::ROW,
                                    sound::SHOVEL,         sound::STONE_DISAPPEAR, sound::DAOJU,
                                    sound::HOOK,           sound::MAGIC_HAT,      sound::ITEM_CLASS};
    for (const char* erase : sound::ERASE) out.push_back(erase);
    return out;
}

TEST_F(LevelAssetsTest, EverySoundTheGameNamesIsAnMp3FileOfItsOwn) {
    std::set<std::vector<unsigned char>> distinct;
    for (const std::string& name : everySound()) {
        const std::vector<unsigned char> data = readBundled(name);
        EXPECT_TRUE(looksLikeMp3(data)) << name << " is missing or is not MP3 audio";
        distinct.insert(data);
    }
    // No two names share one sound: each effect is recognisable.
    EXPECT_EQ(distinct.size(), everySound().size());
}

TEST_F(LevelAssetsTest, EverySoundTheAudioHelperPreloadsOrAPlayedLevelPlaysExists) {
    AudioHelper::getInstance().init();
    start(12, 3.0f);  // bombs: swaps, erases and count-downs play effects
    ASSERT_NE(m_layer, nullptr);
    std::set<std::string> paths;
    for (const auto& call : m_audio->getCalls())
        if (!call.path.empty()) paths.insert(call.path);
    EXPECT_GE(paths.size(), 25u);  // four music files and twenty-one preloaded effects at least
    for (const std::string& path : paths)
        EXPECT_TRUE(looksLikeMp3(readBundled(path))) << path;
}

TEST_F(LevelAssetsTest, TheBoardSheetHasEveryFrameTheBoardDraws) {
    const char* frames[] = {"back1_1.png", "back1_2.png",  "back1_3.png",  "back1_4.png", "back2_1.png",
                            "back2_2.png", "back2_3.png",  "back2_4.png",  "back2x_1.png", "back2x_2.png",
                            "back3_1.png", "back3_2.png",  "back3_3.png",  "back3_4.png", "white.png",
                            "block1.png",  "block2.png"};
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("newUI/cellmap.plist");
    for (const char* frame : frames) {
        eng::SpriteFrame* f = cache->spriteFrameByName(frame);
        ASSERT_NE(f, nullptr) << frame;
        EXPECT_EQ(f->getOriginalSize().width, 128) << frame;
        EXPECT_EQ(f->getOriginalSize().height, 128) << frame;
    }
    EXPECT_FALSE(m_log.contains("SPRITESHEET:"));
}

TEST_F(LevelAssetsTest, TheCountDownFontHasEveryGlyphABombOrADamageNumberShows) {
    eng::LabelBMFont* label = eng::LabelBMFont::create("0123456789-", "fonts/countdown_font.fnt");
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getContentSize().width, 10 * 20);
    EXPECT_FALSE(m_log.contains("BMFONT:")) << m_log.lines().front();
}

// Pictures the level's code names directly (not through a layout file).
TEST_F(LevelAssetsTest, EveryPictureTheLevelNamesInItsCodeCanBeRead) {
    std::vector<std::string> pictures = {"select.png",
                                         "particle/star2.png",
                                         "newUI/daoju_yaoshui_001.png",
                                         "newUI/daoju_mofamao.png",
                                         "newUI/qipan_04.png",
                                         "element/" + std::string(TYPE_BUBBLE) + ".png",
                                         "element/" + std::string(TYPE_MAGICTERRAIN) + ".png",
                                         "element/land.png"};
    // The target icons: "element/<type>.png" for each of the eleven target types.
    for (const char* type : {TYPE_ELEMENT0, TYPE_ELEMENT1, TYPE_ELEMENT2, TYPE_ELEMENT3, TYPE_ELEMENT4, TYPE_ELEMENT5,
                             TYPE_BUBBLE, TYPE_SHELL, TYPE_ZERG, TYPE_ICE, TYPE_ICE2})
        pictures.push_back("element/" + std::string(type) + ".png");
    for (const std::string& picture : pictures) {
        eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(picture);
        ASSERT_NE(texture, nullptr) << picture;
        EXPECT_GT(texture->getContentSize().width, 8) << picture;
    }
    EXPECT_FALSE(m_log.contains("IMAGE:"));
}

// Every file a layout names: pictures, fonts, particle files, included layouts and sheets.
void collectNamedFiles(const Json::Value& node, std::set<std::string>& out) {
    static const std::set<std::string> keys = {"image",    "font",      "file",    "normal",  "selected",
                                               "disabled", "titleFont", "background", "backgroundHighlighted",
                                               "backgroundDisabled"};
    if (node.isObject()) {
        for (const std::string& key : node.getMemberNames()) {
            const Json::Value& value = node[key];
            if (value.isString() && keys.count(key) && value.asString().rfind('#', 0) != 0)
                out.insert(value.asString());
            else if (key == "spriteSheets" && value.isArray())
                for (const Json::Value& sheet : value) out.insert(sheet.asString());
            else
                collectNamedFiles(value, out);
        }
    } else if (node.isArray()) {
        for (const Json::Value& child : node) collectNamedFiles(child, out);
    }
}

bool parseJson(const std::string& text, Json::Value& out) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    std::istringstream in(text);
    std::string errors;
    return Json::parseFromStream(builder, in, &out, &errors);
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> out;
    if (DIR* dir = opendir(bundled(folder).c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') out.push_back(folder + "/" + entry->d_name);
        closedir(dir);
    }
    return out;
}

TEST_F(LevelAssetsTest, EveryFileTheLevelsLayoutsNameIsInTheBundledFolder) {
    std::vector<std::string> layouts;
    for (const char* folder : {"newccb/element", "newccb/particle", "ccb"})
        for (const std::string& file : filesIn(folder)) layouts.push_back(file);
    for (const char* file : {"newccb/ui/GameBG.ccbi", "newccb/ui/reducehp.ccbi", "newccb/ui/levelcomplete.ccbi",
                             "newccb/ui/NoPossMove.ccbi", "newccb/ui/5movesleft.ccbi"})
        layouts.push_back(file);
    ASSERT_GE(layouts.size(), 35u);

    std::set<std::string> named;
    for (const std::string& layout : layouts) {
        Json::Value doc;
        ASSERT_TRUE(parseJson(eng::FileUtils::getInstance().getStringFromFile(bundled(layout)), doc)) << layout;
        collectNamedFiles(doc, named);
    }
    for (const std::string& file : named) {
        EXPECT_TRUE(eng::FileUtils::getInstance().isFileExist(bundled(file))) << file;
        // A particle file's own picture lies beside it or anywhere on the search path.
        if (file.size() > 5 && file.compare(file.size() - 5, 5, ".json") == 0) {
            Json::Value particle;
            ASSERT_TRUE(parseJson(eng::FileUtils::getInstance().getStringFromFile(bundled(file)), particle)) << file;
            const std::string texture = particle.get("texture", "").asString();
            ASSERT_FALSE(texture.empty()) << file << " has no picture";
            const std::string beside = file.substr(0, file.rfind('/') + 1) + texture;
            EXPECT_TRUE(eng::FileUtils::getInstance().isFileExist(bundled(beside)) ||
                        eng::FileUtils::getInstance().isFileExist(bundled(texture)))
                << file << " names " << texture;
        }
    }
}

// Opening every shipped level and letting it run for a moment loads its map, board sheet,
// pieces, obstacles, boss, HUD and effects; none of them may report a file it cannot find or
// read.
TEST_F(LevelAssetsTest, PlayingTheShippedLevelsReportsNoMissingOrUnreadableFile) {
    const char* fileProblems[] = {"FILE:", "IMAGE:", "TEXTURE:", "SPRITE:", "SPRITESHEET:", "BMFONT:", "PARTICLE:",
                                  "LAYOUT:"};
    for (int level = 1; level <= 100; ++level) {
        m_log.clear();
        start(level, 0.5f);
        ASSERT_NE(m_layer, nullptr) << level;
        for (const std::string& line : m_log.lines())
            for (const char* problem : fileProblems)
                EXPECT_EQ(line.find(problem), std::string::npos) << "level " << level << ": " << line;
        m_layer = nullptr;
        eng::Director::getInstance()->reset();
    }
}

} // namespace
