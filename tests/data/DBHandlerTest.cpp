// The player database on a real encrypted file: first-run documents, the life clock,
// gems, items, scores, purchases, persistence, and refusal of unreadable files.
#include "DBTestSupport.h"

#include "ZelvoConfig.h"
#include "platform/desktop/PlatformLog.h"
#include "support/LogCapture.h"
#include "utils/GameUtil.h"

#include <json/value.h>

#include <cstring>

namespace {

using dbtest::DBFixture;
using dbtest::RawDb;

// Gives each test an open database in its first-run state. The handler is one shared instance, so
// isolation comes from the base class: a new folder before each test, and a close afterwards. Time
// moves only when a test changes m_now.
class DBHandlerTest : public DBFixture {
  protected:
    void SetUp() override {
        // Must run before init: it sets the folder where the file is created and the clock that
        // stamps the first documents.
        DBFixture::SetUp();
        ASSERT_TRUE(db().init());
    }
    // Reads a stored number directly, for members such as updatelifeSec that the tests need in raw
    // form. A missing member reads as 0.
    int userInt(const char* key) { return db().getUserDocument()[key].asInt(); }
};

TEST_F(DBHandlerTest, FirstRunCreatesBothDocumentsWithTheirDefaults) {
    EXPECT_EQ(db().getGemCount(), 0);
    LifeInfo life = db().getLifeInfo();
    EXPECT_EQ(life.lifeNum, 5);
    EXPECT_EQ(life.nextLifeSec, 0);
    EXPECT_EQ(life.maxLife, 5);
    for (int i = 0; i < DBHandler::ITEM_COUNT; ++i) {
        ItemInfo item = db().getItemInfo(i);
        EXPECT_EQ(item.count, 3) << i;
        EXPECT_EQ(item.cdTime, 0);
        EXPECT_EQ(item.cdPercent, 0.0f);
        EXPECT_EQ(db().getUserDocument()[DBHandler::itemKey(i)]["useTime"].asInt(), 0);
    }
    EXPECT_EQ(db().getUserMask(), 0);
    EXPECT_EQ(db().getMaxPlayLevel(), 1);
    EXPECT_EQ(db().getFirstPlayTime(), m_now);
    // Lives are not stored as a count: they follow from the time since updatelifeSec, one per 1800
    // seconds up to 5. Full lives on the first run therefore need a clock 5 * 1800 = 9000 seconds
    // back.
    EXPECT_EQ(userInt("updatelifeSec"), m_now - 9000);
    EXPECT_EQ(db().getRateConfig(), 0);
    EXPECT_TRUE(db().getInvitedFriends().empty());
    EXPECT_TRUE(db().getUserDocument()["invitedFriends"].isArray());

    const Json::Value& level = db().getLevelDocument();
    // getMemberNames returns the names sorted, so the expected list is in alphabetical order, not
    // in order of creation.
    EXPECT_EQ(level.getMemberNames(),
              (std::vector<std::string>{"L001_fail", "L001_score", "max", "total_start"}));
    EXPECT_EQ(db().getTotalStartNum(), 0);
    EXPECT_EQ(db().getLevelScore(1), 0);
}

TEST_F(DBHandlerTest, InitChecksBothTablesAndLogsTheResult) {
    testsupport::LogCapture log;
    ASSERT_TRUE(reopen());
    const auto& lines = log.lines();
    // Gives the position of the first equal line, or the number of lines when there is none, so
    // the comparison below fails if the USERINFO line is missing.
    auto at = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) - lines.begin();
    };
    EXPECT_LT(at("Check table: USERINFO"), at("Check table: LEVELINFO"));
    EXPECT_EQ(log.count("ret 0"), 2);
    EXPECT_FALSE(log.contains("Error"));
}

// ---- Lives ---------------------------------------------------------------------------

TEST_F(DBHandlerTest, ReduceOneLifeAtFullStartsTheTimerNow) {
    // Taking a life moves the clock forward one period, from 9000 to 7200 seconds back: four whole
    // lives and a full wait for the fifth.
    ASSERT_TRUE(db().reduceOneLife());
    LifeInfo life = db().getLifeInfo();
    EXPECT_EQ(life.lifeNum, 4);
    EXPECT_EQ(life.nextLifeSec, 1800);
    m_now += 900;
    life = db().getLifeInfo();
    EXPECT_EQ(life.lifeNum, 4);
    EXPECT_EQ(life.nextLifeSec, 900);
    m_now += 900;
    life = db().getLifeInfo();
    EXPECT_EQ(life.lifeNum, 5);
    EXPECT_EQ(life.nextLifeSec, 0);
}

