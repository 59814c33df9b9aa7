// The social handler with the local network: the login chain and its notifications, the
// friend dictionary, the picture call-backs, failed logins, send-request codes, and the
// follow-up requests of a session that is already open at start-up.
#include "GameSocialFixture.h"

#include "base/String.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <set>

using namespace socialtest;
using social::SocialFriend;
using social::SocialFriendList;
using social::SocialNetwork;

namespace {

// Checks the social handler in two ways: by calling its call-backs directly with hand-made friend
// lists, and by logging in and out on the local network, whose answers arrive while frames are
// stepped. Results are read from the notification log with its posted objects, the handler's
// friend dictionary, the captured log text and the requests received by the loopback server. Tests
// that take friends from the network fill its store before the login, then step until the expected
// notification is there. Tests with several phases clear the notes in between, so that later
// checks see only later posts.
SocialFriendList* listOf(std::initializer_list<SocialFriend*> friends) {
    SocialFriendList* list = SocialFriendList::create();
    for (SocialFriend* f : friends)
        list->add(f);
    return list;
}

class FBHandlerTest : public GameSocialFixture {
  protected:
    // alice plays with her friends bob and carol; erin is no friend.
    void makeFriends() {
        // A failed ASSERT in a helper leaves only the helper, so the calling test would run on
        // with a half-filled store.
        social::LocalSocialStore& store = network()->store();
        ASSERT_TRUE(store.ensureAccount("bob", "Bob", true));
        ASSERT_TRUE(store.ensureAccount("carol", "Carol", true));
        // Erin has an account but is never befriended: she must stay out of the friend list, and a
        // request to her must not be delivered.
        ASSERT_TRUE(store.ensureAccount("erin", "Erin", true));
        ASSERT_TRUE(store.ensureAccount("alice", "Alice", false));
        ASSERT_TRUE(store.befriend("alice", "bob"));
        ASSERT_TRUE(store.befriend("alice", "carol"));
    }
    // Keeps names and posted objects in order of arrival, so tests can check the sequence as well
    // as the object each notification carries.
    NotificationLog notes;
};

} // namespace

TEST_F(FBHandlerTest, LoginPostsSuccessThenDetailsRequestsFriendsAndPictures) {
    makeFriends();
    // Replaces the fixture's empty document and has to be in place before the login, because the
    // score fetch follows from the friend list without a further call by the test.
    server.reply(200, encodeReply("{\"bob\": {\"max\": 1, \"L001_score\": 5}}"));
    testsupport::LogCapture log;
    SocialNetwork::getInstance()->login(false);
    // Scores, pictures and incoming requests come in independently, so the wait names all of them.
    // Four picture posts are two friends times two call-backs; stopping sooner would make the
    // exact counts below depend on timing. A negative result fails the test and prints what was
    // posted.
    ASSERT_GE(stepUntil([&] {
                  return notes.has("net_fetchfriendsscore_success") &&
                         notes.count("fb_getfriend_photo") == 4 &&
                         notes.count("fb_get_avatar_success") >= 1 && notes.has("fb_incomingRequest");
              }),
              0)
        << ::testing::PrintToString(notes.posted());
    const std::vector<std::string> posted = notes.posted();
    ASSERT_FALSE(posted.empty());
    // Only the first place is fixed; the notifications after it are checked by count, since their
    // order may vary.
    EXPECT_EQ(posted[0], "fb_login_success");
    EXPECT_EQ(notes.count("fb_login_success"), 1);
    EXPECT_EQ(notes.count("fb_getdetail_success"), 1);
    EXPECT_EQ(notes.count("fb_getfriend_success"), 1);
    EXPECT_EQ(notes.count("fb_logout"), 0);
    EXPECT_TRUE(log.contains("Facebook Login Success"));
    EXPECT_TRUE(log.contains("FBHandler::fbIncomingRequestCallback"));

    social::SocialUser* user = SocialNetwork::getInstance()->getCurrentUser();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->getProfileID(), "alice");
    EXPECT_EQ(user->getUserPhotoPath(), social::LocalSocialNetwork::photoFolder() + "alice.png");
    for (const auto& e : notes.entries()) {
        if (e.name == "fb_getdetail_success") {
            // The notification has to carry the very object the network holds as current user, not
            // an equal copy.
            EXPECT_EQ(e.object.get(), user);
        }
        if (e.name == "fb_getfriend_success") {
            auto* list = dynamic_cast<SocialFriendList*>(e.object.get());
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->count(), 2u);
        }
    }
    // A set folds the repeated posts for each friend into one id, so four posts leave just bob and
    // carol.
    std::set<std::string> photoIds;
    for (const auto& e : notes.entries())
        if (e.name == "fb_getfriend_photo") {
            auto* id = dynamic_cast<eng::String*>(e.object.get());
            ASSERT_NE(id, nullptr);
            photoIds.insert(id->getString());
        }
    // Each picture is announced by both of its call-backs: the saved path, then the sprite.
    EXPECT_EQ(photoIds, (std::set<std::string>{"bob", "carol"}));
    EXPECT_EQ(notes.count("fb_get_avatar_success"), 2);
    EXPECT_EQ(FBHandler::m_instance.getFriendIds(), (std::vector<std::string>{"bob", "carol"}));
    EXPECT_EQ(FBHandler::m_instance.getFriend("bob")->getPhotoPath(),
              social::LocalSocialNetwork::photoFolder() + "bob.png");
    EXPECT_TRUE(log.contains("Downloaded photo for = Carol"));

    auto fetches = receivedAt("/zelvo/update?friend=1");
    ASSERT_EQ(fetches.size(), 1u);
    // Compared as parsed documents, so spacing in the sent text does not matter; the order of the
    // ids in the array does.
    EXPECT_EQ(decodeBody(fetches[0].body), parseJson("{\"friends\": [\"bob\", \"carol\"]}"));
    // Follows the server's reply to its end: encoded above, fetched after the friend list,
    // decoded, and stored under friend id and level key, where the 5 is found again.
    EXPECT_EQ(SynLevelScore::m_instance.getFriendsScore()["bob"]["L001_score"].asInt(), 5);
}

