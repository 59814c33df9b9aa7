/*
 * Drives the touch and back-key dispatchers with handlers that write what they hear to a journal,
 * then compares the journal with the expected order of calls. A touch is offered by priority at
 * its start; handlers that claim it receive its moves and its end or cancellation, until they lose
 * it. Hooks inside the handlers add, remove, cancel or claim while a delivery is running, which is
 * where most of the rules tested here lie. Both dispatchers are shared instances that outlive a
 * test, so handlers have to be unregistered before they are destroyed.
 */
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "input/KeypadDispatcher.h"
#include "input/TouchDispatcher.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using eng::Touch;
using eng::TouchDispatcher;
using eng::Vec2;

namespace {

using Journal = std::vector<std::string>;

// A handler that writes "<name>:<event>" to a shared journal and may run a hook per event.
struct Recorder : eng::TouchDelegate {
    Recorder(std::string n, Journal* j, bool claims = true) : name(std::move(n)), journal(j), claim(claims) {}
    bool onTouchBegan(Touch* t) override {
        journal->push_back(name + ":began");
        // Runs before claim is returned, so a hook can decide the answer for this very touch. The
        // journal entry comes first, so whatever a hook causes is written after it.
        if (onBegan)
            onBegan(t);
        return claim;
    }
    void onTouchMoved(Touch* t) override {
        journal->push_back(name + ":moved");
        if (onMoved)
            onMoved(t);
    }
    void onTouchEnded(Touch* t) override {
        journal->push_back(name + ":ended");
        if (onEnded)
            onEnded(t);
    }
    void onTouchCancelled(Touch* t) override {
        journal->push_back(name + ":cancelled");
        if (onCancelled)
            onCancelled(t);
    }
    std::string name;
    Journal* journal;
    bool claim;
    std::function<void(Touch*)> onBegan, onMoved, onEnded, onCancelled;
};

class TouchDispatch : public ::testing::Test {
  protected:
    // Clears what an earlier test may have left in the shared dispatcher.
    void SetUp() override { d->reset(); }
    // Runs before the fixture's members are destroyed, so the dispatcher drops its pointers while
    // the recorders still exist.
    void TearDown() override { d->reset(); }
    Recorder& make(const std::string& name, bool claims = true) {
        // Each recorder has its own allocation, so the returned reference and the registered
        // pointer stay valid when the vector grows.
        recorders.push_back(std::make_unique<Recorder>(name, &journal, claims));
        return *recorders.back();
    }
    TouchDispatcher* d = TouchDispatcher::getInstance();
    Journal journal;
    std::vector<std::unique_ptr<Recorder>> recorders;
};

} // namespace

TEST_F(TouchDispatch, OffersABeganTouchByPriorityThenLatestRegistrationFirst) {
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, int>> registrations; // in registration order
        Journal expected;
    };
    const std::vector<Case> cases = {
        {"lower numbers first", {{"a", 0}, {"b", -128}, {"c", 1}}, {"b:began", "a:began", "c:began"}},
        {"equal priorities: last registered first",
         {{"map", 0}, {"scroll", 0}},
         {"scroll:began", "map:began"}},
        {"three equals", {{"x", 5}, {"y", 5}, {"z", 5}}, {"z:began", "y:began", "x:began"}},
        {"mixed",
         {{"p", 0}, {"q", -129}, {"r", 0}, {"s", -129}},
         {"s:began", "q:began", "r:began", "p:began"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The reset has to come before recorders.clear(), which destroys the handlers the
        // dispatcher still points to.
        d->reset();
        journal.clear();
        recorders.clear();
        // Every handler refuses, so the offer passes through the whole list and the journal shows
        // the full order. In the mixed case the two at -129 come first, s before q because it was
        // registered later, then r before p at 0.
        for (const auto& [name, prio] : c.registrations)
            d->addTargetedDelegate(&make(name, false), prio, false);
        d->touchBegan(1, {10, 10});
        EXPECT_EQ(journal, c.expected);
        d->touchEnded(1, {10, 10});
    }
}

TEST_F(TouchDispatch, ASwallowingClaimStopsTheOfferButARefusalDoesNot) {
    struct Case {
        const char* label;
        bool firstClaims, firstSwallows;
        Journal expected;
    };
    const std::vector<Case> cases = {
        {"claims and swallows", true, true, {"first:began", "first:ended"}},
        {"claims without swallowing",
         true,
         false,
         {"first:began", "second:began", "first:ended", "second:ended"}},
        {"refuses while swallowing", false, true, {"first:began", "second:began", "second:ended"}},
        {"refuses", false, false, {"first:began", "second:began", "second:ended"}},
    };
    // Swallowing counts only together with a claim: the handler that refuses while swallowing
    // still lets second see the touch, and gets no end itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        d->reset();
        journal.clear();
        recorders.clear();
        // Registered first but with the higher number, so only its priority places it behind
        // first.
        d->addTargetedDelegate(&make("second"), 10, false);
        d->addTargetedDelegate(&make("first", c.firstClaims), 0, c.firstSwallows);
        d->touchBegan(3, {1, 2});
        d->touchEnded(3, {1, 2});
        EXPECT_EQ(journal, c.expected);
    }
}

