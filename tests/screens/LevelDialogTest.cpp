// The win and fail dialogs over a running level: what they show, that nothing below them can
// be touched, sharing with and without a social-network session, leaving for the world map,
// retrying with and without lives, the friends' strip invitation, and the layouts' members.
#include "ScreenTestSupport.h"

#include "MosaroMap.h"
#include "MosaroSprite.h"
#include "platform/AudioHelper.h"
#include "scene/FailedLevelLayer.h"
#include "scene/InfoPopLayer.h"
#include "scene/ItemLayer.h"
#include "scene/RestoreHeartPopLayer.h"
#include "scene/TopListNode.h"
#include "scene/WinLevelLayer.h"
#include "scene/WorldMapLayer.h"
#include "social/ScoreServerConfig.h"

#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "platform/NotificationCenter.h"
#include "scene/LabelBMFont.h"

using screentest::ScreenTest;

namespace {

// Tests start a level, put a dialog over its layer with open(), then either tap world positions or
// call a handler directly. The outcome is read from what the fixture records: log lines, audio
// calls, network posts, the database and the running scene. Effects inside a press are checked at
// once, while a change of scene is checked after a further step(). The last test needs no level
// and feeds a layout string straight to the reader.
class LevelDialogTest : public ScreenTest {
protected:
    // Returns the pointer it was given, with its own type, so callers reach the dialog's getters
    // without a cast. A null dialog is recorded as a failure but still returned, because a gtest
    // ASSERT cannot be used in a function that returns a value; callers that must stop assert on
    // the result themselves.
    template <typename T>
    T* open(T* dialog) {
        EXPECT_NE(dialog, nullptr);
        if (dialog) m_layer->addChild(dialog, 10);
        step();
        return dialog;
    }
    // Looks only at the direct children of the running scene; no running scene counts as no map.
    static bool worldMapRuns() {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        if (!scene) return false;
        for (const auto& child : scene->getChildren())
            if (dynamic_cast<WorldMapLayer*>(child.get())) return true;
        return false;
    }
    int visibleStars(WinLevelLayer* win) const {
        int n = 0;
        for (const auto& star : win->getStarContainer()->getChildren()) n += star->isVisible();
        return n;
    }
};

TEST_F(LevelDialogTest, WinDialogShowsTheLevelTheScoreAndExactlyItsStars) {
    ASSERT_TRUE(start(1));
    for (int stars = 0; stars <= 3; ++stars) {
        WinLevelLayer* win = open(WinLevelLayer::node(7, 1234 + stars, stars));
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win->getLevelNumLabel()->getString(), "Level 7");
        EXPECT_EQ(win->getScoreLabel()->getString(), std::to_string(1234 + stars));
        // Fatal, because the loop below indexes children 0 to 2.
        ASSERT_EQ(win->getStarContainer()->getChildrenCount(), 3u);
        EXPECT_EQ(visibleStars(win), stars);
        // The count alone would accept the wrong stars. With stars = 2, children 0 and 1 must be
        // visible and child 2 hidden, so they fill from the front.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(win->getStarContainer()->getChildren()[i]->isVisible(), i < stars) << stars << " star " << i;
        ASSERT_NE(win->getTopListNode(), nullptr);
        EXPECT_EQ(win->getTopListNode()->getLevel(), 7);
        win->removeFromParent();
    }
    // Covers all four dialogs opened above: a layout member that is not found is logged with this
    // text.
    EXPECT_FALSE(m_log.contains("Assert failed"));
}

