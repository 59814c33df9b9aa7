// The local social network: results only at the next step, sessions per configured account
// and remembered, friends by kind and page, hearts from one instance to another through the
// shared folder, profile pictures saved as real PNG files, wall posts, a damaged folder left
// alone, several processes writing at once, and the command-line and environment settings.
#include "SocialTestSupport.h"

#include "base/Log.h"
#include "platform/Image.h"
#include "scene/Sprite.h"
#include "social/local/LocalSocialNetwork.h"
#include "support/LogCapture.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace socialtest;
using namespace social;

namespace {

// Reads the file's bytes unchanged, without newline translation. A file that cannot be opened
// gives an empty string, so callers notice it by the comparison or decoding that follows.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Records every report of the network, in order.
struct Recorder : SocialDelegate {
    // Grows together with codes: the entry at one index in both belongs to the same report, and
    // run() takes a longer list as the sign that a report came.
    std::vector<std::string> events;
    std::vector<int> codes;
    // Counted references, so that the objects handed to the call-backs can still be examined in
    // the steps after the report.
    eng::RefPtr<SocialUser> user;
    eng::RefPtr<SocialFriendList> friends;
    eng::RefPtr<SocialResultList> result;
    std::string photoPath, photoId;
    // Stays at -1 until a check has reported, which differs from a check that found 0 requests.
    int incomingCount = -1;

    void note(const std::string& e, int code) {
        events.push_back(e);
        codes.push_back(code);
    }
    void fbSessionCallback(int code, const std::string&) override { note("session", code); }
    void fbUserDetailCallback(int code, const std::string&, SocialUser* u) override {
        user = u;
        note("details", code);
    }
    void fbFriendsCallback(int code, const std::string&, SocialFriendList* f) override {
        friends = f;
        note("friends", code);
    }
    // This report carries no code, so 0 is noted to keep the two lists the same length. Failure
    // shows in the path, which is then empty.
    void fbUserPhotoCallback(const std::string& path, const std::string& id) override {
        photoPath = path;
        photoId = id;
        note("photo", 0);
    }
    void fbIncomingRequestCallback(int code, const std::string&, int count) override {
        incomingCount = count;
        note("incoming", code);
    }
    void fbSendRequestCallback(int code, const std::string&, SocialResultList* r) override {
        result = r;
        note("send", code);
    }
    void fbMessageCallback(int code, const std::string&) override { note("message", code); }
    // The code of the newest report, or -1 before the first one.
    int last() const { return codes.empty() ? -1 : codes.back(); }
};

// Gives each test its own settings folder and its own network folder. Tests open one or more
// networks over that folder, start an operation through run(), which steps the director until the
// report is in, and then look at the Recorder or straight into the store.
class LocalSocialNetworkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        // The path ends with a slash, as file names are appended to it directly.
        m_store = makeTempDir("store");
        ASSERT_FALSE(m_store.empty());
    }
    void TearDown() override {
        // The director drops what is still queued before the folder goes away.
        eng::Director::getInstance()->reset();
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(m_store, ec);
    }
    // Each call makes a separate instance over the same folder, like another start of the game.
    // The network keeps the recorder's address, so the recorder has to be declared before the
    // network and outlive it.
    std::unique_ptr<LocalSocialNetwork> open(const std::string& user, Recorder& rec) {
        auto net = std::make_unique<LocalSocialNetwork>(LocalSocialConfig{user, m_store});
        net->setDelegate(&rec);
        return net;
    }
    // Runs one operation and steps until its report came.
    void run(Recorder& rec, const std::function<void()>& op) {
        // Compares with the count before the call, so one recorder can serve many operations in a
        // row, even when the same kind of report comes twice.
        size_t before = rec.events.size();
        op();
        // A failed ASSERT leaves this helper and not the calling test, which goes on with its own
        // checks.
        ASSERT_GE(stepUntil([&] { return rec.events.size() > before; }, 5000), 0);
    }
    // Expects success, so it suits valid accounts; tests of refused logins call run() themselves
    // to see the code.
    void login(LocalSocialNetwork& net, Recorder& rec) {
        run(rec, [&] { net.login(false); });
        ASSERT_EQ(rec.last(), SocialNetwork::SESSION_OPENED);
    }

    WritableFolder m_writable;
    std::string m_store;
};

} // namespace

