// The friends' ranking strip of the level dialogs as the game runs it: friends and their
// best scores come from the local social network and the real score server, the cards are
// built by the strip's notifications, and hearts are given by touching the cards.
#include "SocialScreenFixture.h"

#include "scene/FailedLevelLayer.h"
#include "scene/FriendRank.h"
#include "scene/ScrollView.h"
#include "scene/StartLevelLayer.h"
#include "scene/TopListNode.h"
#include "scene/WinLevelLayer.h"

#include "base/String.h"
#include "layout/ControlButton.h"
#include "scene/LabelBMFont.h"
#include "scene/LabelTTF.h"

#include <functional>

using namespace socialtest;

#ifdef ZELVO_SCORE_SERVER_PROGRAM

namespace {

// Opens the level dialogs with accounts, friendships and scores already in place and checks the
// cards on their ranking strip: who is shown, in which order, with which picture, and what a touch
// on a heart sends. Friends' scores are uploaded to the score server and come back through the
// login or a refetch, while the player's own score is written to the local database. An open strip
// follows later notifications by itself, so several tests keep one dialog and change the data
// under it. Everything here is built only when ZELVO_SCORE_SERVER_PROGRAM is defined.
constexpr int LEVEL = 3;

class FriendsRankingTest : public SocialScreenFixture {
  protected:
    // Alice (800 on the level) with three friends who play: Bob (500), Carol (1200) and
    // Dave, who has not reached the level.
    void SetUp() override {
        // Has to run first: it opens the store and the player database that the following lines
        // fill.
        SocialScreenFixture::SetUp();
        addPlayer("alice", "Alice Coral");
        addPlayer("bob", "Bob Reef");
        addPlayer("carol", "Carol Sand");
        addPlayer("dave", "Dave Deep");
        for (const char* id : {"bob", "carol", "dave"})
            befriend("alice", id);
        // Pairs of level and score. Bob and Carol have a score on LEVEL, Dave stops at level 1,
        // and Carol leaves out level 2, which the card tests rely on.
        uploadScores("bob", {{1, 900}, {2, 700}, {LEVEL, 500}});
        uploadScores("carol", {{1, 100}, {LEVEL, 1200}});
        uploadScores("dave", {{1, 300}});
        // Alice's score goes into the local player database and not through uploadScores(), so her
        // card has another source than those of her friends.
        ASSERT_TRUE(DBHandler::m_instance.updateScore(LEVEL, 800));
    }

