// The world map's HUD as the player meets it: on a real map scene from the shipped layouts and
// level path, with the player database (and its clock) in a fresh folder, the local social
// network with its store in a fresh folder, taps through the touch dispatcher and the
// director stepped frame by frame. A level table of its own gives every level the star
// scores 1000 / 2000 / 3000, so returns from levels that have no level file yet read their
// stars from the stored best score as the game does.
#include "MapFlowTestSupport.h"

#include "ZelvoConfig.h"
#include "platform/AudioHelper.h"
#include "platform/desktop/PlatformLog.h"
#include "scene/GemStorePopLayer.h"
#include "scene/InfoPopLayer.h"
#include "scene/MessageNode.h"
#include "scene/MessagePopLayer.h"
#include "scene/RateAppLayer.h"
#include "scene/RestoreHeartPopLayer.h"
#include "scene/SetingPopLayer.h"
#include "scene/WinLevelLayer.h"
#include "scene/WorldMapUILayer.h"
#include "utils/GameUtil.h"
#include "utils/Rc4.h"

#include "gamelayer/GameLayer.h"

#include "scene/LabelBMFont.h"

#include <fstream>
#include <functional>
#include <map>

namespace {

using mapflow::MapFlowTest;

// ONE_STAR and THREE_STARS have to match the star scores that paramTable writes, 1000 for the
// first star and 3000 for the third. If the table changes, these change with it, or the return
// rules are tested with the wrong number of stars.
constexpr int ONE_STAR = 1000;
constexpr int THREE_STARS = 3000;
// A fixed time in seconds from which the tests move forward. It fits a 32-bit int, with ample room
// for the 1800 seconds added below.
constexpr int START_TIME = 1700000000;

// Every level of the shipped path with the same star scores.
std::string paramTable() {
    std::string table = "title line\n";
    for (int level = 1; level <= 100; ++level)
        table += std::to_string(level) + ",20,0,0,15,0,0,0,0,0,0,0,0,0,0,1000,2000,3000,4500\n";
    return table;
}

// Creates the parent folders, encrypts a copy of the text in place with the data file key, and
// replaces any file already at the path. RC4 is symmetric, so the same call with the same key
// would turn the bytes back into text. Binary mode matters because a newline translation would
// alter the encrypted bytes.
void writeEncrypted(const std::string& path, const std::string& plain) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<unsigned char> bytes(plain.begin(), plain.end());
    zelvo::rc4Crypt(ZELVO_DATA_FILE_KEY, bytes);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Searches depth first, testing a node before its children and the children in their stored order.
// When a name occurs twice, the first one on that walk wins, so callers pass the narrowest root
// they have, such as a dialog rather than the whole HUD. A null root gives null.
eng::Node* findNamed(eng::Node* root, const std::string& name) {
    if (!root)
        return nullptr;
    if (root->getName() == name)
        return root;
    for (const auto& child : root->getChildren())
        if (eng::Node* found = findNamed(child.get(), name))
            return found;
    return nullptr;
}

// Looks at direct children alone, so a dialog nested inside another node is not found. The
// dynamic_cast accepts subclasses of T as well. The parent must not be null, and the returned
// pointers own nothing: they last as long as the nodes stay in the tree.
template <class T> std::vector<T*> childrenOfType(eng::Node* parent) {
    std::vector<T*> found;
    for (const auto& child : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(child.get()))
            found.push_back(t);
    return found;
}

// Adds to the map flow fixture a level table of its own, a clock the test sets by hand, and
// helpers that tap buttons by name and count platform calls. Helpers that use ASSERT return early
// from themselves on failure, while the test that called them goes on, so results that matter are
// asserted again in the test.
class WorldMapUILayerTest : public MapFlowTest {
  protected:
    void SetUp() override {
        MapFlowTest::SetUp();
        m_assets = mapflow::makeTempDir("hud-assets");
        // With an empty folder name the table would be written to a relative path under the
        // working directory, so the set-up stops here instead.
        ASSERT_FALSE(m_assets.empty());
        // The path is joined without adding a separator, so m_assets is expected to end in one.
        writeEncrypted(m_assets + "decode/paramInfo.ab", paramTable());
        // The test's folder comes before the bundled assets so that its paramInfo.ab is the one
        // found, while layouts and the level path still come from the shipped files. This has to
        // precede loadGameData, which reads through these paths.
        eng::FileUtils::getInstance().setSearchPaths({m_assets, mapflow::bundledAssets()});
        // The lambda holds this and reads m_clock at each call, so a test changes the time just by
        // assigning the member. TearDown has to remove it before the fixture is destroyed.
        DBHandler::setClock([this] { return m_clock; });
        loadGameData();
        // FBHandler receives the network's results. A test that installs another network instance
        // has to set the delegate again on the new one.
        network()->setDelegate(&FBHandler::m_instance);
    }
    // The log is checked before the base class tears down. The message after the first check is
    // built only when that check fails, so front() is called only when the log has at least one
    // line.
    void TearDown() override {
        // The HUD binds every member and callback of its layout, which reads without damage.
        EXPECT_FALSE(m_log.contains("Assert failed")) << m_log.lines().front();
        EXPECT_FALSE(m_log.contains("LAYOUT:"));
        MapFlowTest::TearDown();
        // The clock lambda refers to this fixture, which is about to be destroyed.
        DBHandler::setClock(nullptr);
        // The loader is a singleton that outlives the test, so it is initialised again rather than
        // left holding the table loaded for this one.
        ParamInfoLoader::getInstance().init();
        // With an error code, a folder that can't be removed doesn't throw out of the tear-down.
        std::error_code ec;
        std::filesystem::remove_all(m_assets, ec);
    }

