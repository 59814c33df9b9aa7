// The world map as the player meets it: built from the shipped layout and level path file
// (or a path file made here), with the player database in a fresh folder, taps and drags
// injected through the touch dispatcher and the director stepped frame by frame.
#include "MapFlowTestSupport.h"

#include "MosaroSprite.h"
#include "scene/AvatarNode.h"
#include "scene/StartLevelLayer.h"

#include "platform/HttpRequest.h"
#include "platform/HttpResponse.h"
#include "platform/ShaderCache.h"
#include "render/HeadlessRenderer.h"
#include "scene/LabelBMFont.h"
#include "scene/Sprite.h"
#include "utils/GameUtil.h"

#include <algorithm>
#include <cstdint>

namespace {

using mapflow::MapFlowTest;

// One record of the file, written in field order. Pages count from 1 and y runs downwards from the
// top of its page, while the map counts upwards, so the tests expect a map height of (960 - y) +
// (page - 1) * 960.
struct PathRecord {
    uint32_t level, page, x, y;
};

// The bytes of a level path file.
std::vector<unsigned char> pathFile(const std::vector<PathRecord>& records) {
    std::vector<unsigned char> out;
    // Appends a value lowest byte first, whatever the byte order of the host: 0x5a4c5650 goes out
    // as 50 56 4c 5a.
    auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    word(0x5a4c5650);
    // The record count stands ahead of the records. Three records make 8 + 3 * 16 = 56 bytes, and
    // an empty list leaves just the two header words.
    word(static_cast<uint32_t>(records.size()));
    for (const PathRecord& r : records) {
        word(r.level);
        word(r.page);
        word(r.x);
        word(r.y);
    }
    return out;
}

// Adds the game data and a few level helpers to the map fixture. The cases of a table share one
// set-up, so a loop has to clear whatever the case before left in the director, the database or
// the log.
class WorldMapTest : public MapFlowTest {
  protected:
    void SetUp() override {
        // Loading the game data here comes before the test body, so a test that wants its own
        // level path calls initWithData afterwards and before showMap.
        MapFlowTest::SetUp();
        loadGameData();
    }
    // Plays the levels 1..n with that score, so the player's highest playable level is n + 1.
    void pass(int n, int score = 1000) {
        // With n = 0 nothing is written, which is how the tables ask for a new player. A failing
        // ASSERT_TRUE marks the test as failed but returns only from this helper, not from the
        // test that called it.
        for (int level = 1; level <= n; ++level)
            ASSERT_TRUE(DBHandler::m_instance.updateScore(level, score));
    }
    // A node's position is in the space of the node container, so the container does the
    // conversion and the result depends on the scroll offset at the time of the call. Take the
    // point again after the map has moved. A level without a node gives (0, 0).
    eng::Vec2 screenPointOf(WorldMapLayer* map, int level) const {
        LevelNode* node = map->levelNodeOf(level);
        return node ? map->getLevelNodeContainer()->convertToWorldSpace(node->getPosition()) : eng::Vec2();
    }
    // Reads the log, not the stage, so it stays true until m_log is cleared. The spaces around the
    // number keep level 1 from matching a line about level 11.
    bool opened(int level) const {
        return m_log.contains("WORLD MAP: level " + std::to_string(level) + " chosen");
    }
};

TEST_F(WorldMapTest, LevelsStandWhereThePathFileSaysWithPagesStackedUpwards) {
    // The records are out of level order on purpose, and levels 1 and 2 share the same x and y, so
    // only the page tells them apart.
    ASSERT_TRUE(CGameLevelPathObj::getInstance().initWithData(
        pathFile({{2, 2, 100, 200}, {1, 1, 100, 200}, {3, 1, 320, 912}}), "test path"));
    WorldMapLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getLevelNodeContainer()->getChildrenCount(), 3u);
    // In level order, whatever the order of the file.
    for (int level = 1; level <= 3; ++level)
        EXPECT_EQ(map->levelNodeOf(level)->getLevel(), level);
    // Level 1 is at 960 - 200 = 760, level 2 a page higher at 760 + 960 = 1720, level 3 at 960 -
    // 912 = 48. Numbers outside the file take the nearest end: 0 and -4 give level 1, 4 and 500
    // give level 3.
    struct Case {
        int level;
        eng::Vec2 position;
    } cases[] = {{1, {100, 760}},  {2, {100, 1720}}, {3, {320, 48}},  {0, {100, 760}},
                 {-4, {100, 760}}, {4, {320, 48}},   {500, {320, 48}}};
    for (const Case& c : cases)
        EXPECT_EQ(map->positionOfLevel(c.level), c.position) << c.level;
    EXPECT_TRUE(map->levelNodeOf(2)->isVisible());
}