TEST_F(LocalSocialNetworkTest, ResultsArriveAtTheNextStepNeverInsideTheCall) {
    Recorder rec;
    auto net = open("alice", rec);
    net->login(false);
    // Asked for before the session is open, yet it succeeds: the operations are carried out in the
    // order of the calls at the next step, so the login is done by the time this one runs.
    net->getFriends(SocialNetwork::FRIENDS_ALL, 0, 10);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_FALSE(net->isSessionActive());
    // A single step delivers both reports.
    eng::Director::getInstance()->step(1.0f / 60);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"session", "friends"}));
    EXPECT_EQ(rec.codes[0], SocialNetwork::SESSION_OPENED);
    EXPECT_EQ(rec.codes[1], SocialNetwork::RESULT_OK);
    EXPECT_TRUE(net->isSessionActive());
}

TEST_F(LocalSocialNetworkTest, LoginOpensASessionOnlyForAValidAccountAndRemembersIt) {
    // Letters, digits, dots, hyphens and underscores are accepted inside a name. A path such as
    // "../etc", a space and a leading dot are refused, since a name also ends up in file names, as
    // in "alice.png".
    struct Case {
        const char* user;
        int code;
    } cases[] = {{"alice", SocialNetwork::SESSION_OPENED}, {"bob.b-2_x", SocialNetwork::SESSION_OPENED},
                 {"", SocialNetwork::LOGIN_FAILED},        {"../etc", SocialNetwork::LOGIN_FAILED},
                 {"a b", SocialNetwork::LOGIN_FAILED},     {".hidden", SocialNetwork::LOGIN_FAILED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        testsupport::LogCapture quiet;
        Recorder rec;
        auto net = open(c.user, rec);
        run(rec, [&] { net->login(false); });
        EXPECT_EQ(rec.last(), c.code);
        EXPECT_EQ(net->isSessionActive(), c.code == SocialNetwork::SESSION_OPENED);
        // Ends the saved login so that the next case starts without one. It reports even after a
        // refused login, otherwise run() would time out.
        run(rec, [&] { net->logout(); });
    }
    EXPECT_FALSE(std::filesystem::exists(m_store + "etc"));

    // The saved login is the configured account's only, and a logout ends it for good.
    Recorder a;
    {
        auto net = open("alice", a);
        login(*net, a);
    }
    Recorder b;
    // Active without a login() call, as at the next start of the game.
    EXPECT_TRUE(open("alice", b)->isSessionActive());
    // The saved login names alice, so it does not open a session for an instance configured for
    // another account.
    EXPECT_FALSE(open("carol", b)->isSessionActive());
    auto again = open("alice", b);
    run(b, [&] { again->logout(); });
    EXPECT_EQ(b.last(), SocialNetwork::SESSION_CLOSED);
    EXPECT_FALSE(open("alice", b)->isSessionActive());
}

TEST_F(LocalSocialNetworkTest, DetailsAndFriendsNeedASessionAndFollowTheStore) {
    Recorder rec;
    auto net = open("alice", rec);
    // Without a session the operation still reports, with a code and a null user, so callers
    // waiting for an answer are not left hanging.
    run(rec, [&] { net->fetchUserDetails(false); });
    EXPECT_EQ(rec.last(), SocialNetwork::NOT_LOGGED_IN);
    EXPECT_FALSE(rec.user);

    login(*net, rec);
    // The store belongs to the network, so this reference is valid as long as net is.
    LocalSocialStore& store = net->store();
    // The last argument tells whether the account plays the game; the friends lists below sort by
    // it.
    ASSERT_TRUE(store.ensureAccount("bob", "Bob Builder", true));
    ASSERT_TRUE(store.ensureAccount("carol", "", false)); // never played
    ASSERT_TRUE(store.ensureAccount("dave", "", true));
    ASSERT_TRUE(store.ensureAccount("erin", "", true)); // not a friend
    for (const char* f : {"bob", "carol", "dave"})
        ASSERT_TRUE(store.befriend("alice", f));
    // Both accounts must exist before they can become friends.
    EXPECT_FALSE(store.befriend("alice", "nobody"));
    // Friendship holds both ways: it was made from alice to dave and is asked from dave to alice.
    EXPECT_TRUE(store.areFriends("dave", "alice"));

    run(rec, [&] { net->fetchUserDetails(true); });
    ASSERT_TRUE(rec.user);
    EXPECT_EQ(rec.user->getProfileID(), "alice");
    EXPECT_EQ(rec.user->getFullName(), "Alice");
    EXPECT_EQ(rec.user->getEmailID(), "alice@zelvo.local");
    EXPECT_EQ(net->getCurrentUser(), nullptr); // the caller decides what the current user is

    // first is the index at which a page starts and max its greatest length. Of all friends bob,
    // carol and dave, a page with first 1 and max 1 is carol. With first 5 it starts past the end
    // and gives an empty list, not a null one. carol is missing among the playing friends, and
    // erin, who is no friend, from all of them.
    struct Case {
        int kind, first, max;
        std::vector<std::string> ids;
    } cases[] = {
        {SocialNetwork::FRIENDS_PLAYING, 0, 500, {"bob", "dave"}},
        {SocialNetwork::FRIENDS_ALL, 0, 500, {"bob", "carol", "dave"}},
        {SocialNetwork::FRIENDS_ALL, 1, 1, {"carol"}},
        {SocialNetwork::FRIENDS_ALL, 5, 10, {}},
    };
    for (const Case& c : cases) {
        // Packs the case into one number: the last two digits of first 1 and max 1 are 11, after
        // the kind.
        SCOPED_TRACE(c.kind * 100 + c.first * 10 + c.max);
        run(rec, [&] { net->getFriends(c.kind, c.first, c.max); });
        ASSERT_TRUE(rec.friends);
        std::vector<std::string> got;
        for (const auto& f : rec.friends->items())
            got.push_back(f->getFBID());
        EXPECT_EQ(got, c.ids);
    }
    // Fetched anew because the last case above left an empty list, in which at(0) would have
    // nothing to return.
    run(rec, [&] { net->getFriends(SocialNetwork::FRIENDS_PLAYING, 0, 500); });
    EXPECT_EQ(rec.friends->at(0)->getName(), "Bob Builder");
    EXPECT_TRUE(rec.friends->at(0)->isInstalled());
}

TEST_F(LocalSocialNetworkTest, HeartsGoFromOneInstanceToAnotherThroughTheSharedFolder) {
    Recorder ra, rb;
    auto alice = open("alice", ra);
    login(*alice, ra);
    // The second player: another instance with its own settings, the same store folder.
    WritableFolder other;
    auto bob = open("bob", rb);
    login(*bob, rb);
    // Possible now and not earlier: the logins put both accounts into the store, and befriend
    // refuses unknown ones.
    ASSERT_TRUE(alice->store().befriend("alice", "bob"));
    const std::vector<std::string> toBob = {"bob"};
    const RequestData ask = {{"askheart", "1"}};
    run(ra, [&] {
        alice->sendRequestToFriends(SocialNetwork::REQUEST_GIFT, "Give me one heart", &toBob, &ask, "Ask");
    });
    ASSERT_EQ(ra.last(), SocialNetwork::REQUEST_SENT);
    EXPECT_EQ(ra.result->items(), toBob);
    run(ra,
        [&] { alice->sendRequestToFriends(SocialNetwork::REQUEST_GIFT, "A heart", &toBob, nullptr, ""); });

    // bob's instance learns of the requests when it checks; sending alone does not reach into it.
    run(rb, [&] { bob->checkIncomingRequests(); });
    EXPECT_EQ(rb.incomingCount, 2);
    // A copy of the list, so its first entry can still be named after the manager has moved that
    // request out of the pending ones.
    auto pending = bob->getRequestManager()->getPendingRequests();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0]->getSender()->getFBID(), "alice");
    EXPECT_EQ(pending[0]->getSender()->getName(), "Alice");
    EXPECT_EQ(pending[0]->getMessage(), "Give me one heart");
    EXPECT_EQ(pending[0]->getTitle(), "Ask");
    EXPECT_EQ(pending[0]->getDataDictionary(), ask);
    // A request sent with null data arrives with an empty dictionary, so a reader needs no null
    // check.
    EXPECT_TRUE(pending[1]->getDataDictionary().empty());

    // Consuming takes the request off the network for every instance; it stays listed as
    // completed until cleared, and a second check does not bring it back.
    EXPECT_TRUE(bob->getRequestManager()->consumeItem(pending[0]));
    // The second attempt is refused. A caller that gives a heart only when this returns true
    // therefore gives one per request.
    EXPECT_FALSE(bob->getRequestManager()->consumeItem(pending[0]));
    // Of the two requests one is consumed: one is pending, while the full list still holds both.
    EXPECT_EQ(bob->getRequestManager()->getPendingRequests().size(), 1u);
    EXPECT_EQ(bob->getRequestManager()->getAllRequests().size(), 2u);
    run(rb, [&] { bob->checkIncomingRequests(); });
    // The report counts the requests still waiting, 1, and not the 2 that are listed.
    EXPECT_EQ(rb.incomingCount, 1);
    bob->getRequestManager()->clearCompletedRequestList();
    EXPECT_EQ(bob->getRequestManager()->getAllRequests().size(), 1u);
    // alice's instance reads the same folder, so it sees that bob took one of the two.
    EXPECT_EQ(alice->store().requestsTo("bob").size(), 1u);
    EXPECT_TRUE(alice->store().requestsTo("alice").empty());
}