    // The cards of the strip, left to right.
    static std::vector<FriendRank*> cards(TopListNode* strip) {
        std::vector<FriendRank*> out;
        // A missing strip or list gives an empty result, just like a list without cards; tests
        // that need to tell them apart check the list itself.
        ScrollView* list = strip ? strip->getScrollView() : nullptr;
        if (!list)
            return out;
        for (const auto& child : list->getContainer()->getChildren())
            if (auto* card = dynamic_cast<FriendRank*>(child.get()))
                out.push_back(card);
        // Sorted by position because the order of the children need not be the order on screen.
        // The ids and ranks in the tests thus describe what a player sees from left to right.
        std::sort(out.begin(), out.end(),
                  [](FriendRank* a, FriendRank* b) { return a->getPositionX() < b->getPositionX(); });
        return out;
    }
    static std::vector<std::string> ids(TopListNode* strip) {
        std::vector<std::string> out;
        for (FriendRank* card : cards(strip))
            out.push_back(card->getFBID());
        return out;
    }
    std::vector<social::LocalRequest> requestsTo(const std::string& id) {
        return network()->store().requestsTo(id);
    }
};

// Joins each dialog's maker with its own way to reach the strip: the start dialog is asked by
// member name, the others have a getter. The static_casts hold only because strip is given the
// node from the same entry's make.
struct DialogCase {
    const char* name;
    std::function<eng::Node*()> make;
    std::function<TopListNode*(eng::Node*)> strip;
};

TEST_F(FriendsRankingTest, EveryLevelDialogRanksTheScoresLowestFirstWithTheOwnCardWithoutHeart) {
    // Comes before any dialog is made, so the friends, their scores and their pictures are already
    // there when the strips are built.
    login();
    const DialogCase dialogs[] = {
        {"start", [] { return StartLevelLayer::node(LEVEL); },
         [](eng::Node* d) {
             return dynamic_cast<TopListNode*>(static_cast<StartLevelLayer*>(d)->member("m_pTopListNode"));
         }},
        {"win", [] { return WinLevelLayer::node(LEVEL, 900, 2); },
         [](eng::Node* d) { return static_cast<WinLevelLayer*>(d)->getTopListNode(); }},
        {"failed", [] { return FailedLevelLayer::node(LEVEL); },
         [](eng::Node* d) { return static_cast<FailedLevelLayer*>(d)->getTopListNode(); }},
    };
    struct Card {
        const char* id;
        const char* name;
        const char* rank;
        const char* score;
        bool heart;
    };
    // Lowest score first: 500, 800, 1200. Dave is missing for want of a score on this level.
    // Alice's card says 800 even in the win dialog, which is made with 900, because the strip
    // shows the stored score.
    const Card expected[] = {{"bob", "Bob Reef", "1", "500", true},
                             {"alice", "Alice Coral", "2", "800", false},
                             {"carol", "Carol Sand", "3", "1200", true}};
    for (const DialogCase& d : dialogs) {
        SCOPED_TRACE(d.name);
        eng::Node* dialog = d.make();
        ASSERT_NE(dialog, nullptr);
        show(dialog);
        TopListNode* strip = d.strip(dialog);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->getLevel(), LEVEL);
        EXPECT_FALSE(strip->getGuestNode()->isVisible());
        const std::vector<FriendRank*> shown = cards(strip);
        // Must stop the test on a mismatch, since both shown and expected are indexed up to this
        // size below.
        ASSERT_EQ(shown.size(), 3u);
        const float width = shown[0]->getContentSize().width;
        // With a width of 0 the position check below would accept cards lying on top of each
        // other.
        ASSERT_GT(width, 0);
        for (size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(expected[i].id);
            EXPECT_EQ(shown[i]->getFBID(), expected[i].id);
            EXPECT_EQ(shown[i]->getNameLabel()->getString(), expected[i].name);
            EXPECT_EQ(shown[i]->getRankLabel()->getString(), expected[i].rank);
            EXPECT_EQ(shown[i]->getScoreLabel()->getString(), expected[i].score);
            EXPECT_EQ(shown[i]->getHeartButton()->isVisible(), expected[i].heart);
            EXPECT_EQ(shown[i]->getHeartButton()->getTouchPriority(), FriendRank::HEART_TOUCH_PRIORITY);
            // Cards stand side by side without a gap after a margin of 5. With a width of 100 they
            // would be at x 5, 105 and 205, all at y 20.
            EXPECT_EQ(shown[i]->getPosition(), eng::Vec2(5 + static_cast<float>(i) * width, 20));
            // Every account of the store has a picture, downloaded at the login.
            EXPECT_EQ(shown[i]->getAvatarContainer()->getChildrenCount(), 1u);
        }
        ScrollView* list = strip->getScrollView();
        EXPECT_EQ(list->getDirection(), ScrollView::DIRECTION_HORIZONTAL);
        EXPECT_EQ(list->getTouchPriority(), -129);
        EXPECT_TRUE(list->isClippingToBounds());
        EXPECT_EQ(list->getViewSize().width, strip->getContentSize().width);
        EXPECT_EQ(list->getViewSize().height, strip->getContentSize().height);
        // The list starts unscrolled, so the card with rank 1 is at the left edge of the view.
        EXPECT_EQ(list->getContentOffset(), eng::Vec2(0, 0));
        // Clears the stage for the next dialog; the dialog, strip and card pointers of this round
        // are not used after it.
        eng::Director::getInstance()->reset();
    }
}

TEST_F(FriendsRankingTest, WithoutASessionOnlyTheInvitationShowsAndConnectingFillsTheStrip) {
    WinLevelLayer* dialog = WinLevelLayer::node(LEVEL, 900, 2);
    show(dialog);
    TopListNode* strip = dialog->getTopListNode();
    EXPECT_TRUE(strip->getGuestNode()->isVisible());
    // The list is empty although scores are on the server and in the database: without a session
    // not even the player's own card is made.
    EXPECT_TRUE(cards(strip).empty());

    // The invitation's button logs in; the strip fills once the friends' scores arrive.
    notes.clear();
    tap(findNamed(strip, "connect"));
    // No new dialog is made after the tap. The strip already open has to hide the invitation and
    // build its cards in answer to the notification.
    ASSERT_GE(stepUntil([&] { return notes.has("net_fetchfriendsscore_success"); }), 0);
    EXPECT_TRUE(network()->isSessionActive());
    EXPECT_FALSE(strip->getGuestNode()->isVisible());
    EXPECT_EQ(ids(strip), (std::vector<std::string>{"bob", "alice", "carol"}));
}

