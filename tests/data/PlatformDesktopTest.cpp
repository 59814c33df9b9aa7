// The desktop's platform calls: the JSON-lines record of analytics and platform calls, and
// the sandbox store whose purchases are credited on the main thread at the next frame.
#include "DBTestSupport.h"

#include "director/Director.h"
#include "director/Scheduler.h"
#include "platform/IAPHandler.h"
#include "platform/PlatFormUtil.h"
#include "platform/desktop/PlatformLog.h"
#include "platform/desktop/SandboxStore.h"

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Runs the platform calls on the test thread and checks two results: the recorded JSON lines, and
// the gems and purchase flag in the database. A purchase may be reported on another thread, but
// its credit waits until the director steps. Purchase tests therefore let the reports finish, call
// step, and only then look for gems. The fixture's clock notes the id of each thread that reads
// it, under a mutex shared with the final thread check.
class PlatformDesktopTest : public dbtest::DBFixture {
  protected:
    void SetUp() override {
        DBFixture::SetUp();
        eng::Director::getInstance()->reset();
        // The test body runs on the same thread as SetUp, so this is also the thread that later
        // calls step.
        m_mainThread = std::this_thread::get_id();
        // Every database write of a purchase records an analytics line, which reads the
        // clock: the clock therefore tells on which thread the database was touched.
        DBHandler::setClock([this] {
            // The lock is needed because a purchase handled on a wrong thread would read the clock
            // while the test thread does too.
            std::lock_guard<std::mutex> lock(m_threadsMutex);
            m_clockThreads.insert(std::this_thread::get_id());
            return m_now;
        });
        ASSERT_TRUE(db().init());
    }
    void TearDown() override {
        // Pending purchases must finish before the reset and the base teardown, or a late report
        // could arrive while the director and database are being taken down.
        SandboxStore::getInstance().waitForPendingPurchases();
        eng::Director::getInstance()->reset();
        DBFixture::TearDown();
    }
    // Rereads the whole record on each call and keeps matches in recorded order. No match gives an
    // empty vector, so check the size before indexing.
    std::vector<Json::Value> calls(const std::string& name) {
        std::vector<Json::Value> found;
        for (const Json::Value& line : PlatformLog::readAll()) {
            if (line["call"].asString() == name)
                found.push_back(line);
        }
        return found;
    }
    // Compares whole sets, so it fails if a second thread read the clock and also if no thread
    // did.
    bool onlyMainThreadTouchedTheDatabase() {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        return m_clockThreads == std::set<std::thread::id>{m_mainThread};
    }

    std::thread::id m_mainThread;
    std::mutex m_threadsMutex;
    std::set<std::thread::id> m_clockThreads;
};

TEST_F(PlatformDesktopTest, EachAnalyticsEventIsOneJsonLineWithItsParameters) {
    PlatFormUtil::flurryLogEvent("win_7", {{"level_stars", "3"}, {"gameLevelID", "7"}});
    PlatFormUtil::flurryLogEvent("odd \"name\"", {{"note", "two\nlines"}});
    PlatFormUtil::flurryLogEvent("empty", {});

    const std::string text = dbtest::readBytes(PlatformLog::path());
    // The line break inside "two\nlines" has to be escaped: written raw, it would make this count
    // 4.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_LT(text.find("\"gameLevelID\""), text.find("\"level_stars\"")); // ascending keys

    auto events = calls("flurryEvent");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["event"].asString(), "win_7");
    EXPECT_EQ(events[0]["params"]["level_stars"].asString(), "3");
    EXPECT_EQ(events[0]["params"]["gameLevelID"].asString(), "7");
    EXPECT_EQ(events[0]["time"].asInt(), m_now);
    EXPECT_EQ(events[1]["event"].asString(), "odd \"name\"");
    EXPECT_EQ(events[1]["params"]["note"].asString(), "two\nlines");
    // An event without parameters still carries an empty object, not null.
    EXPECT_TRUE(events[2]["params"].isObject());
    EXPECT_EQ(events[2]["params"].size(), 0u);
}