TEST_F(DBHandlerTest, LongAfterFullTheTimerStillStartsAtTheReduce) {
    m_now += 100000; // lives long since full: the clock lies far behind
    // 109000 seconds have passed since the clock value. Adding one period to that would still
    // leave lives full, so the clock must first be brought up to 9000 seconds back and only then
    // moved by 1800.
    ASSERT_TRUE(db().reduceOneLife());
    EXPECT_EQ(userInt("updatelifeSec"), m_now - 4 * 1800);
    EXPECT_EQ(db().getLifeInfo().nextLifeSec, 1800);
}

TEST_F(DBHandlerTest, ReduceOneLifeWithNoLivesIsRefusedAndChangesNothing) {
    // Five reduces within the same second move the clock from m_now - 9000 up to m_now, which
    // leaves no whole period and so no life.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(db().reduceOneLife()) << i;
    ASSERT_EQ(db().getLifeInfo().lifeNum, 0);
    // A copy, so that a change made by the refused call shows up in the comparison. The reopen
    // below checks the saved document as well.
    const Json::Value before = db().getUserDocument();
    EXPECT_FALSE(db().reduceOneLife());
    EXPECT_EQ(db().getUserDocument(), before);
    ASSERT_TRUE(reopen());
    EXPECT_EQ(db().getUserDocument(), before);
    // The next life comes after one period, not earlier.
    m_now += 1799;
    // Only whole periods count: 1799 seconds give no life, 1800 give one.
    EXPECT_FALSE(db().reduceOneLife());
    m_now += 1;
    EXPECT_TRUE(db().reduceOneLife());
}

TEST_F(DBHandlerTest, AddOneLifeNeverPassesTheCap) {
    const int clockAtFull = userInt("updatelifeSec");
    // Adding at the cap still reports success; it just leaves the clock where it is.
    ASSERT_TRUE(db().addOneLife());
    EXPECT_EQ(db().getLifeInfo().lifeNum, 5);
    EXPECT_EQ(userInt("updatelifeSec"), clockAtFull);
    m_now += 1800; // still full: no sixth life banked for later
    // 10800 seconds have now passed, six periods. The surplus one must be dropped before the life
    // is taken, or five lives would remain.
    ASSERT_TRUE(db().reduceOneLife());
    EXPECT_EQ(db().getLifeInfo().lifeNum, 4);
}

TEST_F(DBHandlerTest, AddOneLifeKeepsTheRunningTimer) {
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(db().reduceOneLife());
    // After three reduces the clock is 3600 seconds back. With 600 more that makes 4200: two
    // lives, and 1200 seconds to the third.
    m_now += 600;
    ASSERT_EQ(db().getLifeInfo().lifeNum, 2);
    ASSERT_EQ(db().getLifeInfo().nextLifeSec, 1200);
    // Moves the clock back by exactly one period, to 6000 seconds: three lives with the same 600
    // seconds already waited. Restarting the clock from now would lose those.
    ASSERT_TRUE(db().addOneLife());
    LifeInfo life = db().getLifeInfo();
    EXPECT_EQ(life.lifeNum, 3);
    EXPECT_EQ(life.nextLifeSec, 1200);
}

TEST_F(DBHandlerTest, RefillAllHeartFillsToTheCap) {
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(db().reduceOneLife());
    ASSERT_TRUE(db().refillAllHeart());
    LifeInfo life = db().getLifeInfo();
    EXPECT_EQ(life.lifeNum, 5);
    EXPECT_EQ(life.nextLifeSec, 0);
    EXPECT_EQ(userInt("updatelifeSec"), m_now - 9000);
}