TEST_F(WorldMapTest, TheShippedPathFileGivesEveryLevelItsButton) {
    WorldMapLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    const auto& infos = CGameLevelPathObj::getInstance().getLevelInfos();
    ASSERT_EQ(map->getLevelNodeContainer()->getChildrenCount(), infos.size());
    for (const auto& entry : infos) {
        const GAMELEVELINFO& info = entry.second;
        // The expected place is worked out from the loaded entry, so the test holds when the
        // shipped levels are moved.
        EXPECT_EQ(map->positionOfLevel(entry.first),
                  eng::Vec2(info.x, (960 - info.y) + (info.page - 1) * 960.0f))
            << entry.first;
        // Every button lies on the map picture.
        const eng::Vec2 p = map->positionOfLevel(entry.first);
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 640);
        EXPECT_LE(p.y, map->getContainer()->getContentSize().height);
    }
    // Every level of the parameter table has a place on the map.
    for (const auto& entry : ParamInfoLoader::getInstance().getAllConfigs())
        EXPECT_TRUE(infos.count(entry.first)) << entry.first;
}

TEST_F(WorldMapTest, AnEmptyPathFileGivesAMapWithoutLevels) {
    ASSERT_TRUE(CGameLevelPathObj::getInstance().initWithData(pathFile({}), "empty path"));
    WorldMapLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getLevelNodeContainer()->getChildrenCount(), 0u);
    // With no level to fall back on, the position is the origin, and the avatar keeps its usual 85
    // points above that.
    EXPECT_EQ(map->positionOfLevel(1), eng::Vec2(0, 0));
    EXPECT_EQ(map->getOwnAvatar()->getPosition(), eng::Vec2(0, 85));
    tap(eng::Vec2(320, 100));
    frame();
    // Looks for the bare word instead of a level number, so an opened level of any number would
    // fail here.
    EXPECT_FALSE(m_log.contains("chosen"));
}

TEST_F(WorldMapTest, TheMapOpensOnTheNodeAfterTheFocusLevel) {
    // The focus point is the node at the counter value of the focus level: the sixth node
    // for focus level 5. The offset puts it in the middle of the window, within the limits.
    struct Case {
        // Focus 0 leads to the same node as focus 1, so a focus below the first level still opens
        // on node 2.
        int focus;
        int node;
    } cases[] = {{5, 6}, {30, 31}, {0, 2}, {1, 2}, {60, 61}};
    for (const Case& c : cases) {
        eng::Director::getInstance()->reset();
        // The 960 and 480 in the offset below are this window's height and half of it, so the
        // design size is set for each case.
        eng::Director::getInstance()->setDesignResolutionSize(640, 960, eng::ResolutionPolicy::ShowAll);
        WorldMapLayer* map = showMap(c.focus);
        ASSERT_NE(map, nullptr);
        const eng::Vec2 focus = map->positionOfLevel(c.node);
        EXPECT_EQ(map->getFocusPoint(), focus) << c.focus;
        // The offset runs from 0 at the bottom of the map to 960 - 9600 = -8640 at its top. A
        // focus at y = 1720 gives 480 - 1720 = -1240. One at y = 300 would give 180 and is held at
        // 0, and one at y = 9500 would give -9020 and is held at -8640.
        const float wanted = std::min(0.0f, std::max(960.0f - 9600.0f, 480.0f - focus.y));
        EXPECT_FLOAT_EQ(map->getScrollView()->getContentOffset().y, wanted) << c.focus;
    }
}