TEST_F(PlatformDesktopTest, RatingMailAndAdvertisementsAreRecorded) {
    PlatFormUtil::rateApp();
    PlatFormUtil::sendMail();
    PlatFormUtil::showInterstitialAd();
    EXPECT_EQ(calls("rateApp").size(), 1u);
    EXPECT_EQ(calls("sendMail").size(), 1u);
    EXPECT_EQ(calls("showInterstitialAd").size(), 1u);
}

TEST_F(PlatformDesktopTest, SandboxPurchaseIsCreditedAtTheNextFrameAndEndsAdvertisements) {
    IAPHandler::m_instance.init();
    IAPHandler::m_instance.testBuy("com.zelvo.gem.tier20");
    // Waiting ends the store's side only; the credit stays queued until the step below.
    SandboxStore::getInstance().waitForPendingPurchases();
    EXPECT_EQ(db().getGemCount(), 0); // handed over, not yet run
    EXPECT_EQ(db().isPurchase(), 0);
    eng::Director::getInstance()->step(1.0f / 60);
    EXPECT_EQ(db().getGemCount(), 260);
    EXPECT_EQ(db().isPurchase(), 1);
    EXPECT_TRUE(onlyMainThreadTouchedTheDatabase());

    auto completed = calls("purchaseCompleted");
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0]["productId"].asString(), "com.zelvo.gem.tier20");
    EXPECT_FALSE(completed[0]["orderId"].asString().empty());
    ASSERT_EQ(calls("buy").size(), 1u);
    ASSERT_EQ(calls("flurryEvent").size(), 1u);
    EXPECT_EQ(calls("flurryEvent")[0]["params"]["buy_gem_num"].asString(), "260");

    // With the purchase flag now 1, this call must leave no line in the record.
    PlatFormUtil::showInterstitialAd();
    EXPECT_TRUE(calls("showInterstitialAd").empty());
    // Reopening shows that the 260 gems were stored and not just held in memory.
    ASSERT_TRUE(reopen());
    EXPECT_EQ(db().getGemCount(), 260);
}

TEST_F(PlatformDesktopTest, SandboxRefusesAnUnknownProduct) {
    IAPHandler::m_instance.testBuy("com.zelvo.gem.tier3");
    SandboxStore::getInstance().waitForPendingPurchases();
    eng::Director::getInstance()->step(1.0f / 60);
    EXPECT_EQ(db().getGemCount(), 0);
    EXPECT_EQ(db().isPurchase(), 0);
    EXPECT_EQ(calls("purchaseFailed").size(), 1u);
    EXPECT_TRUE(calls("purchaseCompleted").empty());
    // A refused purchase leaves the flag at 0, so the advertisement is still recorded.
    PlatFormUtil::showInterstitialAd();
    EXPECT_EQ(calls("showInterstitialAd").size(), 1u);
}

TEST_F(PlatformDesktopTest, PurchasesReportedFromManyThreadsWhileFramesRunAreAllCreditedOnTheMainThread) {
    const int threads = 4, perThread = 25;
    std::atomic<int> done{0};
    std::vector<std::thread> reporters;
    for (int t = 0; t < threads; ++t) {
        // The index t is copied because the loop changes it while the thread runs; done is shared
        // by reference.
        reporters.emplace_back([t, &done] {
            for (int i = 0; i < perThread; ++i) {
                IAPHandler::didCompleteTransaction("order-" + std::to_string(t) + "-" + std::to_string(i),
                                                   "com.zelvo.gem.tier1");
            }
            ++done;
        });
    }
    // Stepping while the reporters still run makes hand-over and crediting overlap, which is the
    // case under test.
    while (done.load() < threads)
        eng::Director::getInstance()->step(1.0f / 60);
    for (std::thread& t : reporters)
        t.join();
    // A report can arrive after the loop's last step and before done reaches 4. Once the threads
    // are joined no more can come, so one further step credits the rest.
    eng::Director::getInstance()->step(1.0f / 60);
    // 4 threads times 25 purchases times 10 gems is 1000; a lost or doubled credit changes the
    // sum.
    EXPECT_EQ(db().getGemCount(), threads * perThread * 10);
    EXPECT_TRUE(onlyMainThreadTouchedTheDatabase());
    EXPECT_EQ(calls("flurryEvent").size(), static_cast<size_t>(threads * perThread));
}

} // namespace