TEST_F(TouchDispatch, OnlyClaimingHandlersFollowTheirTouchAndLoseItAtTheEnd) {
    Recorder& claimer = make("claimer");
    Recorder& bystander = make("bystander", false);
    d->addTargetedDelegate(&claimer, 0, false);
    d->addTargetedDelegate(&bystander, 1, false);
    Vec2 seenPrevious, seenLocation, seenStart;
    // Keeps the values of the latest move. After the second one, previous is the point of the
    // first move, (110, 190), while start stays at (100, 200).
    claimer.onMoved = [&](Touch* t) {
        seenPrevious = t->getPreviousLocation();
        seenLocation = t->getLocation();
        seenStart = t->getStartLocation();
    };
    d->touchBegan(7, {100, 200});
    // Claims are kept per handler: the same touch is in the claimer's list and missing from the
    // bystander's, which was offered it but refused.
    ASSERT_EQ(d->findHandler(&claimer)->getClaimedTouches().size(), 1u);
    EXPECT_EQ(d->findHandler(&claimer)->getClaimedTouches()[0]->getID(), 7);
    EXPECT_TRUE(d->findHandler(&bystander)->getClaimedTouches().empty());
    d->touchMoved(7, {110, 190});
    d->touchMoved(7, {130, 170});
    EXPECT_EQ(seenPrevious, Vec2(110, 190));
    EXPECT_EQ(seenLocation, Vec2(130, 170));
    EXPECT_EQ(seenStart, Vec2(100, 200));
    d->touchEnded(7, {130, 170});
    EXPECT_EQ(journal, (Journal{"claimer:began", "bystander:began", "claimer:moved", "claimer:moved",
                                "claimer:ended"}));
    EXPECT_TRUE(d->findHandler(&claimer)->getClaimedTouches().empty());
    EXPECT_EQ(d->getActiveTouchCount(), 0u);
    // Moves and ends of a finger that is not down reach nobody.
    journal.clear();
    d->touchMoved(7, {1, 1});
    d->touchEnded(7, {1, 1});
    EXPECT_TRUE(journal.empty());
}

TEST_F(TouchDispatch, TwoFingersAreTrackedSeparately) {
    Recorder& left = make("left");
    Recorder& right = make("right");
    left.claim = true;
    right.claim = true;
    // left claims only touches on the left half, right those on the right half.
    left.onBegan = [&](Touch* t) { left.claim = t->getLocation().x < 100; };
    // Registered later at equal priority, right is asked first. It refuses x = 10, so finger 1
    // goes on to left; it claims and swallows x = 150, so left is never asked about finger 2.
    right.onBegan = [&](Touch* t) { right.claim = t->getLocation().x >= 100; };
    d->addTargetedDelegate(&left, 0, true);
    d->addTargetedDelegate(&right, 0, true);
    d->touchBegan(1, {10, 0});
    d->touchBegan(2, {150, 0});
    journal.clear();
    d->touchMoved(2, {160, 0});
    d->touchMoved(1, {20, 0});
    d->touchEnded(1, {20, 0});
    d->touchEnded(2, {160, 0});
    // Moves and ends arrive in mixed order, yet each reaches only the handler that claimed that
    // finger.
    EXPECT_EQ(journal, (Journal{"right:moved", "left:moved", "left:ended", "right:ended"}));
}