TEST_F(WorldMapTest, ANewPlayerHasTheFirstLevelCurrentAndEveryOtherLocked) {
    WorldMapLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    LevelNode* first = map->levelNodeOf(1);
    EXPECT_EQ(first->getStateName(), "currentLevel");
    EXPECT_FALSE(first->isLocked());
    EXPECT_TRUE(first->getLevelLabel()->isVisible());
    EXPECT_EQ(first->getLevelLabel()->getString(), "1");
    for (int level = 2; level <= 100; ++level) {
        LevelNode* node = map->levelNodeOf(level);
        // A locked level is checked in three ways because state name, lock flag and label are read
        // separately. The number stays hidden until the level is reached.
        EXPECT_EQ(node->getStateName(), "lockedLevel") << level;
        EXPECT_TRUE(node->isLocked()) << level;
        EXPECT_FALSE(node->getLevelLabel()->isVisible()) << level;
    }
    // The own avatar stands 85 points above the current level.
    EXPECT_EQ(map->getOwnAvatar()->getPosition(), map->positionOfLevel(1) + eng::Vec2(0, 85));
    // As a child of the scrolled container the avatar uses map coordinates and moves along with
    // the map.
    EXPECT_EQ(map->getOwnAvatar()->getParent(), map->getContainer());
}

TEST_F(WorldMapTest, PassedLevelsShowTheirNumberAndTheStarsOfTheirBestScore) {
    const ParamInfo_Config& rates = ParamInfoLoader::getInstance().getParamInfoConfig(1);
    // Exactly the two-star mark, so the limit itself already earns the second star.
    ASSERT_TRUE(DBHandler::m_instance.updateScore(1, rates.twoStarScore));
    // Only the marks of level 1 are read. The large surplus is there to carry level 2 over its own
    // three-star mark as well.
    ASSERT_TRUE(DBHandler::m_instance.updateScore(2, rates.threeStarScore + 100000));
    // A score of 1 still passes the level, only without a star.
    ASSERT_TRUE(DBHandler::m_instance.updateScore(3, 1));
    WorldMapLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    struct Case {
        int level;
        const char* state;
        int stars;
    } cases[] = {{1, "passedLevel", 2},
                 {2, "passedLevel", 3},
                 {3, "passedLevel", 0},
                 {4, "currentLevel", 0},
                 {5, "lockedLevel", 0}};
    for (const Case& c : cases) {
        LevelNode* node = map->levelNodeOf(c.level);
        EXPECT_EQ(node->getStateName(), c.state) << c.level;
        int shown = 0;
        // Counts the visible stars only, since unearned ones may be present as hidden children.
        // Each true adds 1.
        for (const auto& star : node->getStarsContainer()->getChildren())
            shown += star->isVisible();
        EXPECT_EQ(shown, c.stars) << c.level;
    }
    EXPECT_EQ(map->getOwnAvatar()->getPosition(), map->positionOfLevel(4) + eng::Vec2(0, 85));
}