TEST_F(DBHandlerTest, ClockSetBackTwoHoursEmptiesLivesAndRestartsFromNow) {
    ASSERT_TRUE(db().reduceOneLife());
    // After one reduce the life clock stands 7200 seconds before the start time, so this step
    // lands exactly on it: nothing has elapsed, which means no lives and a full wait of 1800.
    m_now -= 7200;
    LifeInfo life = db().getLifeInfo();
    EXPECT_EQ(life.lifeNum, 0);
    EXPECT_EQ(life.nextLifeSec, 1800);
    EXPECT_EQ(life.maxLife, 5);
    EXPECT_EQ(userInt("updatelifeSec"), m_now);
    ASSERT_TRUE(reopen());
    EXPECT_EQ(userInt("updatelifeSec"), m_now);
    m_now += 1800;
    EXPECT_EQ(db().getLifeInfo().lifeNum, 1);
}

TEST_F(DBHandlerTest, ClockSetBackLessThanAPeriodGivesNoLifeAndALongerWait) {
    // The life clock was 9000 seconds back and is now 11000 seconds ahead, more than one period.
    // The getLifeInfo call below then moves it to the present, so that call is more than a read.
    m_now -= 20000;
    ASSERT_EQ(db().getLifeInfo().lifeNum, 0); // the life clock now stands at m_now
    m_now -= 600;
    LifeInfo life = db().getLifeInfo();
    EXPECT_EQ(life.lifeNum, 0);
    // The clock is 600 seconds ahead, so the wait is those 600 plus a full period of 1800.
    EXPECT_EQ(life.nextLifeSec, 2400);
    EXPECT_EQ(userInt("updatelifeSec"), m_now + 600); // not moved: less than one period back
}

// ---- Gems, flags, purchases ---------------------------------------------------------------

TEST_F(DBHandlerTest, AddGemRefusesToGoNegative) {
    ASSERT_TRUE(db().addGem(10));
    // A negative amount spends gems. One larger than the balance is refused whole, not cut down to
    // what is there; spending down to exactly 0 is allowed.
    EXPECT_FALSE(db().addGem(-15));
    EXPECT_EQ(db().getGemCount(), 10);
    ASSERT_TRUE(reopen());
    EXPECT_EQ(db().getGemCount(), 10);
    EXPECT_TRUE(db().addGem(-10));
    EXPECT_EQ(db().getGemCount(), 0);
}

TEST_F(DBHandlerTest, FlagsAreBitsOfTheMask) {
    ASSERT_TRUE(db().setConnectFaceBookFlag());
    EXPECT_EQ(db().isConnectedFaceBook(), 1);
    EXPECT_EQ(db().isRateApp(), 0);
    ASSERT_TRUE(db().setRateFlag());
    EXPECT_EQ(db().isRateApp(), 1);
    EXPECT_EQ(db().isPurchase(), 0);
    // Two flags are set, giving 4 + 1, and the purchase bit stays clear. The rate config set next
    // is a separate value and does not touch the mask.
    EXPECT_EQ(db().getUserMask(), 5);
    ASSERT_TRUE(db().setRateConfig(1));
    ASSERT_TRUE(reopen());
    EXPECT_EQ(db().getUserMask(), 5);
    EXPECT_EQ(db().getRateConfig(), 1);
}

TEST_F(DBHandlerTest, UpdateForChargeCreditsEachGemPack) {
    const struct {
        const char* productId;
        int gems;
    } packs[] = {{"com.zelvo.gem.tier1", 10},   {"com.zelvo.gem.tier5", 55},
                 {"com.zelvo.gem.tier10", 120}, {"com.zelvo.gem.tier20", 260},
                 {"com.zelvo.gem.tier50", 680}, {"com.zelvo.gem.tier100", 1500}};
    int total = 0;
    for (const auto& pack : packs) {
        // The packs are credited on top of each other, so the balance runs 10, 65, 185, 445, 1125,
        // 2625. The order id is the same each time; the amount follows from the product id.
        ASSERT_TRUE(db().updateForCharge("order-1", pack.productId)) << pack.productId;
        total += pack.gems;
        EXPECT_EQ(db().getGemCount(), total) << pack.productId;
    }
    EXPECT_EQ(db().isPurchase(), 1);
}