TEST_F(TouchDispatch, CancellingATouchTellsEveryHolderAndTheyLoseIt) {
    Recorder& a = make("a");
    Recorder& b = make("b");
    Recorder& c = make("c", false);
    d->addTargetedDelegate(&a, 0, false);
    d->addTargetedDelegate(&b, 1, false);
    d->addTargetedDelegate(&c, 2, false);
    d->touchBegan(1, {0, 0});
    journal.clear();
    // c refused the touch at its start, so it hears nothing of the cancellation.
    d->cancelTouch(d->getTouch(1));
    EXPECT_EQ(journal, (Journal{"a:cancelled", "b:cancelled"}));
    EXPECT_TRUE(d->findHandler(&a)->getClaimedTouches().empty());
    EXPECT_TRUE(d->findHandler(&b)->getClaimedTouches().empty());
    // The finger is still down but nobody holds it any more.
    journal.clear();
    // Cancelling takes the touch from its holders but leaves it known to the dispatcher until the
    // finger is lifted.
    ASSERT_NE(d->getTouch(1), nullptr);
    d->touchMoved(1, {5, 5});
    d->touchEnded(1, {5, 5});
    EXPECT_TRUE(journal.empty());
}

TEST_F(TouchDispatch, CancelTouchesCancelsEachTouchOfTheSet) {
    Recorder& a = make("a");
    d->addTargetedDelegate(&a, 0, false);
    d->touchBegan(1, {0, 0});
    d->touchBegan(2, {0, 0});
    d->touchBegan(3, {0, 0});
    journal.clear();
    d->cancelTouches({d->getTouch(1), d->getTouch(3)});
    EXPECT_EQ(journal, (Journal{"a:cancelled", "a:cancelled"}));
    // The journal does not show which finger each entry was for, so the remaining claim is
    // checked: only touch 2, left out of the set, is still held.
    ASSERT_EQ(d->findHandler(&a)->getClaimedTouches().size(), 1u);
    EXPECT_EQ(d->findHandler(&a)->getClaimedTouches()[0]->getID(), 2);
}

// The world map's scroll view: same priority as the map layer and registered after it, so
// it sees every move first; on every move beyond 10 points it cancels the touch for every
// holder and claims it back, and the map layer neither sees that move nor the end.
TEST_F(TouchDispatch, AHandlerCanTakeATouchOverFromTheOthersDuringAMove) {
    Recorder& map = make("map");
    Recorder& scroll = make("scroll");
    d->addTargetedDelegate(&map, 0, true);
    d->addTargetedDelegate(&scroll, 0, false);
    bool stealing = false;
    scroll.onMoved = [&](Touch* t) {
        // The distance is taken from the start of the touch, not from the last move. Once the
        // finger is more than 10 points away, every further move there passes this test and
        // cancels again.
        if (t->getLocation().distance(t->getStartLocation()) <= 10)
            return;
        // Lets onCancelled tell the cancellation caused here from one that comes from outside,
        // because the handler is itself a holder and is told as well.
        stealing = true;
        d->cancelTouches({t});
        stealing = false;
        // The cancellation removed this handler's own claim too. Without claiming again it would
        // get neither the later moves nor the end.
        d->findHandler(&scroll)->claimTouch(t);
    };
    scroll.onCancelled = [&](Touch*) {
        journal.push_back(stealing ? "scroll:ignored-own-cancel" : "scroll:real-cancel");
    };
    d->touchBegan(1, {50, 50});
    d->touchMoved(1, {50, 60}); // 10 points: nothing stolen yet
    d->touchMoved(1, {50, 61}); // 11 points
    d->touchMoved(1, {50, 80});
    d->touchEnded(1, {50, 80});
    // The move to (50, 60) still reaches both handlers. The move to (50, 61) is cancelled before
    // map's turn, so map gets a cancellation in place of that move, and from (50, 80) on scroll is
    // the only holder.
    EXPECT_EQ(journal,
              (Journal{"scroll:began", "map:began", "scroll:moved", "map:moved", "scroll:moved",
                       "scroll:cancelled", "scroll:ignored-own-cancel", "map:cancelled", "scroll:moved",
                       "scroll:cancelled", "scroll:ignored-own-cancel", "scroll:ended"}));
    // claimTouch refuses a touch the handler already holds.
    d->touchBegan(2, {0, 0});
    EXPECT_FALSE(d->findHandler(&scroll)->claimTouch(d->getTouch(2)));
}

TEST_F(TouchDispatch, APlatformCancellationReachesEveryHolderOnce) {
    Recorder& a = make("a");
    Recorder& b = make("b");
    d->addTargetedDelegate(&a, 0, false);
    d->addTargetedDelegate(&b, 0, false);
    d->touchBegan(4, {0, 0});
    d->touchCancelled(4, {3, 3});
    // The cancellation already ended the touch, so this late end finds nothing to deliver.
    d->touchEnded(4, {3, 3});
    EXPECT_EQ(journal, (Journal{"b:began", "a:began", "b:cancelled", "a:cancelled"}));
    EXPECT_EQ(d->getActiveTouchCount(), 0u);
}