// The logo depends on the level alone, the number on progress. Level 30 shows its logo to a new
// player but its number only once 29 levels are passed, and level 29 has no logo at all.
TEST_F(WorldMapTest, BossLevelsShowTheLogoAndTheirNumberOnlyOnceReached) {
    struct Case {
        int passed;
        int level;
        bool logo;
        bool label;
    } cases[] = {{0, 30, true, false},  {29, 30, true, true}, {40, 30, true, true},
                 {0, 29, false, false}, {49, 50, true, true}, {0, 90, true, false}};
    for (const Case& c : cases) {
        // The old scene goes first, then the database is closed, its file removed and a new one
        // opened. Without this the fourth case, which wants a new player, would still find the 40
        // levels passed in the third.
        eng::Director::getInstance()->reset();
        DBHandler::m_instance.close();
        std::filesystem::remove(DBHandler::databasePath());
        ASSERT_TRUE(DBHandler::m_instance.init());
        pass(c.passed);
        WorldMapLayer* map = showMap();
        ASSERT_NE(map, nullptr);
        LevelNode* node = map->levelNodeOf(c.level);
        // An ordinary level has no logo node at all, not a hidden one, so callers have to test the
        // pointer.
        EXPECT_EQ(node->getBossLogo() != nullptr, c.logo) << c.level << " after " << c.passed;
        if (node->getBossLogo()) {
            EXPECT_EQ(node->getBossLogo()->getParent(), node);
            EXPECT_EQ(node->getBossLogo()->getPosition(), eng::Vec2(48, 48)); // the centre of the button
        }
        EXPECT_EQ(node->getLevelLabel()->isVisible(), c.label) << c.level << " after " << c.passed;
    }
}

// Level 8 covers both sides of the change: with 7 passed it is the current level and still shows
// its prop, with 8 passed the prop is gone. Level 9 stands for the levels that have none.
TEST_F(WorldMapTest, FourLevelsShowTheirPropWhileNotYetPassed) {
    struct Case {
        int passed;
        int level;
        const char* picture; // "" for none shown
    } cases[] = {{0, 8, "newUI/daoju_yaoshui.png"},
                 {7, 8, "newUI/daoju_yaoshui.png"},
                 {8, 8, ""},
                 {0, 26, "newUI/daoju_yucha.png"},
                 {0, 38, "newUI/daoju_yugou.png"},
                 {0, 55, "newUI/daoju_mofamao.png"},
                 {0, 9, ""}};
    for (const Case& c : cases) {
        eng::Director::getInstance()->reset();
        DBHandler::m_instance.close();
        std::filesystem::remove(DBHandler::databasePath());
        ASSERT_TRUE(DBHandler::m_instance.init());
        pass(c.passed);
        WorldMapLayer* map = showMap();
        ASSERT_NE(map, nullptr);
        eng::Sprite* prop = map->levelNodeOf(c.level)->getPropSprite();
        // An empty picture means that no sprite may exist. The continue skips the checks below,
        // which would use the null pointer.
        if (*c.picture == 0) {
            EXPECT_EQ(prop, nullptr) << c.level << " after " << c.passed;
            continue;
        }
        ASSERT_NE(prop, nullptr) << c.level << " after " << c.passed;
        EXPECT_EQ(LevelNode::propFilePath(c.level), c.picture);
        EXPECT_EQ(prop->getOpacity(), 120);
        EXPECT_FLOAT_EQ(prop->getScale(), 0.5f);
        EXPECT_EQ(prop->getParent(), map->levelNodeOf(c.level));
    }
}

