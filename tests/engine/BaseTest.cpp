/*
 * Checks object lifetime under reference counting, with the pool and with RefPtr, and the logging
 * of a failed check. A probe sets a flag in its destructor, which shows exactly when an object
 * dies.
 */
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
struct Probe : eng::Ref {
    explicit Probe(bool* dead) : m_dead(dead) {}
    ~Probe() override { *m_dead = true; }
    bool* m_dead;
};
} // namespace

TEST(Ref, AutoreleasedObjectLivesUntilThePoolDrains) {
    bool dead = false;
    auto* p = new Probe(&dead);
    p->autorelease();
    eng::RefPtr<Probe> keeper = p;
    // The pool gives up the creator's reference: the count goes from 2 to 1, and keeper alone
    // holds the object.
    eng::AutoreleasePool::current().clear();
    EXPECT_FALSE(dead);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    keeper.reset();
    EXPECT_TRUE(dead);
}

TEST(Ref, RefPtrSelfAssignmentKeepsTheObject) {
    bool dead = false;
    eng::RefPtr<Probe> a(new Probe(&dead));
    a->release(); // drop the creator's reference; a holds the only one
    // Releasing the old pointer before retaining the new one would free the object here, as its
    // count is 1.
    a = a.get();
    EXPECT_FALSE(dead);
    a = nullptr;
    EXPECT_TRUE(dead);
}

TEST(Log, FailedCheckNamesSourceFunctionAndLineAndCarriesOn) {
    testsupport::LogCapture capture;
    int after = 0;
    ENG_ASSERT(1 == 2, "numbers differ");
    after = 1;
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], "Assert failed: numbers differ");
    // rfind with position 0 tests for a prefix, so the line number may change freely.
    EXPECT_EQ(capture.lines()[1].rfind("tests/engine/BaseTest function:", 0), 0u) << capture.lines()[1];
    EXPECT_EQ(after, 1);
}