TEST_F(LevelDialogTest, NothingBelowAnOpenDialogCanBeTouched) {
    m_data.setMaxPlayLevel(53);
    ASSERT_TRUE(start(1));
    ItemLayer* bar = m_layer->itemLayer.get();
    // Without a dialog the slot and the board answer.
    tapAt(bar->getShovelItemPos());
    // Proves that the tap position really hits the slot; without this, the -1 expected under a
    // dialog would prove nothing.
    ASSERT_EQ(bar->getPreSelItemIndex(), 0);
    // Drops the selection just made, otherwise index 0 would still stand when the loop expects -1.
    bar->allItemNodeCancelHighlight(true);

    for (int kind = 0; kind < 2; ++kind) {
        // The casts give both branches of the conditional one common pointer type, which two
        // different dialog classes lack.
        eng::Node* dialog = kind == 0 ? static_cast<eng::Node*>(open(WinLevelLayer::node(1, 10, 1)))
                                      : static_cast<eng::Node*>(open(FailedLevelLayer::node(1)));
        ASSERT_NE(dialog, nullptr);
        seconds(0.5f);
        // Cleared before the taps, so a non-null value afterwards can only come from the tap on
        // the board.
        m_layer->selected = nullptr;
        tapAt(bar->getShovelItemPos());
        tapAt(cellInWorld(4, 4));
        EXPECT_EQ(bar->getPreSelItemIndex(), -1) << kind;
        EXPECT_EQ(m_layer->selected, nullptr) << kind;
        dialog->removeFromParent();
        step();
    }
}

TEST_F(LevelDialogTest, SharingPostsOnlyWithASession) {
    ASSERT_TRUE(start(1));
    // Level 7 differs from the running level 1, and the three values differ from each other, so a
    // post built from the running level or with swapped values would fail.
    WinLevelLayer* win = open(WinLevelLayer::node(7, 4321, 2));
    ASSERT_NE(win, nullptr);

    m_network->session = false;
    win->onShare(nullptr, eng::ControlEvent::TouchUpInside);
    EXPECT_TRUE(m_network->posts.empty());
    // The reminder opens above the win dialog, asking to log in.
    InfoPopLayer* reminder = nullptr;
    // The reminder is searched for among the level layer's children because it is a sibling of the
    // win dialog, not part of it; 1000 puts it above the dialog's 10.
    for (const auto& child : m_layer->getChildren())
        if (auto* info = dynamic_cast<InfoPopLayer*>(child.get())) {
            reminder = info;
            EXPECT_EQ(child->getZOrder(), 1000);
        }
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(reminder->getMode(), InfoPopLayer::MODE_LOGIN);
    EXPECT_EQ(reminder->getTitleLabel()->getString(), "Reminder");
    EXPECT_EQ(reminder->getContentLabel()->getString(), "you must connect to \nfacebook first");
    reminder->removeFromParent();
    EXPECT_EQ(played(sound::BUTTON), 1);

    // The same dialog is pressed again with only the flag changed, so the handler has to look at
    // the session on each press and not just when the dialog opens.
    m_network->session = true;
    win->onShare(nullptr, eng::ControlEvent::TouchUpInside);
    ASSERT_EQ(m_network->posts.size(), 1u);
    const auto& post = m_network->posts[0];
    EXPECT_EQ(post.heading, "Zelvo Story");
    EXPECT_EQ(post.caption, "Level Completed");
    EXPECT_EQ(post.message, "I just completed level 7, scored 4321 and got 2 stars.");
    EXPECT_EQ(post.description, post.message);
    EXPECT_EQ(post.picture, ScoreServerConfig::baseUrl() + "badgeIcon?level=7");
    EXPECT_EQ(post.link, "");
    // The count runs on from the first press: one click without a session plus one with it.
    EXPECT_EQ(played(sound::BUTTON), 2);
}