// After one passed level both it and the next one open, so a passed level can be played again.
// After two, level 3 is the highest open one and level 4 stays shut.
TEST_F(WorldMapTest, ATapOpensAnUnlockedLevelAndNothingForALockedOne) {
    struct Case {
        int passed;
        int tapped;
        bool opens;
    } cases[] = {{0, 1, true}, {0, 2, false}, {0, 3, false}, {1, 2, true}, {1, 1, true}, {2, 4, false}};
    for (const Case& c : cases) {
        eng::Director::getInstance()->reset();
        // The count of "chosen" below is per case, and a line left from the case before would be
        // added to it.
        m_log.clear();
        DBHandler::m_instance.close();
        std::filesystem::remove(DBHandler::databasePath());
        ASSERT_TRUE(DBHandler::m_instance.init());
        pass(c.passed);
        WorldMapLayer* map = showMap();
        ASSERT_NE(map, nullptr);
        // The point is taken from the map just built, as the opening offset may differ from case
        // to case.
        tap(screenPointOf(map, c.tapped));
        frame();
        EXPECT_EQ(opened(c.tapped), c.opens) << c.tapped << " after " << c.passed;
        // The count catches what opened() can't: a second level opened by the same tap, or the
        // same level opened twice.
        EXPECT_EQ(m_log.count("chosen"), c.opens ? 1 : 0);
        int dialogs = 0;
        // The dialog is looked for among the direct children of the map layer. It isn't part of
        // the scrolled container, so it doesn't move with the map.
        for (const auto& child : map->getChildren())
            if (auto* dialog = dynamic_cast<StartLevelLayer*>(child.get())) {
                ++dialogs;
                EXPECT_EQ(dialog->getZOrder(), WorldMapLayer::START_LEVEL_Z);
            }
        EXPECT_EQ(dialogs, c.opens ? 1 : 0) << c.tapped << " after " << c.passed;
    }
}

// A button acts when the touch ends on it. Pressed on level 1 but released 200 points to the
// right, it must stay quiet even though no drag was seen.
TEST_F(WorldMapTest, ATapThatLeavesTheButtonOpensNothing) {
    WorldMapLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    const eng::Vec2 p = screenPointOf(map, 1);
    touchDown(p);
    touchUp(p + eng::Vec2(200, 0)); // no move came in between: the scroll view did not take it
    frame();
    EXPECT_FALSE(opened(1));
    tap(eng::Vec2(5, 900)); // sea, no button
    frame();
    EXPECT_FALSE(m_log.contains("chosen"));
}

// The limit lies between 10 and 11 points: a move of 10 still counts as a tap, one of 11 is a
// drag. Levels 1 to 3 are passed, so level 2 is unlocked and only the distance decides.
TEST_F(WorldMapTest, ADragNeverOpensALevelButAWobbleDoes) {
    pass(3);
    struct Case {
        float distance;
        bool opens;
    } cases[] = {{6, true}, {10, true}, {11, false}, {30, false}};
    for (const Case& c : cases) {
        eng::Director::getInstance()->reset();
        m_log.clear();
        WorldMapLayer* map = showMap(1);
        ASSERT_NE(map, nullptr);
        const eng::Vec2 p = screenPointOf(map, 2);
        touchDown(p);
        // The test moves the clock by hand, so the touch events are apart in time and not all at
        // one instant.
        m_now += 0.05;
        touchMove(
            p +
            eng::Vec2(0, -c.distance)); // a finger pulling the map down would push it past the bottom edge
        m_now += 0.05;
        // The finger comes back to where it started, so the touch does end on the button. What
        // keeps the level shut is the drag on the way, not the place of release.
        touchMove(p);
        touchUp(p);
        frame();
        EXPECT_EQ(opened(2), c.opens) << c.distance;
    }
}