TEST_F(TouchDispatch, ANewTouchWithTheIdOfOneStillDownCancelsTheOldOne) {
    Recorder& a = make("a");
    d->addTargetedDelegate(&a, 0, false);
    d->touchBegan(1, {0, 0});
    // The old touch is cancelled before the new one is offered, so the handler never holds two
    // touches with the same id.
    d->touchBegan(1, {9, 9});
    EXPECT_EQ(journal, (Journal{"a:began", "a:cancelled", "a:began"}));
    ASSERT_EQ(d->findHandler(&a)->getClaimedTouches().size(), 1u);
    // Shows that the claim left is the new touch, since the old one started at (0, 0).
    EXPECT_EQ(d->findHandler(&a)->getClaimedTouches()[0]->getStartLocation(), Vec2(9, 9));
}

TEST_F(TouchDispatch, RemovalDuringADeliveryStopsFurtherCallsAtOnce) {
    Recorder& first = make("first");
    Recorder& second = make("second");
    Recorder& third = make("third");
    d->addTargetedDelegate(&first, 0, false);
    d->addTargetedDelegate(&second, 1, false);
    d->addTargetedDelegate(&third, 2, false);
    // At the end, first removes second (not yet told) and itself.
    first.onEnded = [&](Touch*) {
        d->removeDelegate(&second);
        d->removeDelegate(&first);
    };
    d->touchBegan(1, {0, 0});
    d->touchEnded(1, {0, 0});
    // second never hears the end because it was removed before its turn, while third behind it is
    // still told: removals must not upset the running delivery.
    EXPECT_EQ(journal, (Journal{"first:began", "second:began", "third:began", "first:ended", "third:ended"}));
    EXPECT_EQ(d->getDelegatesInOrder(), (std::vector<eng::TouchDelegate*>{&third}));
    // A handler removed during began keeps no claim, even though it answered true.
    journal.clear();
    // The hook runs inside began, before the answer true reaches the dispatcher, which by then no
    // longer has the handler registered.
    third.onBegan = [&](Touch*) { d->removeDelegate(&third); };
    d->addTargetedDelegate(&first, 0, false);
    d->touchBegan(2, {0, 0});
    EXPECT_FALSE(d->isRegistered(&third));
    EXPECT_EQ(journal, (Journal{"first:began", "third:began"}));
}

TEST_F(TouchDispatch, AHandlerAddedDuringADeliveryJoinsAtTheNextTouch) {
    Recorder& host = make("host");
    Recorder& late = make("late");
    // The hook runs for every touch, so the check keeps the second one from registering late
    // again, which the dispatcher refuses with a failed assertion.
    host.onBegan = [&](Touch*) {
        if (!d->isRegistered(&late))
            d->addTargetedDelegate(&late, -10, false);
    };
    d->addTargetedDelegate(&host, 0, false);
    d->touchBegan(1, {0, 0});
    d->touchEnded(1, {0, 0});
    d->touchBegan(2, {0, 0});
    // late has the lower number and goes first for touch 2, but touch 1 was already being
    // delivered when it joined, so it gets neither the start nor the end of that one.
    EXPECT_EQ(journal, (Journal{"host:began", "host:ended", "late:began", "host:began"}));
}

namespace {
// A handler that is an engine object owned only by its "scene".
struct OwnedHandler : eng::Ref, eng::TouchDelegate {
    OwnedHandler(bool* dead, bool* aliveAfterRelease) : dead(dead), aliveAfterRelease(aliveAfterRelease) {}
    ~OwnedHandler() override { *dead = true; }
    bool onTouchBegan(Touch*) override { return true; }
    // Unregisters and then drops the last owner, so only a reference held by the dispatcher keeps
    // the object alive for the rest of the call. The lines after the reset read members and depend
    // on that.
    void onTouchEnded(Touch*) override {
        TouchDispatcher::getInstance()->removeDelegate(this);
        owner->reset(); // drops the last owner while this call still runs
        *aliveAfterRelease = !*dead;
    }
    // Points to a flag in the test, which can still be read once the object is gone.
    bool* dead;
    bool* aliveAfterRelease;
    eng::RefPtr<OwnedHandler>* owner = nullptr;
};
} // namespace