TEST_F(LevelDialogTest, NextAndCloseLeaveForTheWorldMap) {
    ASSERT_TRUE(start(1));
    WinLevelLayer* win = open(WinLevelLayer::node(1, 10, 1));
    ASSERT_NE(win, nullptr);
    seconds(0.5f);
    tapAt(centreOf(win->getCancelBtn()));
    EXPECT_EQ(win->getParent(), nullptr);
    EXPECT_EQ(m_log.count("world map for level 1"), 1);
    // The log line is expected right after the tap, but the map is looked for as the running scene
    // only after this frame.
    step();
    EXPECT_TRUE(worldMapRuns());

    ASSERT_TRUE(start(1));
    // Cleared after the start, so the count of 1 below belongs to this exit alone and not to the
    // previous one.
    m_log.clear();
    WinLevelLayer* next = open(WinLevelLayer::node(1, 10, 1));
    next->onNext(nullptr, eng::ControlEvent::TouchUpInside);
    EXPECT_EQ(next->getParent(), nullptr);
    EXPECT_EQ(m_log.count("world map for level 1"), 1);
    step();
    EXPECT_TRUE(worldMapRuns());

    ASSERT_TRUE(start(1));
    m_log.clear();
    FailedLevelLayer* failed = open(FailedLevelLayer::node(1));
    seconds(0.5f);
    tapAt(centreOf(failed->getCancelBtn()));
    EXPECT_EQ(failed->getParent(), nullptr);
    EXPECT_EQ(m_log.count("world map for level 1"), 1);
    step();
    EXPECT_TRUE(worldMapRuns());
}

TEST_F(LevelDialogTest, FailedDialogGivesTheReasonAndPlaysTheFailTune) {
    struct Case {
        int movesLeft;
        const char* reason;
    };
    const Case cases[] = {{0, "Out of Moves!"}, {3, "Level failed!"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(start(1));
        // node() receives only the level number, so the reason depends on the running layer's
        // remaining moves. They must be set before the dialog opens: 0 gives "Out of Moves!", 3
        // gives "Level failed!".
        m_layer->restMove = c.movesLeft;
        // Leaves out the audio calls made while the level started, so exactly one stop and one
        // fail tune can be expected from the dialog.
        m_audio->clearCalls();
        FailedLevelLayer* failed = open(FailedLevelLayer::node(1));
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->getFailedInfoLabel()->getString(), c.reason) << c.movesLeft;
        EXPECT_EQ(failed->getLevelNumLabel()->getString(), "Level 1");
        EXPECT_EQ(failed->getTopListNode()->getLevel(), 1);
        EXPECT_EQ(played(sound::MUSIC_LEVELFAIL), 1);
        int stops = 0;
        for (const auto& call : m_audio->getCalls()) stops += call.op == "stopBackgroundMusic";
        EXPECT_EQ(stops, 1);
        eng::Director::getInstance()->reset();
    }
}

TEST_F(LevelDialogTest, RetrySpendsALifeOrOpensTheLivesDialog) {
    ASSERT_TRUE(start(1));
    // Kept only to compare addresses later; it is not dereferenced after the retry has replaced
    // the scene.
    eng::Scene* first = eng::Director::getInstance()->getRunningScene();
    FailedLevelLayer* failed = open(FailedLevelLayer::node(1));
    ASSERT_NE(failed, nullptr);

    // Empties the lives whatever their number: the call returns false once there is none to take,
    // so with three lives it succeeds three times and the fourth ends the loop.
    while (m_data.db().reduceOneLife()) {
    }
    failed->onRetry(nullptr, eng::ControlEvent::TouchUpInside);
    step();
    int livesDialogs = 0;
    for (const auto& child : m_layer->getChildren())
        livesDialogs += dynamic_cast<RestoreHeartPopLayer*>(child.get()) != nullptr && child->getZOrder() == 10;
    EXPECT_EQ(livesDialogs, 1);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), first);
    // The refused retry leaves the failed dialog in place, which the second retry below relies on.
    EXPECT_EQ(failed->getParent(), m_layer);

    m_data.now += 3 * 1800;  // three lives back
    // Lives return with the clock, one per 1800 seconds: 5400 seconds from zero make 3, and the
    // retry then leaves 2.
    ASSERT_EQ(m_data.db().getLifeInfo().lifeNum, 3);
    failed->onRetry(nullptr, eng::ControlEvent::TouchUpInside);
    EXPECT_EQ(m_data.db().getLifeInfo().lifeNum, 2);
    step();
    eng::Scene* again = eng::Director::getInstance()->getRunningScene();
    ASSERT_NE(again, first);
    // Taken from the new scene itself, since m_layer has stood for the first level's layer up to
    // here.
    auto* layer = dynamic_cast<GameLayer*>(again->getChildren().front().get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLevelID(), 1);
    // A retried level starts with its full moves, and that number must agree with the map's own
    // count.
    EXPECT_EQ(layer->restMove, layer->initialMoves);
    EXPECT_EQ(layer->initialMoves, layer->getMosaroMap()->getMoveCount());
}