TEST_F(DBHandlerTest, UpdateForChargeOfTier20SetsThePurchaseFlagAndReportsTheEvent) {
    ASSERT_TRUE(db().addGem(5));
    EXPECT_EQ(db().isPurchaseFromAnyThread(), 0);
    ASSERT_TRUE(db().updateForCharge("GPA.1234", "com.zelvo.gem.tier20"));
    EXPECT_EQ(db().getGemCount(), 265);
    EXPECT_EQ(db().isPurchase(), 1);
    EXPECT_EQ(db().isPurchaseFromAnyThread(), 1);
    db().close();
    // The any-thread answer goes back to 0 on close although the flag is saved in the file; init
    // has to set it again from the loaded document.
    EXPECT_EQ(db().isPurchaseFromAnyThread(), 0);
    ASSERT_TRUE(db().init());
    EXPECT_EQ(db().getGemCount(), 265);
    EXPECT_EQ(db().isPurchase(), 1);
    EXPECT_EQ(db().isPurchaseFromAnyThread(), 1);

    auto lines = PlatformLog::readAll();
    // One line only: the addGem(5) above changed the balance too, but only the charge is reported.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"].asString(), "buyGem");
    const Json::Value& params = lines[0]["params"];
    EXPECT_EQ(params.getMemberNames(),
              (std::vector<std::string>{"buy_gem_num", "gameLevelID", "max_passed_levelID", "total_start"}));
    // The parameters are logged as strings, so they are compared as text, numbers included.
    EXPECT_EQ(params["buy_gem_num"].asString(), "260");
    EXPECT_EQ(params["gameLevelID"].asString(), "-1");
    EXPECT_EQ(params["max_passed_levelID"].asString(), "1");
}

TEST_F(DBHandlerTest, UpdateForChargeOfAnUnknownProductChangesNothing) {
    const Json::Value before = db().getUserDocument();
    // Product ids must match exactly: a shortened number, other letter case or a trailing space
    // makes an id unknown. The call still returns true, so its result does not tell whether gems
    // were credited.
    for (const char* id : {"com.zelvo.gem.tier2", "COM.ZELVO.GEM.TIER1", "", "com.zelvo.gem.tier1 "}) {
        EXPECT_TRUE(db().updateForCharge("order", id)) << id;
    }
    EXPECT_EQ(db().getUserDocument(), before);
    EXPECT_EQ(db().isPurchase(), 0);
    EXPECT_TRUE(PlatformLog::readAll().empty());
}

// ---- Items -------------------------------------------------------------------------------

TEST_F(DBHandlerTest, UseItemTakesOnePieceAndStampsTheLastOne) {
    const struct {
        int before;
        int after;
        // The stamp is set when the count reaches 0, and again by a use at 0, which succeeds
        // without going negative.
        bool stamped;
    } cases[] = {{3, 2, false}, {2, 1, false}, {1, 0, true}, {0, 0, true}};
    for (const auto& c : cases) {
        // The file may be removed only after closing; init then starts again with three of each
        // item.
        db().close();
        std::filesystem::remove(dbPath());
        ASSERT_TRUE(db().init());
        const int index = 2;
        // Brings the stock down through useItem itself. In the last case this already stamps the
        // item once.
        while (db().getItemInfo(index).count > c.before)
            ASSERT_TRUE(db().useItem(index));
        ASSERT_EQ(db().getItemInfo(index).count, c.before);
        // Moves time on, so that a stamp left by the loop above differs from the one expected of
        // the next use.
        m_now += 10;
        ASSERT_TRUE(db().useItem(index));
        EXPECT_EQ(db().getItemInfo(index).count, c.after) << c.before;
        // Keys count from 1 and indexes from 0, so index 2 is stored as item3.
        const int useTime = db().getUserDocument()["item3"]["useTime"].asInt();
        EXPECT_EQ(useTime, c.stamped ? m_now : 0) << c.before;
        EXPECT_EQ(db().getItemInfo(0).count, 3); // other items untouched
    }
}

TEST_F(DBHandlerTest, AddItemCountAddsAndRejectsNonPositiveCounts) {
    // Three uses empty the stock and set the stamp, so the test can show that adding pieces clears
    // it again.
    ASSERT_TRUE(db().useItem(1));
    ASSERT_TRUE(db().useItem(1));
    ASSERT_TRUE(db().useItem(1));
    ASSERT_NE(db().getUserDocument()["item2"]["useTime"].asInt(), 0);
    ASSERT_TRUE(db().addItemCount(1, 3));
    EXPECT_EQ(db().getItemInfo(1).count, 3);
    EXPECT_EQ(db().getUserDocument()["item2"]["useTime"].asInt(), 0);
    // Unlike addGem, this takes no negative amounts, so items cannot be removed this way.
    EXPECT_FALSE(db().addItemCount(1, 0));
    EXPECT_FALSE(db().addItemCount(1, -2));
    EXPECT_EQ(db().getItemInfo(1).count, 3);
}