TEST_F(FriendsRankingTest, WhoGetsACard) {
    struct Case {
        const char* name;
        int level;
        std::vector<std::string> shown;
    };
    // Level 1: the friends, not Alice (no score of her own); level 2: Carol's upload
    // carries it as 0, which is a score, Dave has not got that far; level 5: nobody.
    const Case cases[] = {{"friends only", 1, {"carol", "dave", "bob"}},
                          {"a zero score is a score", 2, {"carol", "bob"}},
                          {"nobody", 5, {}}};
    login();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLevelLayer* dialog = StartLevelLayer::node(c.level);
        show(dialog);
        auto* strip = dynamic_cast<TopListNode*>(dialog->member("m_pTopListNode"));
        ASSERT_NE(strip, nullptr);
        // The list must exist even on the level nobody has played, so an empty result there means
        // no cards and not a missing list.
        ASSERT_NE(strip->getScrollView(), nullptr);
        EXPECT_EQ(ids(strip), c.shown);
        eng::Director::getInstance()->reset();
    }
}

TEST_F(FriendsRankingTest, ANewScoreDocumentReplacesTheCardsWithoutDuplicates) {
    login();
    WinLevelLayer* dialog = WinLevelLayer::node(LEVEL, 900, 2);
    show(dialog);
    TopListNode* strip = dialog->getTopListNode();
    ASSERT_EQ(ids(strip), (std::vector<std::string>{"bob", "alice", "carol"}));

    // Bob plays the level again and beats everyone; the next fetch brings it.
    uploadScores("bob", {{1, 900}, {2, 700}, {LEVEL, 1500}});
    refetchScores();
    // One child in the holder shows that the old list was taken away rather than covered by the
    // new one. The next line counts all children of the container, so leftovers hidden behind
    // cards would be noticed too.
    EXPECT_EQ(strip->getListHolder()->getChildrenCount(), 1u);
    EXPECT_EQ(strip->getScrollView()->getContainer()->getChildrenCount(), 3u);
    EXPECT_EQ(ids(strip), (std::vector<std::string>{"alice", "carol", "bob"}));
    // The cards are looked up again after the refetch, as pointers from before it may belong to
    // cards that were replaced.
    EXPECT_EQ(cards(strip)[2]->getRankLabel()->getString(), "3");
    EXPECT_EQ(cards(strip)[2]->getScoreLabel()->getString(), "1500");

    // The same document again changes nothing.
    refetchScores();
    EXPECT_EQ(strip->getScrollView()->getContainer()->getChildrenCount(), 3u);
    EXPECT_EQ(ids(strip), (std::vector<std::string>{"alice", "carol", "bob"}));
}