TEST_F(LocalSocialNetworkTest, RequestsReachFriendsOnlyAndThePickerChoosesWhenNoneAreGiven) {
    Recorder rec;
    auto net = open("alice", rec);
    login(*net, rec);
    LocalSocialStore& store = net->store();
    ASSERT_TRUE(store.ensureAccount("bob", "", true));
    ASSERT_TRUE(store.ensureAccount("carol", "", false));
    ASSERT_TRUE(store.ensureAccount("erin", "", true));
    ASSERT_TRUE(store.befriend("alice", "bob"));
    ASSERT_TRUE(store.befriend("alice", "carol"));

    // erin has an account and plays, so the refusal below can come only from the missing
    // friendship.
    const std::vector<std::string> stranger = {"erin"};
    run(rec, [&] { net->sendRequestToFriends(0, "m", &stranger, nullptr, "t"); });
    EXPECT_EQ(rec.last(), SocialNetwork::REQUEST_FAILED);
    // A refused request must leave nothing behind in the store.
    EXPECT_TRUE(store.requestsTo("erin").empty());

    // Without recipients: players for hearts, friends who do not play yet for invitations.
    run(rec, [&] { net->sendRequestToFriends(SocialNetwork::REQUEST_GIFT, "m", nullptr, nullptr, "t"); });
    EXPECT_EQ(rec.last(), SocialNetwork::REQUEST_SENT);
    // bob plays and carol does not, so the gift goes to bob alone.
    EXPECT_EQ(rec.result->items(), std::vector<std::string>{"bob"});
    run(rec, [&] {
        net->sendRequestToFriends(SocialNetwork::REQUEST_INVITE, "join", nullptr, nullptr, "Invite");
    });
    EXPECT_EQ(rec.result->items(), std::vector<std::string>{"carol"});
    // The kind is stored with the request, so the receiver can tell an invitation from a gift.
    EXPECT_EQ(store.requestsTo("carol").at(0).kind, SocialNetwork::REQUEST_INVITE);

    // Replaces the default choice. A picker that returns nobody stands for a player who closes the
    // dialog, which is reported as cancelled and not as failed.
    net->setRecipientPicker([](int, const std::vector<LocalAccount>&) { return std::vector<std::string>(); });
    run(rec, [&] { net->sendRequestToFriends(SocialNetwork::REQUEST_GIFT, "m", nullptr, nullptr, "t"); });
    EXPECT_EQ(rec.last(), SocialNetwork::REQUEST_CANCELLED);
    // Still the one gift from above: the cancelled request added nothing.
    EXPECT_EQ(store.requestsTo("bob").size(), 1u);

    run(rec, [&] { net->logout(); });
    const std::vector<std::string> bob = {"bob"};
    // bob is a friend and would be accepted, so the code shows that the closed session is what
    // stops the request.
    run(rec, [&] { net->sendRequestToFriends(0, "m", &bob, nullptr, "t"); });
    EXPECT_EQ(rec.last(), SocialNetwork::NOT_LOGGED_IN);
}