TEST_F(DBHandlerTest, ItemIndexOutOfRangeIsACheckedErrorNotARead) {
    testsupport::LogCapture log;
    const Json::Value before = db().getUserDocument();
    // Valid indexes run from 0 to 3; -1 and 4 are the nearest values outside on each side.
    for (int index : {-1, 4, 100}) {
        EXPECT_EQ(db().getItemInfo(index).count, 0);
        EXPECT_FALSE(db().useItem(index));
        EXPECT_FALSE(db().addItemCount(index, 3));
    }
    EXPECT_EQ(db().getUserDocument(), before);
    EXPECT_TRUE(log.contains("Assert failed: item index out of range"));
}

// ---- Levels ------------------------------------------------------------------------------

TEST_F(DBHandlerTest, UpdateScoreKeepsTheHigherBestAndMax) {
    const struct {
        int stored; // -1: none stored
        int score;
        int expected;
    } cases[] = {{1000, 900, 1000}, {900, 900, 900}, {800, 900, 900}, {-1, 900, 900}, {-1, 0, 0}};
    for (const auto& c : cases) {
        const int level = 5;
        db().close();
        std::filesystem::remove(dbPath());
        ASSERT_TRUE(db().init());
        // A higher level is stored first, so that the later scores for level 5 can show that max
        // stays at 7.
        ASSERT_TRUE(db().updateScore(7, 100));
        // With -1 the level keeps no entry, which lets the last two cases test a first score, a
        // score of 0 among them.
        if (c.stored >= 0) {
            ASSERT_TRUE(db().updateScore(level, c.stored));
        }
        EXPECT_TRUE(db().updateScore(level, c.score));
        EXPECT_EQ(db().getLevelScore(level), c.expected) << c.stored << " " << c.score;
        EXPECT_EQ(db().getLevelDocument()["max"].asInt(), 7);
        // The playable level is one above the highest level with a score: max 7 gives 8.
        EXPECT_EQ(db().getMaxPlayLevel(), 8);
        // getLevelScore answers 0 both for a missing entry and for a stored 0, so the member
        // itself is checked.
        EXPECT_TRUE(db().getLevelDocument().isMember("L005_score"));
        ASSERT_TRUE(reopen());
        EXPECT_EQ(db().getLevelScore(level), c.expected);
        EXPECT_EQ(db().getLevelScore(7), 100);
    }
}

TEST_F(DBHandlerTest, UpdateScoreRaisesMaxToANewLevel) {
    // Levels may be skipped: max jumps straight to 120, and level 119, without an entry, reads as
    // 0. Numbers are padded to three digits in the keys, as L005 above shows.
    ASSERT_TRUE(db().updateScore(120, 4321));
    EXPECT_EQ(db().getMaxPlayLevel(), 121);
    EXPECT_EQ(db().getLevelDocument()["L120_score"].asInt(), 4321);
    EXPECT_EQ(db().getLevelScore(119), 0);
}

TEST_F(DBHandlerTest, FailAndStartCountersCountFromNothing) {
    EXPECT_EQ(db().getLevelFailNum(7), 0);
    // Level 7 has no fail entry yet, while L001_fail exists from the first run. Counting must work
    // from both.
    ASSERT_TRUE(db().addLevelFailNum(7));
    ASSERT_TRUE(db().addLevelFailNum(7));
    ASSERT_TRUE(db().addLevelFailNum(1));
    ASSERT_TRUE(db().addTotalStartNum());
    ASSERT_TRUE(reopen());
    EXPECT_EQ(db().getLevelFailNum(7), 2);
    EXPECT_EQ(db().getLevelDocument()["L007_fail"].asInt(), 2);
    EXPECT_EQ(db().getLevelFailNum(1), 1);
    EXPECT_EQ(db().getTotalStartNum(), 1);
}