TEST_F(TouchDispatch, AnEngineObjectDroppedDuringItsOwnCallLivesUntilTheCallReturns) {
    bool dead = false, aliveAfterRelease = false;
    eng::RefPtr<OwnedHandler> owner(new OwnedHandler(&dead, &aliveAfterRelease));
    // The object starts with one reference from new and the RefPtr adds its own. Giving up the
    // first leaves owner as the sole holder, so resetting it drops the last one.
    owner->release();
    OwnedHandler* raw = owner.get();
    raw->owner = &owner;
    Recorder& after = make("after");
    d->addTargetedDelegate(raw, 0, false);
    d->addTargetedDelegate(&after, 1, false);
    d->touchBegan(1, {0, 0});
    d->touchEnded(1, {0, 0});
    EXPECT_TRUE(aliveAfterRelease);
    // The dispatcher's hold must end with the call; an object still alive here would be a leak.
    EXPECT_TRUE(dead);
    EXPECT_FALSE(d->isRegistered(raw));
    // The handler behind the dropped one still gets its end, so the delivery goes on after the
    // object is destroyed.
    EXPECT_EQ(journal, (Journal{"after:began", "after:ended"}));
}

TEST_F(TouchDispatch, SetPriorityMovesAHandlerAndASecondRegistrationIsRefused) {
    Recorder& a = make("a", false);
    Recorder& b = make("b", false);
    d->addTargetedDelegate(&a, 0, false);
    d->addTargetedDelegate(&b, 5, false);
    // Takes effect at once: b moves from behind a, at 5, to in front of it, at -1.
    d->setPriority(&b, -1);
    {
        testsupport::LogCapture capture;
        // The second registration must neither add an entry nor change the old one. Had -100 been
        // accepted, a would come before b below.
        d->addTargetedDelegate(&a, -100, false);
        EXPECT_TRUE(capture.contains("Assert failed: touch delegate registered twice"));
    }
    d->touchBegan(1, {0, 0});
    EXPECT_EQ(journal, (Journal{"b:began", "a:began"}));
    EXPECT_EQ(d->findHandler(&a)->getPriority(), 0);
}

TEST_F(TouchDispatch, ResetForgetsHandlersAndTouchesAndLeaksNothing) {
    int before = eng::liveRefCount();
    Recorder& a = make("a");
    d->addTargetedDelegate(&a, 0, false);
    d->touchBegan(1, {0, 0});
    d->touchBegan(2, {0, 0});
    // The two touches that are down account for both new references; the registration adds none,
    // since a recorder is not a counted object.
    EXPECT_EQ(eng::liveRefCount(), before + 2);
    d->reset();
    EXPECT_EQ(eng::liveRefCount(), before);
    EXPECT_TRUE(d->getDelegatesInOrder().empty());
    journal.clear();
    // The finger went down before the reset, so its end now belongs to no known touch.
    d->touchEnded(1, {0, 0});
    EXPECT_TRUE(journal.empty());
}

namespace {
struct BackKey : eng::KeypadDelegate {
    BackKey(std::string n, Journal* j) : name(std::move(n)), journal(j) {}
    void keyBackClicked() override {
        journal->push_back(name);
        // Called after the name is written, so the journal shows this delegate even if its hook
        // changes the list.
        if (hook)
            hook();
    }
    std::string name;
    Journal* journal;
    std::function<void()> hook;
};
} // namespace

TEST(KeypadDispatch, EveryDelegateHearsTheBackKeyAndRemovalDuringDeliveryIsSafe) {
    auto* k = eng::KeypadDispatcher::getInstance();
    // There is no fixture here, so the test empties the shared dispatcher itself.
    k->removeAllDelegates();
    Journal journal;
    // The result tells whether any delegate was there to hear the key; with an empty list it is
    // false.
    EXPECT_FALSE(k->dispatchBackClicked());
    BackKey a("a", &journal), b("b", &journal), c("c", &journal), late("late", &journal);
    k->addDelegate(&a);
    k->addDelegate(&b);
    k->addDelegate(&c);
    k->addDelegate(&a); // no second registration
    // Changes the list in the middle of a delivery, on both sides: c is removed before its turn
    // and must not be called, and late must wait for the next key press.
    b.hook = [&] {
        k->removeDelegate(&c);
        k->addDelegate(&late);
    };
    EXPECT_TRUE(k->dispatchBackClicked());
    EXPECT_EQ(journal, (Journal{"a", "b"}));
    journal.clear();
    b.hook = nullptr;
    k->dispatchBackClicked();
    // a appears once although it was added twice, and late comes last, in order of registration.
    EXPECT_EQ(journal, (Journal{"a", "b", "late"}));
    // The delegates are local variables, so the dispatcher has to forget them before they go out
    // of scope.
    k->removeAllDelegates();
}
