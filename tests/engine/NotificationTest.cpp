/*
 * Checks the notification centre: who receives a post and in what order, how observers are
 * registered and removed, and what happens when a callback changes the list during a post.
 * Callbacks write to a journal or log that is compared with the expected sequence. The centre is a
 * single shared instance, so the fixture resets it around each test, and the observing objects are
 * reference counted so that their lifetime can be checked as well.
 */
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using eng::NotificationCenter;
using eng::Ref;

namespace {
struct Obj : Ref {
    // The flag is optional. When given, the destructor sets it, so it must outlive the object.
    explicit Obj(bool* dead = nullptr) : dead(dead) {}
    ~Obj() override {
        if (dead)
            *dead = true;
    }
    bool* dead;
};

// Objects made for a test, released when it ends.
struct Objects {
    // The RefPtr takes its reference before the creating one is released; the other way round the
    // object would die at once. The returned pointer is borrowed from the list.
    Obj* make(bool* dead = nullptr) {
        auto* o = new Obj(dead);
        kept.emplace_back(o);
        o->release();
        return o;
    }
    std::vector<eng::RefPtr<Obj>> kept;
};

class Notifications : public ::testing::Test {
  protected:
    // Callbacks capture a test's locals by reference, so none may stay registered for the next
    // test. TearDown also runs before the fixture's objects and journal are destroyed.
    void SetUp() override { nc->reset(); }
    void TearDown() override { nc->reset(); }
    NotificationCenter* nc = NotificationCenter::getInstance();
    Objects objects;
    std::vector<std::string> journal;
};
} // namespace

TEST_F(Notifications, APostReachesTheObserversOfItsNameInRegistrationOrderWithTheObject) {
    Obj* a = objects.make();
    Obj* b = objects.make();
    Obj* payload = objects.make();
    Ref* seen = nullptr;
    nc->addObserver(a, "fb_login_success", [&](Ref* o) {
        journal.push_back("a");
        seen = o;
    });
    // Registered between the two login observers, to show that a post picks by name and still
    // keeps the order of the rest.
    nc->addObserver(b, "fb_logout", [&](Ref*) { journal.push_back("b-logout"); });
    nc->addObserver(b, "fb_login_success", [&](Ref*) { journal.push_back("b"); });
    nc->postNotification("fb_login_success", payload);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(seen, payload);
    journal.clear();
    // A post may come without an object, and one for a name that has no observers does nothing.
    nc->postNotification("fb_logout");
    nc->postNotification("nobody_listens");
    EXPECT_EQ(journal, (std::vector<std::string>{"b-logout"}));
}

TEST_F(Notifications, ATargetObservesANameOnceAndRemovalIsByTargetAndName) {
    Obj* a = objects.make();
    EXPECT_TRUE(nc->addObserver(a, "n", [&](Ref*) { journal.push_back("first"); }));
    // The second registration for the same target and name is refused, and the first callback
    // stays in place rather than being replaced.
    EXPECT_FALSE(nc->addObserver(a, "n", [&](Ref*) { journal.push_back("second"); }));
    nc->addObserver(a, "m", [&](Ref*) { journal.push_back("m"); });
    nc->postNotification("n");
    EXPECT_EQ(journal, (std::vector<std::string>{"first"}));
    nc->removeObserver(a, "n");
    EXPECT_FALSE(nc->hasObserver(a, "n"));
    EXPECT_TRUE(nc->hasObserver(a, "m"));
    journal.clear();
    nc->postNotification("n");
    nc->postNotification("m");
    EXPECT_EQ(journal, (std::vector<std::string>{"m"}));
}

TEST_F(Notifications, RemovingAllObserversOfAnObjectLeavesTheOthers) {
    Obj* leaving = objects.make();
    Obj* staying = objects.make();
    for (const char* name : {"fb_getfriend_success", "fb_incomingRequest", "net_fetchfriendsscore_success"})
        nc->addObserver(leaving, name, [&](Ref*) { journal.push_back("leaving"); });
    nc->addObserver(staying, "fb_incomingRequest", [&](Ref*) { journal.push_back("staying"); });
    // The result is the number of registrations removed, one for each of the three names, and 0
    // when repeated. The name shared with the other object keeps that object's observer.
    EXPECT_EQ(nc->removeAllObservers(leaving), 3);
    nc->postNotification("fb_getfriend_success");
    nc->postNotification("fb_incomingRequest");
    nc->postNotification("net_fetchfriendsscore_success");
    EXPECT_EQ(journal, (std::vector<std::string>{"staying"}));
    EXPECT_EQ(nc->removeAllObservers(leaving), 0);
}