// ---- Friends -----------------------------------------------------------------------------

TEST_F(DBHandlerTest, InvitedFriendsAreStoredOnceInOrder) {
    for (const char* id : {"1002", "1001", "1002", "1003", "1001"})
        ASSERT_TRUE(db().addInvitedFriend(id));
    ASSERT_TRUE(reopen());
    EXPECT_EQ(db().getInvitedFriends(), (std::vector<std::string>{"1002", "1001", "1003"}));
}

// ---- The file ----------------------------------------------------------------------------

TEST_F(DBHandlerTest, DocumentsSurviveClosingAndReopening) {
    ASSERT_TRUE(db().addGem(42));
    ASSERT_TRUE(db().reduceOneLife());
    ASSERT_TRUE(db().useItem(3));
    ASSERT_TRUE(db().updateScore(3, 777));
    ASSERT_TRUE(db().addInvitedFriend("555"));
    // Both are copies, since reopening loads the handler's documents anew and the comparison needs
    // the earlier state.
    const Json::Value user = db().getUserDocument();
    const Json::Value level = db().getLevelDocument();
    ASSERT_TRUE(reopen());
    EXPECT_EQ(db().getUserDocument(), user);
    EXPECT_EQ(db().getLevelDocument(), level);
    m_now += 3600; // a later run does not recreate anything
    ASSERT_TRUE(reopen());
    EXPECT_EQ(db().getFirstPlayTime(), user["firstPlayTime"].asInt());
}

TEST_F(DBHandlerTest, TheFileHoldsOneStyledDocumentPerTable) {
    ASSERT_TRUE(db().addGem(7));
    // Closing first ends the handler's use of the file before the raw connection reads it.
    db().close();
    RawDb raw(dbPath(), ZELVO_DB_KEY);
    // sqlite_master has one row for each table, index, view or trigger, so 2 means the two tables
    // and nothing else.
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM sqlite_master"), "2");
    // Joins the keys of all rows, so "0" proves there is exactly one row; a second would show up
    // after a comma.
    EXPECT_EQ(raw.scalar("SELECT group_concat(KEY) FROM USERINFO"), "0");
    EXPECT_EQ(raw.scalar("SELECT group_concat(KEY) FROM LEVELINFO"), "0");
    const std::string info = raw.scalar("SELECT INFO FROM USERINFO");
    // Documents are stored in indented form, one member per line with three spaces in front.
    EXPECT_NE(info.find("\n   \"gem\" : 7,\n"), std::string::npos) << info;
}

TEST_F(DBHandlerTest, TheFileCannotBeReadWithoutTheKey) {
    db().close();
    const std::string bytes = dbtest::readBytes(dbPath());
    ASSERT_GE(bytes.size(), 16u);
    // An unencrypted SQLite file starts with these 16 bytes, the closing zero included.
    EXPECT_NE(bytes.compare(0, 16, std::string("SQLite format 3\0", 16)), 0);
    EXPECT_EQ(bytes.find("updatelifeSec"), std::string::npos);
    int rc = 0;
    RawDb noKey(dbPath(), "");
    // Setting a key does not test it. A missing or wrong key shows only at the first read, so a
    // query is run to get the error.
    noKey.scalar("SELECT count(*) FROM sqlite_master", &rc);
    EXPECT_EQ(rc, SQLITE_NOTADB);
    RawDb wrongKey(dbPath(), "tide_vault_k28");
    wrongKey.scalar("SELECT count(*) FROM sqlite_master", &rc);
    EXPECT_EQ(rc, SQLITE_NOTADB);
    // The same file opens with the right key, so the errors above come from the keys and not from
    // damage.
    RawDb rightKey(dbPath(), ZELVO_DB_KEY);
    EXPECT_EQ(rightKey.scalar("SELECT count(*) FROM USERINFO", &rc), "1");
}

// ---- Unreadable files ---------------------------------------------------------------------

class DBUnreadableTest : public DBFixture {};

// Builds a file that must not be loaded; the message names what init logs.
struct BadFile {
    const char* name;
    // Runs while the handler is closed. It returns nothing because the ASSERT macros need a void
    // function, and a failed one there ends only the builder, not the test.
    std::function<void(const std::string& path)> make;
    const char* message;
};