    // The cast is unchecked and relies on the installed network being a LocalSocialNetwork. The
    // instance is looked up at each call because the message counter test replaces it, so a
    // pointer kept from an earlier call could be stale.
    static social::LocalSocialNetwork* network() {
        return static_cast<social::LocalSocialNetwork*>(social::SocialNetwork::getInstance());
    }
    // The session is checked after three frames rather than straight after login(), which leaves
    // the network time to deliver its result.
    void logIn() {
        network()->login(false);
        frames(3);
        ASSERT_TRUE(network()->isSessionActive());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }

    // A new player's database.
    void freshPlayer() {
        // The database is closed before its file is deleted and opened again afterwards, so init()
        // starts from no file at all. Removing a file that doesn't exist is not an error.
        DBHandler::m_instance.close();
        std::filesystem::remove(DBHandler::databasePath());
        ASSERT_TRUE(DBHandler::m_instance.init());
    }

    WorldMapUILayer* hudOf(WorldMapLayer* map) const { return map ? map->getUILayer() : nullptr; }
    // Uses EXPECT because a fatal assertion can't be used in a function that returns a value. A
    // missing map therefore gives a null HUD, and the tests assert on that before using it.
    WorldMapUILayer* showHud(int level = 0, bool returning = false) {
        WorldMapLayer* map = showMap(level, returning);
        EXPECT_NE(map, nullptr);
        return hudOf(map);
    }

    // A tap on the middle of the named button, which must lie inside the window.
    void tapNamed(eng::Node* root, const std::string& name) {
        eng::Node* button = findNamed(root, name);
        ASSERT_NE(button, nullptr) << name;
        const eng::Size size = button->getContentSize();
        // The middle is computed in the button's own coordinates and converted to world space, so
        // the tap lands correctly however deeply the button is nested or wherever its parents are
        // placed.
        const eng::Vec2 centre = button->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
        const eng::Size window = eng::Director::getInstance()->getWinSize();
        EXPECT_TRUE(eng::Rect(0, 0, window.width, window.height).containsPoint(centre))
            << name << " at " << centre.x << ", " << centre.y;
        // The tap is sent even when the window check above has failed, and one frame follows so
        // that its effects can be seen by the caller.
        tap(centre);
        frame();
    }

    // Counts matching lines in the whole platform log, each comparison adding 0 or 1. Tests that
    // want the calls of one step clear the log just before it.
    int platformCalls(const std::string& call) const {
        int n = 0;
        for (const Json::Value& line : PlatformLog::readAll())
            n += line["call"].asString() == call;
        return n;
    }
    // Deletes the log file, and the error code keeps a log that was not written yet from throwing.
    void clearPlatformLog() {
        std::error_code ec;
        std::filesystem::remove(PlatformLog::path(), ec);
    }