TEST_F(LocalSocialNetworkTest, ProfilePicturesAreSavedAsPngFilesOfTheUserAndFriendsOnly) {
    Recorder rec;
    auto net = open("alice", rec);
    login(*net, rec);
    ASSERT_TRUE(net->store().ensureAccount("bob", "", true));
    ASSERT_TRUE(net->store().ensureAccount("erin", "", true));
    ASSERT_TRUE(net->store().befriend("alice", "bob"));

    std::vector<std::string> order;
    eng::Size spriteSize;
    // Drops the login's report, since the list is compared as a whole below.
    rec.events.clear();
    eng::RefPtr<eng::Node> target(eng::Node::create());
    net->getUserProfilePicture(target, true, [&](eng::Sprite* sprite, const std::string& id) {
        order.push_back("sprite " + id);
        // The call-back takes a pointer, so its size is read only when there is a sprite.
        if (sprite)
            spriteSize = sprite->getContentSize();
    });
    // Waits for the sprite, the later of the two answers; the path must have been reported by
    // then.
    ASSERT_GE(stepUntil([&] { return !order.empty(); }), 0);
    EXPECT_EQ(rec.events, std::vector<std::string>{"photo"}); // the path is known before the sprite
    EXPECT_EQ(rec.photoId, "alice");
    EXPECT_EQ(rec.photoPath, LocalSocialNetwork::photoFolder() + "alice.png");
    EXPECT_EQ(spriteSize.width, 100);
    EXPECT_EQ(spriteSize.height, 100);

    std::vector<unsigned char> bytes;
    {
        std::string file = readAll(rec.photoPath);
        bytes.assign(file.begin(), file.end());
    }
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    // Decoding the saved bytes proves that the file holds a complete picture, which its name alone
    // would not.
    ASSERT_TRUE(eng::Image::decode(bytes, rec.photoPath, w, h, rgba));
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    // Copied because rgba is filled again with bob's picture further down.
    const std::string alicePixels(rgba.begin(), rgba.end());

    eng::RefPtr<SocialFriend> bob(SocialFriend::create("bob", "Bob"));
    order.clear();
    net->getFriendProfilePicture(bob, target, false,
                                 [&](eng::Sprite*, const std::string& id) { order.push_back(id); });
    ASSERT_GE(stepUntil([&] { return !order.empty(); }), 0);
    EXPECT_EQ(rec.photoPath, LocalSocialNetwork::photoFolder() + "bob.png");
    std::string file = readAll(rec.photoPath);
    ASSERT_TRUE(eng::Image::decode(std::vector<unsigned char>(file.begin(), file.end()), "bob", w, h, rgba));
    // Compares decoded pixels and not file bytes, which could differ for the same picture.
    EXPECT_NE(std::string(rgba.begin(), rgba.end()), alicePixels); // every account looks different

    // Someone who is not a friend: an empty path and no sprite.
    testsupport::LogCapture log;
    eng::RefPtr<SocialFriend> erin(SocialFriend::create("erin", "Erin"));
    order.clear();
    // The sprite call-back is not expected this time, so the wait goes by the recorder's count
    // instead of order.
    size_t before = rec.events.size();
    net->getFriendProfilePicture(erin, target, false,
                                 [&](eng::Sprite*, const std::string& id) { order.push_back(id); });
    ASSERT_GE(stepUntil([&] { return rec.events.size() > before; }), 0);
    // Two more frames give a late sprite call-back the chance to show up before its absence is
    // checked.
    stepFrames(2);
    EXPECT_TRUE(rec.photoPath.empty());
    EXPECT_EQ(rec.photoId, "erin");
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(log.count("SOCIAL: no profile picture"), 1);
}