// The handler picks the file from the writable folder, so path must be dbPath(); it is used here
// only to check the result. More friends make a longer document.
void writeValidFile(const std::string& path, int friends) {
    ASSERT_TRUE(DBHandler::m_instance.init());
    for (int i = 0; i < friends; ++i)
        DBHandler::m_instance.addInvitedFriend("friend-" + std::to_string(i));
    DBHandler::m_instance.close();
    ASSERT_FALSE(dbtest::readBytes(path).empty());
}

void storeUserInfo(const std::string& path, const std::string& info) {
    writeValidFile(path, 0);
    // Goes around the handler, which would write only documents of its own. The text is put
    // straight into the SQL, so it must not contain a single quote. The connection closes on
    // return, before the test calls init.
    RawDb raw(path, ZELVO_DB_KEY);
    ASSERT_EQ(raw.exec("UPDATE USERINFO SET INFO = '" + info + "' WHERE KEY = 0"), SQLITE_OK);
}

TEST_F(DBUnreadableTest, InitRefusesTheFileAndNeverWritesOverIt) {
    const BadFile cases[] = {
        {"another key",
         [](const std::string& path) {
             // A sound database in all but its key. Its 999 gems would show in the balance if init
             // took it anyway.
             RawDb raw(path, "some_other_key");
             ASSERT_EQ(raw.exec("CREATE TABLE USERINFO(KEY integer primary key, INFO text)"), SQLITE_OK);
             ASSERT_EQ(raw.exec("INSERT INTO USERINFO VALUES (0, '{\"gem\" : 999}')"), SQLITE_OK);
         },
         "Error initializing DB"},
        {"plain database",
         [](const std::string& path) {
             RawDb raw(path, "");
             ASSERT_EQ(raw.exec("CREATE TABLE USERINFO(KEY integer primary key, INFO text)"), SQLITE_OK);
         },
         "Error initializing DB"},
        {"random bytes",
         [](const std::string& path) {
             std::string junk(8192, '\0');
             unsigned state = 12345;
             for (char& c : junk)
                 c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
             dbtest::writeBytes(path, junk);
         },
         "Error initializing DB"},
        {"truncated first page",
         [](const std::string& path) {
             writeValidFile(path, 0);
             // Cuts a good file off inside its first page, so the start is genuine but the page is
             // incomplete.
             dbtest::writeBytes(path, dbtest::readBytes(path).substr(0, 700));
         },
         "Error initializing DB"},
        {"damaged data pages",
         [](const std::string& path) {
             writeValidFile(path, 300); // the document spans many pages
             std::string bytes = dbtest::readBytes(path);
             ASSERT_GT(bytes.size(), 8192u);
             // The first 1024 bytes stay whole, and the expected message is that of an unreadable
             // document, not of a failed opening. A step of 97 spreads the damage over the rest,
             // and XOR with a non-zero value changes each byte it touches.
             for (size_t i = 1024; i < bytes.size(); i += 97)
                 bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
             dbtest::writeBytes(path, bytes);
         },
         "cannot be read"},
        {"document is not JSON", [](const std::string& path) { storeUserInfo(path, "{ \"gem\" : 12, "); },
         "cannot be read"},
        {"document is not an object", [](const std::string& path) { storeUserInfo(path, "[1, 2, 3]"); },
         "cannot be read"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dbPath());
        c.make(dbPath());
        // Taken after the file is built and before init, so the last check of the loop catches a
        // write by init or by the refused calls.
        const std::string before = dbtest::readBytes(dbPath());
        // Starts after make, whose builders may run init themselves, so their messages stay out of
        // the checks.
        testsupport::LogCapture log;
        EXPECT_FALSE(db().init());
        EXPECT_TRUE(log.contains(c.message));
        EXPECT_TRUE(log.contains(dbPath()));
        EXPECT_FALSE(db().isOpen());
        // The game carries on: getters answer 0, writes are refused, the file stays as it was.
        EXPECT_EQ(db().getGemCount(), 0);
        EXPECT_EQ(db().getLifeInfo().lifeNum, 0);
        // The three writes cover both documents: gems and items go through updateUser, the score
        // through updateLevel, and each has its own message in the log.
        EXPECT_FALSE(db().addGem(10));
        EXPECT_FALSE(db().updateScore(1, 100));
        EXPECT_FALSE(db().useItem(0));
        EXPECT_TRUE(log.contains("Error in updateUser"));
        EXPECT_TRUE(log.contains("Error in updateLevel"));
        EXPECT_EQ(dbtest::readBytes(dbPath()), before);
    }
}