TEST_F(FBHandlerTest, AFailedLoginIsReportedOnlyAsLogout) {
    testsupport::LogCapture log;
    // Puts a new network object in place whose account name the login turns down; it has to happen
    // before getInstance() is asked for the login.
    useAccount("not an account!");
    SocialNetwork::getInstance()->login(false);
    ASSERT_GE(stepUntil([&] { return notes.has("fb_logout"); }), 0);
    // Runs on after the logout notice, so that a late success, detail or friend post would still
    // land in the list compared next.
    stepFrames(20);
    EXPECT_EQ(notes.posted(), std::vector<std::string>{"fb_logout"});
    EXPECT_EQ(SocialNetwork::getInstance()->getCurrentUser(), nullptr);
    EXPECT_TRUE(server.received().empty()); // no follow-up, no friends' scores
    EXPECT_FALSE(log.contains("Facebook Login Success"));
}

TEST_F(FBHandlerTest, AnEmptyFriendListStillFetchesTheScoresWithAnEmptyList) {
    FBHandler::m_instance.fbFriendsCallback(200, "", SocialFriendList::create());
    // No frame has been stepped yet, so the call-back itself posts the success; only the score
    // fetch completes later.
    EXPECT_EQ(notes.posted(), std::vector<std::string>{"fb_getfriend_success"});
    ASSERT_GE(stepUntil([&] { return notes.has("net_fetchfriendsscore_success"); }), 0);
    auto fetches = receivedAt("/zelvo/update?friend=1");
    ASSERT_EQ(fetches.size(), 1u);
    Json::Value sent = decodeBody(fetches[0].body);
    // An absent or null value also has size 0, so the type is checked first to prove that an empty
    // array was really sent.
    ASSERT_TRUE(sent["friends"].isArray());
    EXPECT_EQ(sent["friends"].size(), 0u);
}

TEST_F(FBHandlerTest, TheSameFriendTwiceLeavesOneEntryWithTheLaterRecord) {
    // The test holds its own references to both records, so the pointer comparison below stays
    // valid whichever one the dictionary keeps.
    eng::RefPtr<SocialFriend> first(SocialFriend::create("bob", "Bob"));
    eng::RefPtr<SocialFriend> later(SocialFriend::create("bob", "Bobby"));
    FBHandler::m_instance.fbFriendsCallback(200, "", listOf({first.get()}));
    FBHandler::m_instance.fbFriendsCallback(200, "",
                                            listOf({later.get(), SocialFriend::create("carol", "Carol")}));
    EXPECT_EQ(FBHandler::m_instance.getFriendDictionary().size(), 2u);
    // Identity shows that the later record took the place of the first, rather than the first
    // having its name changed.
    EXPECT_EQ(FBHandler::m_instance.getFriend("bob"), later.get());
    EXPECT_EQ(FBHandler::m_instance.getFriend("bob")->getName(), "Bobby");
    EXPECT_EQ(notes.count("fb_getfriend_success"), 2);
    // A logout keeps every friend received so far.
    FBHandler::m_instance.fbSessionCallback(SocialNetwork::SESSION_CLOSED, "");
    EXPECT_EQ(FBHandler::m_instance.getFriendDictionary().size(), 2u);
    ASSERT_GE(stepUntil([&] { return receivedAt("/zelvo/update?friend=1").size() == 2; }), 0);
    // Both fetches are in flight at once, so they may arrive in either order.
    std::set<std::string> sent;
    // FastWriter puts an array on one line and ends it with a newline, hence the \n in the
    // expected texts. The first fetch sends only bob, the second bob and carol.
    for (const Received& r : receivedAt("/zelvo/update?friend=1"))
        sent.insert(Json::FastWriter().write(decodeBody(r.body)["friends"]));
    EXPECT_EQ(sent, (std::set<std::string>{"[\"bob\"]\n", "[\"bob\",\"carol\"]\n"}));
}