TEST_F(WorldMapTest, TheMapNeverShowsAnythingBelowItsBottomEdge) {
    WorldMapLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    ScrollView* view = map->getScrollView();
    // Offset 0 has the bottom edge of the map at the bottom of the window. A positive offset would
    // lift the map and show what lies below it.
    ASSERT_EQ(view->getContentOffset().y, 0.0f);
    touchDown(eng::Vec2(320, 300));
    float y = 300;
    for (int i = 0; i < 10; ++i) {
        m_now += 1.0 / 60;
        y += 20;
        touchMove(eng::Vec2(320, y)); // pushes the map up, above its bottom edge
        // The move itself shifts the map at once, and the next frame puts it back. Both halves are
        // checked, as without the shift the correction would have nothing to prove.
        EXPECT_GT(view->getContentOffset().y, 0.0f);
        frame();
        EXPECT_EQ(view->getContentOffset().y, 0.0f) << i; // put back at once, no bounce
    }
    // Letting go in mid-movement could leave the map gliding on, so the offset is watched for 60
    // more frames.
    touchUp(eng::Vec2(320, y)); // released while moving upwards
    for (int i = 0; i < 60; ++i) {
        frame();
        EXPECT_EQ(view->getContentOffset().y, 0.0f) << i;
    }

    // The top edge still bounces: flung past it, the map comes back to it.
    view->setContentOffset(eng::Vec2(0, -8640 + 10));
    // The map starts 10 points short of its top edge and is pulled down by up to 50 in one
    // sixtieth of a second, enough to carry it past -8640.
    touchDown(eng::Vec2(320, 700));
    m_now += 1.0 / 60;
    touchMove(eng::Vec2(320, 650));
    touchUp(eng::Vec2(320, 650));
    // Keeps the furthest point reached, because the final offset alone wouldn't tell a bounce from
    // a map that stopped dead at the edge.
    float lowest = 0;
    for (int i = 0; i < 120; ++i) {
        frame();
        lowest = std::min(lowest, view->getContentOffset().y);
    }
    EXPECT_LT(lowest, -8640.0f);
    EXPECT_EQ(view->getContentOffset().y, -8640.0f);
}

TEST_F(WorldMapTest, TheScrollViewShowsTheWholeWindowWithTheMapCentred) {
    struct Case {
        float frameW, frameH, designW, designH;
    } cases[] = {{640, 960, 640, 960}, {768, 1024, 768, 1024}};
    for (const Case& c : cases) {
        eng::Director::getInstance()->reset();
        eng::Director::getInstance()->setFrameSize(eng::Size(c.frameW, c.frameH));
        eng::Director::getInstance()->setDesignResolutionSize(c.designW, c.designH,
                                                              eng::ResolutionPolicy::ShowAll);
        WorldMapLayer* map = showMap();
        ASSERT_NE(map, nullptr);
        ScrollView* view = map->getScrollView();
        EXPECT_EQ(view->getViewSize(), eng::Size(c.designW, c.designH));
        // The map is 640 wide and centred: a 768-point window puts the view at 768 / 2 - 320 = 64,
        // a 640-point one at 0.
        EXPECT_EQ(view->getPosition(), eng::Vec2(c.designW / 2 - 320, 0));
        EXPECT_EQ(view->getDirection(), ScrollView::DIRECTION_VERTICAL);
        EXPECT_FALSE(view->isClippingToBounds());
        EXPECT_EQ(view->getContainer(), map->getContainer());
        EXPECT_EQ(view->getScrollContentSize().height, 9600.0f);
    }
}

TEST_F(WorldMapTest, CloudsCoverTheMapFromTheCurrentLevelUp) {
    // The cases put the current level at 1, 30 and 100. The last is the highest level, so clouds
    // are still expected above a player who has everything open.
    struct Case {
        int passed;
    } cases[] = {{0}, {29}, {99}};
    for (const Case& c : cases) {
        eng::Director::getInstance()->reset();
        DBHandler::m_instance.close();
        std::filesystem::remove(DBHandler::databasePath());
        ASSERT_TRUE(DBHandler::m_instance.init());
        pass(c.passed);
        WorldMapLayer* map = showMap();
        ASSERT_NE(map, nullptr);
        const auto& clouds = map->getCloudContainer()->getChildren();
        // 480 points apart up to the first one more than 500 points above the 9600-point map.
        ASSERT_EQ(clouds.size(), 23u) << c.passed;
        // The number of clouds is the same in each case, 23: cloud 21 stands at 10080, not yet
        // above 9600 + 500 = 10100, and cloud 22 at 10560 is the first beyond it. Progress changes
        // only which are visible, and a cloud level with the current node already shows.
        const float current = map->positionOfLevel(c.passed + 1).y;
        for (size_t k = 0; k < clouds.size(); ++k) {
            EXPECT_EQ(clouds[k]->getPosition(), eng::Vec2(0, 480.0f * k));
            EXPECT_EQ(clouds[k]->isVisible(), 480.0f * k >= current) << k << " after " << c.passed;
        }
    }
}