    int m_clock = START_TIME;
    std::string m_assets;
};

TEST_F(WorldMapUILayerTest, TheLivesLabelsCountDownToTheNextLifeEveryFrame) {
    WorldMapUILayer* hud = showHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->getLifeLabel()->getString(), "5");
    EXPECT_EQ(hud->getLifeTimeLabel()->getString(), "00:00");

    ASSERT_TRUE(DBHandler::m_instance.reduceOneLife()); // the next life in 1800 s from now
    // Each time is counted from the moment the life was used, and the label shows what is left of
    // 1800 seconds. After 1675 s there are 125 s left, shown as 02:05; 1739 and 1741 lie on either
    // side of the full minute, giving 61 s as 01:01 and 59 s as 00:59. At 1800 s the life is back,
    // and with all five the label rests at 00:00.
    struct Case {
        int after;
        const char* time;
        const char* lives;
    } cases[] = {{0, "30:00", "4"},    {1675, "02:05", "4"}, {1739, "01:01", "4"},
                 {1741, "00:59", "4"}, {1799, "00:01", "4"}, {1800, "00:00", "5"}};
    for (const Case& c : cases) {
        // Set from START_TIME rather than added to the last value, so each row stands by itself.
        // The labels change in the frame that follows.
        m_clock = START_TIME + c.after;
        frame();
        EXPECT_EQ(hud->getLifeTimeLabel()->getString(), c.time) << c.after;
        EXPECT_EQ(hud->getLifeLabel()->getString(), c.lives) << c.after;
    }
}

TEST_F(WorldMapUILayerTest, TheGemLabelFollowsTheDatabase) {
    ASSERT_TRUE(DBHandler::m_instance.addGem(12));
    WorldMapUILayer* hud = showHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->getGemLabel()->getString(), "12");
    // A negative amount spends gems: 12 - 5 leaves 7. The label is compared after a frame because
    // the HUD refreshes it while running, not at the moment the database changes.
    ASSERT_TRUE(DBHandler::m_instance.addGem(-5));
    frame();
    EXPECT_EQ(hud->getGemLabel()->getString(), "7");
}

TEST_F(WorldMapUILayerTest, AReturnFromALevelRestartsTheMapMusicAndChoosesBetweenPromptAndAdvertisement) {
    // One return to the map. The rows come in pairs around the limits: level 29 without stars
    // shows nothing while 30 shows the advertisement, and level 2 stays quiet even with three
    // stars while level 3 with one star does not.
    struct Case {
        int level;
        int score; // 0: never scored
        bool rated;
        bool returning;
        bool advertisement;
    } cases[] = {
        {4, ONE_STAR, false, true, true}, // stars, but too early for a rating prompt
        {12, 0, false, true, false},      // no stars below level 30: nothing
        {35, 0, false, true, true},       // from level 30 on: the advertisement anyway
        {29, 0, false, true, false},
        {30, 0, false, true, true},
        {2, THREE_STARS, false, true, false}, // the first two levels stay quiet
        {3, ONE_STAR, false, true, true},
        {60, THREE_STARS, true, true, true}, // rated already: never prompted again
        {4, ONE_STAR, false, false, false},  // opened from the splash: no return
    };
    for (const Case& c : cases) {
        // The previous case's scene goes before the database under it is closed and replaced.
        eng::Director::getInstance()->reset();
        freshPlayer();
        clearPlatformLog();
        // The level's music still plays when its dialog leads back to the map.
        AudioHelper::getInstance().playBackgroundMusic(sound::MUSIC_INGAME);
        // Cleared after the level's music was started, so that this start is not counted among the
        // calls the map makes.
        m_audio->clearCalls();
        // A score of 0 writes nothing, which leaves the level without a stored best score instead
        // of with a stored zero.
        if (c.score > 0) {
            ASSERT_TRUE(DBHandler::m_instance.updateScore(c.level, c.score));
        }
        if (c.rated) {
            ASSERT_TRUE(DBHandler::m_instance.setRateFlag());
        }
        WorldMapUILayer* hud = showHud(c.level, c.returning);
        ASSERT_NE(hud, nullptr);
        frame();
        // None of these rows may prompt, whatever the random draw: the level is too early, has no
        // stars, the player has rated already, or it is no return. Prompts that depend on chance
        // have their own test below.
        EXPECT_TRUE(childrenOfType<RateAppLayer>(hud).empty()) << c.level;
        EXPECT_EQ(platformCalls("showInterstitialAd"), c.advertisement ? 1 : 0) << c.level;
        // Effects and the level's music stop, then the map's music starts.
        std::vector<std::string> music;
        for (const auto& call : m_audio->getCalls())
            if (call.op == "stopAllEffects" || call.op == "stopBackgroundMusic" ||
                call.op == "playBackgroundMusic")
                music.push_back(call.op + " " + call.path);
        // stopAllEffects has no path, hence the trailing space left by joining the two parts. The
        // path after stopBackgroundMusic is the level's music, which shows that it was still
        // playing when the map stopped it.
        const std::vector<std::string> restart{"stopAllEffects ",
                                               std::string("stopBackgroundMusic ") + sound::MUSIC_INGAME,
                                               std::string("playBackgroundMusic ") + sound::MUSIC_MAP};
        // The order counts as well as the calls. When the map is opened without a return, the list
        // has to be empty, so the music already playing is left alone.
        EXPECT_EQ(music, c.returning ? restart : std::vector<std::string>{}) << c.level;
    }
}