TEST_F(DBUnreadableTest, DocumentWithCommentsAndOddMembersStillLoads) {
    // Comments are accepted by the parser. A text for maxLife, a number for item1 and an object
    // for the friend list each have the wrong type, and must read as 0 or empty without spoiling
    // the valid gem count.
    storeUserInfo(dbPath(),
                  "{ // hand edited\n \"gem\" : 12, /* note */ \"maxLife\" : \"five\", \"item1\" : 3, "
                  "\"invitedFriends\" : {} }");
    ASSERT_TRUE(db().init());
    EXPECT_EQ(db().getGemCount(), 12);
    EXPECT_EQ(db().getLifeInfo().maxLife, 0);
    EXPECT_EQ(db().getItemInfo(0).count, 0);
    EXPECT_TRUE(db().getInvitedFriends().empty());
    // A write replaces the misshapen member with a proper one. The item counts from 0, so adding 3
    // gives 3, and the friend list starts as a new array.
    EXPECT_TRUE(db().addItemCount(0, 3));
    EXPECT_TRUE(db().addInvitedFriend("77"));
    EXPECT_EQ(db().getItemInfo(0).count, 3);
    EXPECT_EQ(db().getInvitedFriends(), std::vector<std::string>{"77"});
}

TEST_F(DBUnreadableTest, ATableOfTheWrongShapeIsReportedAndStillRead) {
    {
        // The inner block closes this connection before init opens the same file.
        RawDb raw(dbPath(), ZELVO_DB_KEY);
        // The third column makes the field count wrong, but KEY and INFO keep their places, so the
        // document can still be found and its 31 gems read.
        ASSERT_EQ(raw.exec("CREATE TABLE USERINFO(KEY integer primary key, INFO text, EXTRA text)"),
                  SQLITE_OK);
        ASSERT_EQ(raw.exec("INSERT INTO USERINFO VALUES (0, '{\"gem\" : 31}', 'x')"), SQLITE_OK);
    }
    testsupport::LogCapture log;
    ASSERT_TRUE(db().init());
    EXPECT_TRUE(log.contains("Assert failed: wrong fieldCount in user select"));
    EXPECT_TRUE(log.contains("Classes/database/DBHandler function:"));
    // Only the user table was made by hand; the level table is created by init in its proper
    // shape.
    EXPECT_FALSE(log.contains("wrong fieldCount in level select"));
    EXPECT_EQ(db().getGemCount(), 31);
}

TEST_F(DBUnreadableTest, AnEmptyFileIsAFirstRun) {
    // SQLite treats a file of zero length as a new database, so the defaults are written as if no
    // file had been there.
    dbtest::writeBytes(dbPath(), "");
    ASSERT_TRUE(db().init());
    EXPECT_EQ(db().getLifeInfo().lifeNum, 5);
}

TEST_F(DBUnreadableTest, APathThatCannotBeOpenedFailsCleanly) {
    // A folder under the file's name cannot be opened as a database, so init fails before a key or
    // table matters.
    std::filesystem::create_directory(dbPath());
    testsupport::LogCapture log;
    EXPECT_FALSE(db().init());
    EXPECT_TRUE(log.contains("Error initializing DB"));
    EXPECT_FALSE(db().addGem(1));
}

} // namespace

namespace {

TEST(DBHandlerClock, WithoutAnInjectedClockTheGameClockCounts) {
    // A null clock selects the game's own. The setting is shared by the whole process and no
    // fixture restores it here, so the test clears it again at its end.
    DBHandler::setClock(nullptr);
    const int before = GameUtil::getNowSec();
    const int now = DBHandler::now();
    // The reading is held between two others and not compared with one, since the second may
    // change between the calls.
    EXPECT_GE(now, before);
    EXPECT_LE(now, GameUtil::getNowSec());
    DBHandler::setClock([] { return 42; });
    EXPECT_EQ(DBHandler::now(), 42);
    DBHandler::setClock(nullptr);
}

} // namespace