TEST_F(FBHandlerTest, PictureCallbacksPostForTheUserAndKnownFriendsOnly) {
    // Alice is put into the friend dictionary as well as being the current user, so the table can
    // show that the user's role wins when an id fits both.
    eng::RefPtr<SocialFriend> aliceAsFriend(SocialFriend::create("alice", "Alice"));
    eng::RefPtr<SocialFriend> bob(SocialFriend::create("bob", "Bob"));
    FBHandler::m_instance.fbFriendsCallback(200, "", listOf({aliceAsFriend.get(), bob.get()}));
    eng::RefPtr<social::SocialUser> alice(social::SocialUser::create("alice", "Alice"));

    // Each row is one call-back with the posts it may cause. The two call-backs differ when there
    // is no current user: a sprite for bob then posts nothing, while a photo path for him is still
    // stored and announced.
    struct Case {
        const char* name;
        bool withUser;
        bool photo; // fbUserPhotoCallback rather than fbProfilePhotoCallback
        std::string path, id;
        std::vector<std::string> posted;
    } cases[] = {
        {"sprite for the user, also a friend", true, false, "", "alice", {"fb_get_avatar_success"}},
        {"sprite for a friend", true, false, "", "bob", {"fb_getfriend_photo"}},
        {"sprite for a stranger", true, false, "", "zed", {}},
        {"sprite without a current user", false, false, "", "bob", {}},
        {"photo for the user, also a friend", true, true, "/p/alice.png", "alice", {"fb_get_avatar_success"}},
        {"photo for a friend", true, true, "/p/bob.png", "bob", {"fb_getfriend_photo"}},
        {"empty photo path", true, true, "", "alice", {}},
        {"photo for a stranger", true, true, "/p/zed.png", "zed", {}},
        {"photo for a friend without a current user",
         false,
         true,
         "/p/bob2.png",
         "bob",
         {"fb_getfriend_photo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // User and paths are set anew for each row, except bob's path, which carries over from row
        // to row and is therefore remembered before the call.
        SocialNetwork::getInstance()->setCurrentUser(c.withUser ? alice.get() : nullptr);
        alice->setUserPhotoPath("");
        aliceAsFriend->setPhotoPath("");
        const std::string bobBefore = bob->getPhotoPath();
        notes.clear();
        testsupport::LogCapture log;
        if (c.photo)
            FBHandler::m_instance.fbUserPhotoCallback(c.path, c.id);
        else
            FBHandler::m_instance.fbProfilePhotoCallback(nullptr, c.id);
        EXPECT_EQ(notes.posted(), c.posted);
        // A row expects one post at most, so its first name tells whether the picture went to the
        // friend, to the user or nowhere.
        const bool toFriend = !c.posted.empty() && c.posted[0] == "fb_getfriend_photo";
        if (toFriend) {
            auto* id = dynamic_cast<eng::String*>(notes.entries()[0].object.get());
            ASSERT_NE(id, nullptr);
            EXPECT_EQ(id->getString(), c.id);
            EXPECT_TRUE(log.contains("Downloaded photo for = Bob"));
        }
        if (c.photo) {
            EXPECT_TRUE(log.contains("fbID = " + c.id));
            EXPECT_TRUE(log.contains("userPhotoPath = " + c.path));
            EXPECT_TRUE(log.contains(std::string("currentUserId = ") + (c.withUser ? "alice" : "")));
            const bool toUser = !c.posted.empty() && c.posted[0] == "fb_get_avatar_success";
            EXPECT_EQ(alice->getUserPhotoPath(), toUser ? c.path : "");
            EXPECT_EQ(aliceAsFriend->getPhotoPath(), ""); // the user's picture is not the friend entry's
            // Bob's path changes only in his own photo rows: it becomes /p/bob.png, survives the
            // empty-path and stranger rows, and ends as /p/bob2.png in the last one.
            EXPECT_EQ(bob->getPhotoPath(), toFriend ? c.path : bobBefore);
        }
    }
}

TEST_F(FBHandlerTest, OnlyASentRequestPostsAndOtherSendResultsAreIgnored) {
    eng::RefPtr<social::SocialResultList> result(social::SocialResultList::create({"bob"}));
    // Even 200 is no success here: the handler posts only for REQUEST_SENT. The notes need no
    // clearing between codes because each must leave them empty.
    for (int code : {0, 200, 401, 500, 501, 503, 504}) {
        SCOPED_TRACE(code);
        FBHandler::m_instance.fbSendRequestCallback(code, "", result);
        EXPECT_TRUE(notes.posted().empty());
    }
    FBHandler::m_instance.fbSendRequestCallback(SocialNetwork::REQUEST_SENT, "", result);
    ASSERT_EQ(notes.posted(), std::vector<std::string>{"fb_invitefriend_success"});
    EXPECT_EQ(notes.entries()[0].object.get(), result.get());

    // Through the network: a heart to a friend is sent, one to a stranger is not.
    makeFriends();
    SocialNetwork::getInstance()->login(false);
    ASSERT_GE(stepUntil([&] { return notes.has("fb_login_success"); }), 0);
    // The login is waited for only up to its first notification, so friend and picture posts may
    // still come in after this; the checks below therefore count by name instead of comparing the
    // whole list.
    notes.clear();
    const social::RequestData give = {{"sendheart", "1"}};
    for (const char* to : {"erin", "bob"}) {
        const std::vector<std::string> recipients = {to};
        SocialNetwork::getInstance()->sendRequestToFriends(SocialNetwork::REQUEST_GIFT,
                                                           "I gave you one heart in zelvo story.",
                                                           &recipients, &give, "Give Heart");
    }
    ASSERT_GE(stepUntil([&] { return notes.has("fb_invitefriend_success"); }), 0);
    // Some more frames give a second, unwanted success the chance to show before the count is
    // taken.
    stepFrames(3);
    EXPECT_EQ(notes.count("fb_invitefriend_success"), 1);
    for (const auto& e : notes.entries())
        if (e.name == "fb_invitefriend_success") {
            EXPECT_EQ(dynamic_cast<social::SocialResultList*>(e.object.get())->items(),
                      std::vector<std::string>{"bob"});
        }
    // The store is asked too, since the notification alone does not prove that bob's request was
    // delivered or that erin's was held back.
    EXPECT_EQ(network()->store().requestsTo("bob").size(), 1u);
    EXPECT_TRUE(network()->store().requestsTo("erin").empty());
}

TEST_F(FBHandlerTest, AnOpenSessionAtStartUpAsksForEverythingButPostsNoLogin) {
    makeFriends();
    // Nothing happens without a session.
    FBHandler::m_instance.requestSessionData();
    // Requests made without a session could only be noticed later, so frames are stepped before
    // the log is checked for silence.
    stepFrames(10);
    EXPECT_TRUE(notes.posted().empty());

    SocialNetwork::getInstance()->login(false);
    ASSERT_GE(stepUntil([&] { return notes.has("net_fetchfriendsscore_success"); }), 0);
    // The next start: a new network object finds the saved session.
    useAccount("alice");
    // The handler is set up again after the network was exchanged, as at a program start; no login
    // is called from here on, so the active session can only come from the store folder.
    FBHandler::m_instance.init();
    ASSERT_TRUE(SocialNetwork::getInstance()->isSessionActive());
    // Notes and server requests of the first login are dropped, so the single fetch counted at the
    // end belongs to the second start.
    notes.clear();
    server.clear();
    FBHandler::m_instance.requestSessionData();
    EXPECT_TRUE(notes.posted().empty()); // all later, nothing of its own
    ASSERT_GE(stepUntil([&] {
                  return notes.has("fb_getdetail_success") && notes.has("fb_incomingRequest") &&
                         notes.has("fb_getfriend_success");
              }),
              0);
    EXPECT_EQ(notes.count("fb_login_success"), 0);
    ASSERT_GE(stepUntil([&] { return receivedAt("/zelvo/update?friend=1").size() == 1; }), 0);
}

TEST_F(FBHandlerTest, LogoutPostsLogout) {
    makeFriends();
    SocialNetwork::getInstance()->login(false);
    ASSERT_GE(stepUntil([&] { return notes.has("net_fetchfriendsscore_success"); }), 0);
    notes.clear();
    SocialNetwork::getInstance()->logout();
    // The session ends within the logout call itself, while its notification may need further
    // frames.
    EXPECT_FALSE(SocialNetwork::getInstance()->isSessionActive());
    ASSERT_GE(stepUntil([&] { return notes.has("fb_logout"); }), 0);
    EXPECT_EQ(notes.posted(), std::vector<std::string>{"fb_logout"});
    // Bob and carol stay in the dictionary: a logout does not empty it, and the fixture calls
    // clearFriends() itself to separate the tests.
    EXPECT_EQ(FBHandler::m_instance.getFriendDictionary().size(), 2u);
}