TEST_F(Notifications, ObserversThatChangeTheListWhileNotifiedAreSafe) {
    struct Case {
        const char* label;
        int action; // what the second observer does while notified
        std::vector<std::string> firstPost, secondPost;
    };
    enum { RemoveSelf, RemoveAllOfSelf, RemoveLater, RemoveEarlier, AddNew };
    // A removal takes effect within the running post: observer 3 is not called once 2 has removed
    // it. An addition waits: "new" first appears in the second post.
    const std::vector<Case> cases = {
        {"removes itself", RemoveSelf, {"1", "2", "3"}, {"1", "3"}},
        {"removes all its observers", RemoveAllOfSelf, {"1", "2", "3"}, {"1", "3"}},
        {"removes a later observer", RemoveLater, {"1", "2"}, {"1", "2"}},
        {"removes an earlier observer", RemoveEarlier, {"1", "2", "3"}, {"2", "3"}},
        {"adds an observer", AddNew, {"1", "2", "3"}, {"1", "2", "3", "new"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Callbacks from the previous case refer to that round's log and objects, so they are
        // dropped before new ones are registered.
        nc->reset();
        Obj* o1 = objects.make();
        Obj* o2 = objects.make();
        Obj* o3 = objects.make();
        Obj* o4 = objects.make();
        std::vector<std::string> log;
        nc->addObserver(o1, "n", [&](Ref*) { log.push_back("1"); });
        nc->addObserver(o2, "n", [&, c](Ref*) {
            log.push_back("2");
            switch (c.action) {
            case RemoveSelf:
                // This unregisters the callback that is executing at this moment, and the post
                // must still go on to observer 3.
                nc->removeObserver(o2, "n");
                break;
            case RemoveAllOfSelf:
                nc->removeAllObservers(o2);
                break;
            case RemoveLater:
                nc->removeObserver(o3, "n");
                break;
            case RemoveEarlier:
                nc->removeObserver(o1, "n");
                break;
            case AddNew:
                // The second post runs this again, but o4 already observes the name, so the repeat
                // is refused and "new" is logged once.
                nc->addObserver(o4, "n", [&](Ref*) { log.push_back("new"); });
                break;
            }
        });
        nc->addObserver(o3, "n", [&](Ref*) { log.push_back("3"); });
        nc->postNotification("n");
        EXPECT_EQ(log, c.firstPost);
        log.clear();
        // The second post shows the list as the first one left it (observer 2 no longer changes it
        // when it has gone; when it stays, its change is already done or repeated harmlessly).
        nc->postNotification("n");
        EXPECT_EQ(log, c.secondPost);
    }
}

TEST_F(Notifications, AnObserverDroppedByItsOwnCallbackLivesUntilItReturns) {
    bool dead = false;
    eng::RefPtr<Obj> owner;
    {
        auto* o = new Obj(&dead);
        owner = o;
        // From here owner holds the only reference the test has, unlike objects from the fixture's
        // list, which would stay alive to the end.
        o->release();
    }
    // The callback empties owner, so it needs a plain pointer to name its target.
    Obj* raw = owner.get();
    bool aliveAfterDrop = false;
    nc->addObserver(raw, "n", [&](Ref*) {
        // The registration goes first, then the test's own reference. After both, only the post in
        // progress can keep the object alive, and the flag is read while still inside the
        // callback.
        nc->removeAllObservers(raw);
        owner.reset();
        aliveAfterDrop = !dead;
    });
    nc->postNotification("n");
    EXPECT_TRUE(aliveAfterDrop);
    // The centre's hold lasts no longer than the post: once it returns, the object is destroyed
    // and no registration remains.
    EXPECT_TRUE(dead);
    EXPECT_EQ(nc->observerCount("n"), 0);
}