// Covers the same rule as the level 4 row above, but reaches the map through the real dialog, so
// the returning flag and the focus level come from the game and not from the test.
TEST_F(WorldMapUILayerTest, ClosingTheWinDialogOfLevelFourShowsTheAdvertisementOnTheMap) {
    // The level has stored its one-star result, as the end of the level does.
    ASSERT_TRUE(DBHandler::m_instance.updateScore(4, ONE_STAR));
    eng::Scene* level = GameLayer::scene(4, false);
    ASSERT_NE(level, nullptr);
    eng::Director::getInstance()->runWithScene(level);
    frames(30);
    WinLevelLayer* win = WinLevelLayer::node(4, ONE_STAR, 1);
    ASSERT_NE(win, nullptr);
    level->getChildren().front()->addChild(win, 10);
    frames(30);
    // Cleared once the dialog is up, so the counts below cover just the tap that closes it and the
    // map that follows.
    clearPlatformLog();
    m_audio->clearCalls();

    const eng::Size size = win->getCancelBtn()->getContentSize();
    tap(win->getCancelBtn()->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
    frames(2);
    WorldMapLayer* map = runningMap();
    ASSERT_NE(map, nullptr);
    // Without this flag the map would count as freshly opened, and there would be neither an
    // advertisement nor a music restart.
    EXPECT_TRUE(map->isReturning());
    EXPECT_EQ(map->getFocusLevel(), 4);
    ASSERT_NE(hudOf(map), nullptr);
    EXPECT_EQ(platformCalls("showInterstitialAd"), 1);
    EXPECT_TRUE(childrenOfType<RateAppLayer>(hudOf(map)).empty());
    EXPECT_EQ(m_audio->getBackgroundMusicPath(), sound::MUSIC_MAP);
    EXPECT_TRUE(m_audio->isBackgroundMusicPlaying());
}

TEST_F(WorldMapUILayerTest, PlayersWhoHaveNotRatedArePromptedByTheChanceOfTheirLevel) {
    constexpr long SEED = 424242;
    constexpr int RETURNS = 100;
    // The levels sit on both sides of each step: 24 and 25 for the change from 20 to 25 percent,
    // 50 and 51 for the change from 25 to 30.
    struct Case {
        int level;
        int chance;
    } cases[] = {{5, 20}, {24, 20}, {25, 25}, {50, 25}, {51, 30}, {60, 30}};
    for (const Case& c : cases) {
        eng::Director::getInstance()->reset();
        freshPlayer();
        clearPlatformLog();
        ASSERT_TRUE(DBHandler::m_instance.updateScore(c.level, ONE_STAR));
        // The draws the rule will see, in order.
        srand48(SEED);
        // A draw below the chance means a prompt. With a chance of 20, a draw of 19 counts and a
        // draw of 20 does not.
        int expected = 0;
        for (int i = 0; i < RETURNS; ++i)
            expected += GameUtil::randomNumber(0, 100) < c.chance;

        // Seeding again replays the sequence just counted. This holds as long as each HUD takes
        // one draw and nothing else draws from the generator in between; an extra draw would shift
        // all later ones and break the comparison.
        srand48(SEED);
        int prompts = 0;
        WorldMapLayer* map = showMap(c.level, true);
        ASSERT_NE(map, nullptr);
        // The reference keeps the HUD alive after removeFromParent() below, which would otherwise
        // drop the map's hold on it while the loop still uses the pointer. showMap has already
        // made the HUD of the first return.
        eng::RefPtr<WorldMapUILayer> hud(hudOf(map));
        for (int i = 0; i < RETURNS; ++i) {
            ASSERT_NE(hud.get(), nullptr);
            for (RateAppLayer* prompt : childrenOfType<RateAppLayer>(hud.get())) {
                EXPECT_EQ(prompt->getZOrder(), WorldMapUILayer::DIALOG_Z);
                ++prompts;
            }
            // The next return: a new HUD over the map that still comes back from the level.
            hud->removeFromParent();
            // The assignment releases the previous HUD. The one made in the last round is not
            // added to the map, so it makes no decision and the total stays at 100 returns.
            hud = WorldMapUILayer::node();
            if (i + 1 < RETURNS)
                map->addChild(hud.get(), WorldMapLayer::UI_LAYER_Z);
        }
        EXPECT_EQ(prompts, expected) << c.level;
        // A return shows either the prompt or the advertisement, so the two counts add up to 100.
        EXPECT_EQ(platformCalls("showInterstitialAd"), RETURNS - prompts) << c.level;
        // The equality above would also hold if both counts were zero or both were 100. With a
        // chance of 30 in 100, a number between 20 and 40 shows that the draws really vary.
        if (c.level == 60) {
            EXPECT_GE(prompts, 20);
            EXPECT_LE(prompts, 40);
        }
    }
}

TEST_F(WorldMapUILayerTest, TheFirstLoginEverAddsTwentyGemsAndLaterOnesNothing) {
    WorldMapUILayer* hud = showHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->getFBNotActiveNode()->isVisible());
    EXPECT_FALSE(hud->getFBActiveNode()->isVisible());
    m_audio->clearCalls();

    // Without a session this button logs in. The result arrives over the following frames, and
    // only then do the nodes, the gems and the label change.
    tapNamed(hud, "facebook");
    frames(3);
    ASSERT_TRUE(network()->isSessionActive());
    EXPECT_EQ(played("playEffect", sound::BUTTON), 0); // the Facebook button is silent
    EXPECT_TRUE(hud->getFBActiveNode()->isVisible());
    EXPECT_FALSE(hud->getFBNotActiveNode()->isVisible());
    EXPECT_EQ(DBHandler::m_instance.getGemCount(), WorldMapUILayer::FIRST_LOGIN_GEMS);
    EXPECT_TRUE(DBHandler::m_instance.isConnectedFaceBook());
    EXPECT_EQ(hud->getGemLabel()->getString(), "20");

    // A second login in the same run, with the connected flag already stored, must leave the count
    // at 20 and not raise it to 40.
    network()->logout();
    frames(3);
    tapNamed(hud, "facebook");
    frames(3);
    ASSERT_TRUE(network()->isSessionActive());
    EXPECT_EQ(DBHandler::m_instance.getGemCount(), WorldMapUILayer::FIRST_LOGIN_GEMS);

    // Nor after the game starts again, with the flag read back from the file.
    DBHandler::m_instance.close();
    // Unlike freshPlayer, this keeps the file, so the flag has to survive being written and read
    // back. The notification is then posted directly, which runs the HUD's login handling without
    // another login.
    ASSERT_TRUE(DBHandler::m_instance.init());
    eng::NotificationCenter::getInstance()->postNotification("fb_login_success");
    EXPECT_EQ(DBHandler::m_instance.getGemCount(), WorldMapUILayer::FIRST_LOGIN_GEMS);
}