TEST_F(LocalSocialNetworkTest, WallPostsAreKeptOnThePlayersWall) {
    Recorder rec;
    auto net = open("alice", rec);
    // Refused without a session. The wall holding exactly one post at the end shows that this one
    // was not kept either.
    run(rec, [&] { net->postOnWall("h", "c", "m", "d", "p", "l"); });
    EXPECT_EQ(rec.last(), SocialNetwork::NOT_LOGGED_IN);
    login(*net, rec);
    run(rec, [&] {
        net->postOnWall("Zelvo Story", "Level Completed", "I just completed level 3.", "desc",
                        "http://127.0.0.1:4000/zelvo/badgeIcon?level=3", "");
    });
    EXPECT_EQ(rec.last(), SocialNetwork::RESULT_OK);
    // Read back from the store, so this checks what was saved and not just the report.
    auto wall = net->store().wallOf("alice");
    ASSERT_EQ(wall.size(), 1u);
    EXPECT_EQ(wall[0].heading, "Zelvo Story");
    EXPECT_EQ(wall[0].caption, "Level Completed");
    EXPECT_EQ(wall[0].message, "I just completed level 3.");
    EXPECT_EQ(wall[0].picture, "http://127.0.0.1:4000/zelvo/badgeIcon?level=3");
}