TEST_F(LevelDialogTest, FriendsStripInvitesToConnectUntilASessionOpens) {
    ASSERT_TRUE(start(1));
    m_network->session = false;
    WinLevelLayer* win = open(WinLevelLayer::node(3, 10, 1));
    TopListNode* strip = win->getTopListNode();
    ASSERT_NE(strip->getGuestNode(), nullptr);
    EXPECT_TRUE(strip->getGuestNode()->isVisible());
    ASSERT_NE(strip->getListHolder(), nullptr);
    EXPECT_EQ(strip->getListHolder()->getParent(), strip);

    m_log.clear();
    // Pressing connect only asks for a login; the session stays closed until the test opens it
    // below.
    strip->onConnect(nullptr, eng::ControlEvent::TouchUpInside);
    EXPECT_EQ(m_network->logins, 1);
    EXPECT_TRUE(m_log.contains("onConnect"));

    // The login's success is played by hand. The session is opened before the notice is posted, so
    // a listener that checks it on being told finds it open.
    m_network->session = true;
    eng::NotificationCenter::getInstance()->postNotification("fb_login_success");
    EXPECT_FALSE(strip->getGuestNode()->isVisible());

    // Once the strip has left the stage it no longer listens.
    eng::RefPtr<WinLevelLayer> keep(win);
    // Holds the win dialog, and with it the strip that is its child, so the strip can still be
    // queried after leaving the stage.
    win->removeFromParent();
    // With the session closed again, a strip that still listened and checked it would bring the
    // invitation back; the guest node staying hidden shows no such reaction.
    m_network->session = false;
    eng::NotificationCenter::getInstance()->postNotification("fb_login_success");
    EXPECT_FALSE(strip->getGuestNode()->isVisible());
}

TEST_F(LevelDialogTest, AMissingDialogMemberIsAFailedCheck) {
    // Names the level label, content node, cancel button and friends' strip, and leaves out just
    // m_pFailedInfoLabel, so a single failed check is expected.
    const char* file = R"({"layout": 1, "root": {"class": "FailedLevelLayer", "base": "Layer", "children": [
        {"class": "LabelBMFont", "member": "m_pLevelNumLabel", "font": "fonts/result_font.fnt"},
        {"class": "Node", "member": "m_pContentNode"}, {"class": "Node", "member": "m_pCancelBtn"},
        {"class": "LayoutFile", "file": "newccb/ui/TopListNode.ccbi", "member": "m_pTopListNode"}]}})";
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader("FailedLevelLayer", FailedLevelLayerLoader::loader());
    library->registerNodeLoader("TopListNode", TopListNodeLoader::loader());
    eng::LayoutReader* reader = eng::LayoutReader::create(library);
    m_log.clear();
    // A missing member is reported in the log but does not stop the reader, which still returns
    // the node.
    EXPECT_NE(reader->readNodeGraphFromString(file, "failed.ccbi"), nullptr);
    EXPECT_TRUE(m_log.contains("Assert failed: FailedLevelLayer: member m_pFailedInfoLabel is missing"));
    EXPECT_TRUE(m_log.contains("Classes/scene/StartLevelLayer function:onAssignMember"));
    // Exactly one, so the members that are present, and the nested strip's layout, must pass their
    // own checks.
    EXPECT_EQ(m_log.count("Assert failed"), 1);
}

} // namespace