TEST_F(WorldMapUILayerTest, WithASessionTheFacebookButtonInvitesFriendsWhoDoNotPlayYet) {
    social::LocalSocialStore& store = network()->store();
    ASSERT_TRUE(store.ensureAccount("tester", "Tester", false));
    ASSERT_TRUE(store.ensureAccount("nemo", "Nemo", false));
    ASSERT_TRUE(store.befriend("tester", "nemo"));
    logIn();
    WorldMapUILayer* hud = showHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->getFBActiveNode()->isVisible());
    EXPECT_FALSE(hud->getFBNotActiveNode()->isVisible());

    // The same button that logs in without a session sends an invitation with one, and it has to
    // reach the friend's own inbox exactly once.
    tapNamed(hud, "facebook");
    frames(2);
    const std::vector<social::LocalRequest> received = store.requestsTo("nemo");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].from, "tester");
    EXPECT_EQ(received[0].kind, social::SocialNetwork::REQUEST_INVITE);
    EXPECT_EQ(received[0].title, "Invite Friends");
    EXPECT_EQ(received[0].message, WorldMapUILayer::INVITE_MESSAGE);
    // An invitation carries no data, so it has neither of the heart keys that the message counter
    // looks for.
    EXPECT_TRUE(received[0].data.empty());
}