TEST_F(LocalSocialNetworkTest, ADamagedNetworkFileIsLeftAsItIs) {
    LocalSocialStore store(m_store);
    ASSERT_TRUE(store.ensureAccount("alice", "", true));
    ASSERT_TRUE(store.ensureAccount("bob", "", true));
    // JSON that breaks off after alice's key, as a write cut short would leave it.
    const std::string damaged = "{\"accounts\": {\"alice\": ";
    {
        // Truncating replaces the good file, and the end of the block closes the stream, so the
        // damaged text is on disk before the store reads it.
        std::ofstream out(m_store + "network.json", std::ios::binary | std::ios::trunc);
        out << damaged;
    }
    testsupport::LogCapture log;
    // Each change has to fail as a whole. Treating the unreadable file as an empty network and
    // saving over it would lose every account.
    EXPECT_FALSE(store.befriend("alice", "bob"));
    // addRequests returns what it stored, so an empty result means failure.
    EXPECT_TRUE(store.addRequests("alice", {"bob"}, 0, "m", "t", {}).empty());
    EXPECT_FALSE(store.ensureAccount("carol", "", true));
    EXPECT_TRUE(store.accounts().empty());
    // Byte for byte the same, so the contents could still be repaired by hand.
    EXPECT_EQ(readAll(m_store + "network.json"), damaged);
    EXPECT_TRUE(log.contains("SOCIAL: the network file " + m_store + "network.json is damaged"));
}