TEST_F(FriendsRankingTest, ATapOnAHeartGivesOneAndADragOverItGivesNone) {
    struct Case {
        const char* name;
        size_t card;                  // 0 Bob, 1 Alice herself
        // Each offset is counted from the starting point, not from the move before, so {-15, 0}
        // after {-30, 0} is a step back.
        std::vector<eng::Vec2> moves; // offsets from the heart button's centre
        bool gives;
    };
    // The farthest point of the touch decides, not where it ends. {8, 2} is about 8.2 points away
    // and stays a tap, while a finger that went 30 points away and returned to the centre gives
    // nothing. Distance up or down counts as well, although the list scrolls sideways.
    const Case cases[] = {
        {"tap", 0, {}, true},
        {"a wobble within 10 points is still a tap", 0, {{4, 0}, {8, 2}}, true},
        {"drag to the side", 0, {{-6, 0}, {-12, 0}, {-24, 0}, {-36, 0}}, false},
        {"drag away and back", 0, {{-15, 0}, {-30, 0}, {-15, 0}, {0, 0}}, false},
        {"drag along the list", 0, {{0, 6}, {0, 12}, {0, 18}}, false},
        {"own card has no heart", 1, {}, false},
    };
    login();
    WinLevelLayer* dialog = WinLevelLayer::node(LEVEL, 900, 2);
    show(dialog);
    stepFrames(30);
    const std::vector<FriendRank*> shown = cards(dialog->getTopListNode());
    ASSERT_EQ(shown.size(), 3u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts the requests to all three, so a heart sent to the wrong person, or by Alice to
        // herself, changes the sum as well.
        const size_t before =
            requestsTo("bob").size() + requestsTo("carol").size() + requestsTo("alice").size();
        // Measured anew for each case, because an earlier drag may have moved the list and its
        // cards.
        const eng::Vec2 start = centreOf(shown[c.card]->getHeartButton());
        eng::TouchDispatcher* touches = eng::TouchDispatcher::getInstance();
        touches->touchBegan(1, start);
        for (const eng::Vec2& m : c.moves)
            touches->touchMoved(1, start + m);
        // The finger is lifted where the last move left it, or at the start when there was none.
        touches->touchEnded(1, c.moves.empty() ? start : start + c.moves.back());
        stepFrames(60); // the request is sent; a dragged list springs back
        EXPECT_FALSE(shown[c.card]->getHeartButton()->isHighlighted());
        const std::vector<social::LocalRequest> toBob = requestsTo("bob");
        const size_t after = toBob.size() + requestsTo("carol").size() + requestsTo("alice").size();
        // Requests pile up over the cases, so only the difference counts. The test must stop on a
        // mismatch, because the gift is read from the end of Bob's list next.
        ASSERT_EQ(after - before, c.gives ? 1u : 0u);
        if (!c.gives)
            continue;
        // Both giving cases touch card 0, so the new request is looked for in Bob's list alone.
        const social::LocalRequest& gift = toBob.back();
        EXPECT_EQ(gift.from, "alice");
        EXPECT_EQ(gift.kind, 0);
        EXPECT_EQ(gift.message, "I gave you one heart in zelvo story.");
        EXPECT_EQ(gift.title, "Give Heart");
        EXPECT_EQ(gift.data, (std::map<std::string, std::string>{{"sendheart", "1"}}));
    }
}

TEST_F(FriendsRankingTest, APictureArrivingLaterShowsOnItsCardOnly) {
    login();
    // Bob's picture is not saved yet when the cards are made.
    social::SocialFriend* bob = FBHandler::m_instance.getFriend("bob");
    ASSERT_NE(bob, nullptr);
    // Emptied before the dialog is made, since the card takes its picture from this path while it
    // is being built; the download at login had already filled it.
    bob->setPhotoPath("");
    WinLevelLayer* dialog = WinLevelLayer::node(LEVEL, 900, 2);
    show(dialog);
    std::vector<FriendRank*> shown = cards(dialog->getTopListNode());
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_EQ(shown[0]->getFBID(), "bob");
    EXPECT_EQ(shown[0]->getAvatarContainer()->getChildrenCount(), 0u);
    // Kept to show later by identity that Carol's picture was left alone; a count of 1 would also
    // fit a picture that was removed and made again.
    eng::Node* carolsPhoto = shown[2]->getAvatarContainer()->getChildren().at(0).get();

    notes.clear();
    network()->getFriendProfilePicture(bob, &FBHandler::m_instance, true, nullptr);
    ASSERT_GE(stepUntil([&] { return notes.has("fb_getfriend_photo"); }), 0);
    EXPECT_FALSE(bob->getPhotoPath().empty());
    // The card is the same one as before the download, so the picture was added to it without
    // rebuilding the strip.
    EXPECT_EQ(shown[0]->getAvatarContainer()->getChildrenCount(), 1u);
    // The other cards keep their own pictures.
    ASSERT_EQ(shown[2]->getAvatarContainer()->getChildrenCount(), 1u);
    EXPECT_EQ(shown[2]->getAvatarContainer()->getChildren().at(0).get(), carolsPhoto);

    // A picture notice for a friend whose path went missing only clears the old picture.
    bob->setPhotoPath("");
    // Posted by hand with the friend's id as its object, as the handler does. The next check steps
    // no frame, so the card has to react during the post itself.
    eng::NotificationCenter::getInstance()->postNotification("fb_getfriend_photo",
                                                             eng::String::create("bob"));
    EXPECT_EQ(shown[0]->getAvatarContainer()->getChildrenCount(), 0u);
}

} // namespace

#endif