TEST_F(WorldMapUILayerTest, TheMessageCounterCountsTheWaitingHeartMessages) {
    using Data = std::map<std::string, std::string>;
    // The counter goes by the keys askheart and sendheart. A request with no data or with other
    // keys does not count, and one that has both keys counts once, since requests are counted and
    // not keys.
    const Data ask{{"askheart", "1"}}, gift{{"sendheart", "1"}}, both{{"askheart", "1"}, {"sendheart", "1"}},
        none, other{{"level", "7"}};
    struct Case {
        const char* what;
        std::vector<Data> requests;
        int count; // 0: the counter stays hidden
    } cases[] = {
        {"one ask and one gift", {ask, gift}, 2},
        {"nothing waiting", {}, 0},
        {"requests without hearts", {none, other}, 0},
        {"hearts among others", {ask, none, gift, other, gift}, 3},
        {"a request with both keys", {both}, 1},
    };
    for (const Case& c : cases) {
        eng::Director::getInstance()->reset();
        // A folder for each case, so that requests from the case before are not counted again.
        const std::string folder = mapflow::makeTempDir("hud-store");
        social::SocialNetwork::setInstance(
            std::make_unique<social::LocalSocialNetwork>(social::LocalSocialConfig{"tester", folder}));
        // The delegate belongs to the network instance, and the one set in SetUp went to the
        // instance just replaced. Without this line FBHandler would not hear of the login or the
        // requests.
        network()->setDelegate(&FBHandler::m_instance);
        social::LocalSocialStore& store = network()->store();
        ASSERT_TRUE(store.ensureAccount("tester", "Tester", false));
        ASSERT_TRUE(store.ensureAccount("alice", "Alice", true));
        ASSERT_TRUE(store.befriend("tester", "alice"));
        for (const Data& data : c.requests)
            ASSERT_EQ(store.addRequests("alice", {"tester"}, 0, "hearts", "Hearts", data).size(), 1u);
        logIn();

        WorldMapUILayer* hud = showHud();
        ASSERT_NE(hud, nullptr);
        frames(2);
        EXPECT_EQ(hud->getMsgContainer()->isVisible(), c.count > 0) << c.what;
        EXPECT_EQ(hud->getMsgLabelContainer()->isVisible(), c.count > 0) << c.what;
        // The text is compared only when the counter shows; with nothing to count, being hidden is
        // all that is asked of it.
        if (c.count > 0) {
            EXPECT_EQ(hud->getMsgLabel()->getString(), std::to_string(c.count)) << c.what;
        }
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
}

TEST_F(WorldMapUILayerTest, WithoutASessionTheCounterStaysHiddenUntilTheLoginBringsTheRequests) {
    social::LocalSocialStore& store = network()->store();
    ASSERT_TRUE(store.ensureAccount("tester", "Tester", false));
    for (const char* name : {"alice", "bob"}) {
        ASSERT_TRUE(store.ensureAccount(name, name, true));
        ASSERT_TRUE(store.befriend("tester", name));
    }
    // One ask and one gift wait in the store from the start, so a hidden counter below means that
    // they were not fetched, not that there were none.
    ASSERT_EQ(store.addRequests("alice", {"tester"}, 0, "ask", "Ask For Heart", {{"askheart", "1"}}).size(),
              1u);
    ASSERT_EQ(store.addRequests("bob", {"tester"}, 0, "gift", "Give Heart", {{"sendheart", "1"}}).size(), 1u);

    WorldMapUILayer* hud = showHud();
    ASSERT_NE(hud, nullptr);
    frames(3);
    EXPECT_FALSE(hud->getMsgContainer()->isVisible());
    EXPECT_FALSE(hud->getMsgLabelContainer()->isVisible());
    EXPECT_EQ(m_log.count("FBHandler::fbIncomingRequestCallback"), 0); // nobody looked

    // The login is the trigger: its success makes the HUD ask for the requests, and the counter
    // appears with both of them.
    tapNamed(hud, "facebook");
    frames(3);
    EXPECT_TRUE(hud->getMsgContainer()->isVisible());
    EXPECT_TRUE(hud->getMsgLabelContainer()->isVisible());
    EXPECT_EQ(hud->getMsgLabel()->getString(), "2");
}

TEST_F(WorldMapUILayerTest, TheButtonsOpenTheirDialogsOverTheHud) {
    struct Case {
        const char* button;
        // Gives null when there is no such dialog and also when there are two, so a button that
        // opened its dialog twice fails the assertion below.
        std::function<eng::Node*(eng::Node*)> dialogIn; // the one dialog of its kind among the children
        int z;
    } cases[] = {
        {"addHeart",
         [](eng::Node* hud) -> eng::Node* {
             auto d = childrenOfType<RestoreHeartPopLayer>(hud);
             return d.size() == 1 ? d[0] : nullptr;
         },
         0},
        {"addGem",
         [](eng::Node* hud) -> eng::Node* {
             auto d = childrenOfType<GemStorePopLayer>(hud);
             return d.size() == 1 ? d[0] : nullptr;
         },
         WorldMapUILayer::DIALOG_Z},
        {"setting",
         [](eng::Node* hud) -> eng::Node* {
             auto d = childrenOfType<SetingPopLayer>(hud);
             return d.size() == 1 ? d[0] : nullptr;
         },
         0},
    };
    for (const Case& c : cases) {
        eng::Director::getInstance()->reset();
        WorldMapUILayer* hud = showHud();
        ASSERT_NE(hud, nullptr);
        // Comparing the number of children before and after catches anything else the tap might
        // add, which a search by dialog type would miss.
        const size_t before = hud->getChildrenCount();
        m_audio->clearCalls();
        tapNamed(hud, c.button);
        eng::Node* dialog = c.dialogIn(hud);
        ASSERT_NE(dialog, nullptr) << c.button;
        EXPECT_EQ(dialog->getZOrder(), c.z) << c.button;
        EXPECT_EQ(hud->getChildrenCount(), before + 1) << c.button;
        EXPECT_EQ(played("playEffect", sound::BUTTON), 1) << c.button;
        EXPECT_FALSE(m_log.contains("chosen")) << c.button; // the map under the button opened nothing

        // The dialog is modal: the HUD's other buttons under it do nothing.
        for (const char* other : {"addHeart", "addGem", "setting"})
            tapNamed(hud, other);
        // The button that opened the dialog is among the three tapped, so this also shows that a
        // second tap does not stack another copy.
        EXPECT_EQ(hud->getChildrenCount(), before + 1) << c.button;
    }
}

TEST_F(WorldMapUILayerTest, TheMessageButtonOpensTheMessagesAndAnUntickedGiftStaysCounted) {
    social::LocalSocialStore& store = network()->store();
    ASSERT_TRUE(store.ensureAccount("tester", "Tester", false));
    for (const char* name : {"alice", "bob"}) {
        ASSERT_TRUE(store.ensureAccount(name, name, true));
        ASSERT_TRUE(store.befriend("tester", name));
    }
    // The order of these two matters: Alice's request is stored first and becomes row 0 of the
    // dialog, Bob's becomes row 1, and the test picks the gift by that index.
    ASSERT_EQ(store.addRequests("alice", {"tester"}, 0, "ask", "Ask For Heart", {{"askheart", "1"}}).size(),
              1u);
    ASSERT_EQ(store.addRequests("bob", {"tester"}, 0, "gift", "Give Heart", {{"sendheart", "1"}}).size(), 1u);
    logIn();
    WorldMapUILayer* hud = showHud();
    ASSERT_NE(hud, nullptr);
    frames(3);
    ASSERT_EQ(hud->getMsgLabel()->getString(), "2");

    m_audio->clearCalls();
    tapNamed(hud, "message");
    EXPECT_EQ(played("playEffect", sound::BUTTON), 1);
    const std::vector<MessagePopLayer*> opened = childrenOfType<MessagePopLayer>(hud);
    ASSERT_EQ(opened.size(), 1u);
    MessagePopLayer* dialog = opened[0];
    frames(30); // the opening animation
    ASSERT_EQ(dialog->getRows().size(), 2u);

    // Bob's gift unticked, Alice's ask accepted: the counter shows the gift still waiting.
    MessageNode* gift = dialog->getRows()[1].get();
    const eng::Size size = gift->getContentSize();
    // One tap on the middle of the row switches its tick. Since the row is unticked after a single
    // tap, it must have started ticked.
    tap(gift->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
    frame();
    ASSERT_FALSE(gift->isChecked());
    // The search starts at the dialog, so it can't find a node of the same name elsewhere in the
    // HUD.
    tapNamed(dialog, "accept");
    frames(40);
    EXPECT_TRUE(childrenOfType<MessagePopLayer>(hud).empty()); // closed half a second after the tap
    EXPECT_TRUE(hud->getMsgContainer()->isVisible());
    EXPECT_EQ(hud->getMsgLabel()->getString(), "1");
    // The accepted request has left the store and the unticked one is still there, so the counter
    // agrees with the store and not just with the dialog's rows.
    ASSERT_EQ(store.requestsTo("tester").size(), 1u);
    EXPECT_EQ(store.requestsTo("tester")[0].from, "bob");
}

TEST_F(WorldMapUILayerTest, TheHudSitsOverTheMapAndStopsListeningWhenItLeaves) {
    WorldMapLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    // The reference keeps the HUD alive after its scene is gone. The observer checks need a valid
    // pointer, and a HUD still registered would really receive the notification posted at the end.
    eng::RefPtr<WorldMapUILayer> hud(map->getUILayer());
    ASSERT_NE(hud.get(), nullptr);
    EXPECT_EQ(hud->getParent(), map);
    EXPECT_EQ(hud->getZOrder(), WorldMapLayer::UI_LAYER_Z);
    eng::NotificationCenter* centre = eng::NotificationCenter::getInstance();
    for (const char* name : {"fb_login_success", "fb_incomingRequest"})
        EXPECT_TRUE(centre->hasObserver(hud.get(), name)) << name;

    // The new scene takes over during the next frame, so the observers are checked after it.
    eng::Director::getInstance()->replaceScene(eng::Scene::create());
    frame();
    for (const char* name : {"fb_login_success", "fb_incomingRequest"})
        EXPECT_FALSE(centre->hasObserver(hud.get(), name)) << name;
    centre->postNotification("fb_login_success");
    // This player has not logged in before, so a HUD that was still listening would have added the
    // 20 gems of the first login.
    EXPECT_EQ(DBHandler::m_instance.getGemCount(), 0);
}

TEST_F(WorldMapUILayerTest, TheSettingsOpenedFromTheHudLogOutThroughTheirConfirmation) {
    // The session has to exist before the settings open, as they then show the Facebook node with
    // its disconnect button.
    logIn();
    WorldMapUILayer* hud = showHud();
    ASSERT_NE(hud, nullptr);
    tapNamed(hud, "setting");
    const std::vector<SetingPopLayer*> settings = childrenOfType<SetingPopLayer>(hud);
    ASSERT_EQ(settings.size(), 1u);
    frames(30);
    EXPECT_TRUE(settings[0]->getFBNode()->isVisible());

    // The confirmation is looked for among the HUD's children, not those of the settings, because
    // childrenOfType does not search deeper.
    tapNamed(settings[0], "disconnect");
    const std::vector<InfoPopLayer*> confirm = childrenOfType<InfoPopLayer>(hud);
    ASSERT_EQ(confirm.size(), 1u) << "the confirmation joins the HUD, over the settings";
    frames(30);
    tapNamed(confirm[0], "confirm");
    frames(3);
    EXPECT_FALSE(network()->isSessionActive());
    // The settings stay open through the logout and switch from the Facebook node to the guest
    // node, which is why the pointer taken before the confirmation can still be used here.
    EXPECT_TRUE(settings[0]->getGuestNode()->isVisible());
    EXPECT_FALSE(settings[0]->getFBNode()->isVisible());
}

} // namespace