TEST_F(LocalSocialNetworkTest, SeveralProcessesWritingAtOnceLoseNothing) {
    LocalSocialStore store(m_store);
    ASSERT_TRUE(store.ensureAccount("alice", "", true));
    ASSERT_TRUE(store.ensureAccount("bob", "", true));
    // 4 processes with 25 requests each make the 100 that bob must have at the end.
    const int processes = 4, each = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        pid_t pid = fork();
        if (pid == 0) {
            // The child opens the folder with its own store object, as a separately started game
            // would.
            LocalSocialStore mine(m_store);
            // Adds up the sizes of the results. Each call has one recipient and gives 1 when it
            // worked, so 25 is a full score.
            int stored = 0;
            for (int i = 0; i < each; ++i)
                stored += mine.addRequests("alice", {"bob"}, 0, std::to_string(p) + ":" + std::to_string(i),
                                           "", {{"sendheart", "1"}})
                              .size();
            // _exit ends the child at once. Returning would let it carry on as a second test run
            // and remove the shared folder in TearDown while the others still write. The exit
            // status brings the child's result to the parent.
            _exit(stored == each ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // WIFEXITED is false for a child ended by a signal, whose exit status would mean nothing.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto requests = store.requestsTo("bob");
    // If two processes read the file, each added a request and both wrote it back, one request
    // would vanish and the count would fall below 100.
    ASSERT_EQ(requests.size(), size_t(processes * each));
    std::set<long long> ids;
    std::set<std::string> messages;
    for (const LocalRequest& r : requests) {
        ids.insert(r.id);
        messages.insert(r.message);
    }
    // Ids must differ across processes too, since a request is deleted by its id.
    EXPECT_EQ(ids.size(), requests.size());
    // Each message names its process and its turn, such as "2:7", so 100 different ones show that
    // none was stored twice in place of another.
    EXPECT_EQ(messages.size(), requests.size());
}

TEST(LocalSocialConfigTest, CommandLineThenEnvironmentThenSettingsChooseTheAccountAndFolder) {
    WritableFolder writable;
    // The arguments and the environment outlast a single test, so both are emptied first; values
    // set outside the test would otherwise win over the settings.
    LocalSocialConfig::clearArguments();
    unsetenv("ZELVO_SOCIAL_USER");
    unsetenv("ZELVO_SOCIAL_STORE");

    eng::UserDefault::getInstance()->setStringForKey("social_user", "fromsettings");
    eng::UserDefault::getInstance()->setStringForKey("social_store", "/tmp/settings-store/");
    EXPECT_EQ(LocalSocialConfig::resolve().userName, "fromsettings");
    EXPECT_EQ(LocalSocialConfig::resolve().storeFolder, "/tmp/settings-store/");

    // The settings still hold "fromsettings", so this shows that the environment goes before them.
    setenv("ZELVO_SOCIAL_USER", "fromenv", 1);
    EXPECT_EQ(LocalSocialConfig::resolve().userName, "fromenv");

    // rest is what takeArguments hands back for others to read, in the old order. "--social-user
    // bob" and "--social-user=bob" are both understood and removed. A switch at the end without
    // its value is handed back untouched, and the account then comes from the environment. The
    // store falls back to the settings where no argument names it.
    struct Case {
        std::vector<std::string> args, rest;
        std::string user, store;
    } cases[] = {
        {{"--social-user", "bob", "--level", "3"}, {"--level", "3"}, "bob", "/tmp/settings-store/"},
        {{"--social-store=/tmp/s2/", "--social-user=carol"}, {}, "carol", "/tmp/s2/"},
        {{"--data", "d", "--social-user"},
         {"--data", "d", "--social-user"},
         "fromenv",
         "/tmp/settings-store/"},
    };
    for (const Case& c : cases) {
        // Without this the third case would still see carol from the second.
        LocalSocialConfig::clearArguments();
        EXPECT_EQ(LocalSocialConfig::takeArguments(c.args), c.rest);
        EXPECT_EQ(LocalSocialConfig::resolve().userName, c.user);
        EXPECT_EQ(LocalSocialConfig::resolve().storeFolder, c.store);
    }
    // With all sources emptied the defaults remain: a user name that is not empty, and the default
    // folder.
    LocalSocialConfig::clearArguments();
    unsetenv("ZELVO_SOCIAL_USER");
    eng::UserDefault::getInstance()->removeKey("social_user");
    eng::UserDefault::getInstance()->removeKey("social_store");
    EXPECT_FALSE(LocalSocialConfig::resolve().userName.empty());
    EXPECT_EQ(LocalSocialConfig::resolve().storeFolder, LocalSocialConfig::defaultStoreFolder());
}