TEST_F(WorldMapTest, FriendsAppearAboveTheLevelAfterTheirBestAndGoAtLogout) {
    auto* net = static_cast<social::LocalSocialNetwork*>(social::SocialNetwork::getInstance());
    net->setDelegate(&FBHandler::m_instance);
    net->login(false);
    frame();
    ASSERT_TRUE(net->isSessionActive());
    WorldMapLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->getFriendAvatars().empty());

    // A bundled picture serves as each friend's photo, so the avatars below have something to show
    // beside their frame.
    const std::string photo = eng::FileUtils::getInstance().fullPathForFilename("newUI/level_star.png");
    social::SocialFriendList* friends = social::SocialFriendList::create();
    for (const char* id : {"bob", "carol", "dave", "erin"}) {
        social::SocialFriend* f = social::SocialFriend::create(id, id);
        f->setPhotoPath(photo);
        friends->add(f);
    }
    // The friends are known before their scores arrive, because the reply names players by id
    // only.
    FBHandler::m_instance.fbFriendsCallback(200, "", friends);
    // The score server's reply: bob has passed level 7, dave more than there are levels,
    // erin's record is damaged, carol has none.
    eng::HttpResponse* reply = eng::HttpResponse::create(eng::HttpRequest::create());
    reply->setResponseCode(200);
    // The reply is encrypted with the payload key and written as hex. It is handed straight to the
    // handler below, so no request leaves the test.
    const std::string body =
        GameUtil::encoderc4Hex(ScoreServerConfig::payloadKey(),
                               R"({"bob": {"max": 7}, "dave": {"max": 500}, "erin": {"max": "x"}})");
    reply->setResponseData(std::vector<char>(body.begin(), body.end()));
    SynLevelScore::m_instance.onFetchFriendsScore(nullptr, reply);

    // Only bob and dave get an avatar. The damaged record of erin and the missing one of carol are
    // passed over without spoiling the others.
    ASSERT_EQ(map->getFriendAvatars().size(), 2u);
    std::vector<eng::Vec2> places;
    for (const auto& avatar : map->getFriendAvatars()) {
        EXPECT_EQ(avatar->getParent(), map->getContainer());
        EXPECT_EQ(avatar->getChildrenCount(), 2u); // frame and photo
        places.push_back(avatar->getPosition());
    }
    // A best of 7 puts bob at level 8. For dave 501 would be next, which is held at the last
    // level, 100. The checks rely on bob coming before dave in the list.
    EXPECT_EQ(places[0], map->positionOfLevel(8) + eng::Vec2(0, 85));
    EXPECT_EQ(places[1], map->positionOfLevel(100) + eng::Vec2(0, 85));

    // A second reply replaces the avatars instead of adding to them.
    SynLevelScore::m_instance.onFetchFriendsScore(nullptr, reply);
    EXPECT_EQ(map->getFriendAvatars().size(), 2u);
    // The list could be right while old avatars were still on the map, so the children of the
    // container are counted too.
    int onMap = 0;
    for (const auto& child : map->getContainer()->getChildren())
        onMap += dynamic_cast<AvatarNode*>(child.get()) != nullptr;
    EXPECT_EQ(onMap, 3); // two friends and the player

    eng::NotificationCenter::getInstance()->postNotification("fb_logout");
    EXPECT_TRUE(map->getFriendAvatars().empty());
    onMap = 0;
    for (const auto& child : map->getContainer()->getChildren())
        onMap += dynamic_cast<AvatarNode*>(child.get()) != nullptr;
    // Logging out clears the friends but leaves the player's own avatar in place.
    EXPECT_EQ(onMap, 1);
}

TEST_F(WorldMapTest, LeavingTheStageStopsTheNotificationsAndTheBackKey) {
    WorldMapLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    eng::NotificationCenter* centre = eng::NotificationCenter::getInstance();
    for (const char* name : {"fb_logout", "fb_get_avatar_success", "net_fetchfriendsscore_success"})
        EXPECT_TRUE(centre->hasObserver(map, name)) << name;
    // The extra reference keeps the map alive after its scene is replaced. So the checks below
    // show that leaving the stage removes the observers, without waiting for the map to be
    // destroyed.
    eng::RefPtr<WorldMapLayer> keep(map);
    eng::Director::getInstance()->replaceScene(eng::Scene::create());
    // The new scene is given a frame to take over before anything is checked.
    frame();
    for (const char* name : {"fb_logout", "fb_get_avatar_success", "net_fetchfriendsscore_success"})
        EXPECT_FALSE(centre->hasObserver(map, name)) << name;
    EXPECT_EQ(BackButtonHandler::m_instance.getCurrentListener(), nullptr);
    BackButtonHandler::m_instance.BackButtonPressed(); // reaches nobody
}

TEST_F(WorldMapTest, TheCustomShadersAreKeptByNameAndDrawTheSpritesGivenThem) {
    // The key is spelled in two classes, and both must hold the same text for a lookup in the
    // cache to find the program. EXPECT_STREQ compares the characters, not the addresses.
    EXPECT_STREQ(CustomerShaders::HIGHLIGHT_KEY, MosaroSprite::SHADER_HIGHLIGHT);
    eng::ShaderCache* cache = eng::ShaderCache::getInstance();
    ASSERT_EQ(cache->programForKey(CustomerShaders::HIGHLIGHT_KEY),
              CustomerShaders::getInstance().getHighlightProgram());
    ASSERT_EQ(cache->programForKey(CustomerShaders::GREY_KEY),
              CustomerShaders::getInstance().getGreyProgram());
    for (eng::GLProgram* program : {CustomerShaders::getInstance().getHighlightProgram(),
                                    CustomerShaders::getInstance().getGreyProgram()}) {
        EXPECT_TRUE(program->isLinked());
        // at() throws when the name is missing, so an attribute absent from the linked program
        // also fails the test.
        EXPECT_EQ(program->getAttribLocations().at("a_position"), 0u);
        EXPECT_EQ(program->getAttribLocations().at("a_texCoord"), 2u);
    }

    eng::Scene* scene = eng::Scene::create();
    eng::Sprite* lit = eng::Sprite::create("newUI/level_node.png");
    eng::Sprite* grey = eng::Sprite::create("newUI/level_star.png");
    ASSERT_TRUE(lit && grey);
    lit->setShaderProgram(cache->programForKey(CustomerShaders::HIGHLIGHT_KEY));
    grey->setShaderProgram(cache->programForKey(CustomerShaders::GREY_KEY));
    lit->setPosition(eng::Vec2(100, 100));
    grey->setPosition(eng::Vec2(300, 100));
    scene->addChild(lit);
    scene->addChild(grey);
    eng::Director::getInstance()->runWithScene(scene);
    // The renderer's records come from drawing, so one frame has to pass before they are read.
    frame();
    auto* renderer = dynamic_cast<eng::HeadlessRenderer*>(eng::Director::getInstance()->getRenderer());
    ASSERT_NE(renderer, nullptr);
    std::map<std::string, std::string> programOf;
    // Textures are keyed by the part after the last slash, which leaves out the folder they were
    // found in. A name without a slash is kept whole, since npos + 1 is 0. If a texture is drawn
    // more than once, the last record wins.
    for (const auto& r : renderer->getRecords())
        programOf[r.texture.substr(r.texture.rfind('/') + 1)] = r.program;
    // A sprite that was never drawn has no entry, and the lookup then gives an empty string, which
    // fails the comparison.
    EXPECT_EQ(programOf["level_node.png"], "ShaderHighlight");
    EXPECT_EQ(programOf["level_star.png"], "ShaderGrey");
}

} // namespace
