/*
 * Keeps the player's progress as two JSON documents, user and level, each stored as the row with
 * KEY 0 of its own table in an encrypted SQLite file. init() opens the file, prepares the
 * statements and loads both documents; after a failed init() writes are refused. Lookups read the
 * copies in memory. Changes are made there first, then updateUser() or updateLevel() rewrites the
 * whole document and reports whether that worked. close() releases everything and empties both
 * documents.
 */
#include "database/DBHandler.h"

#include "ZelvoConfig.h"
#include "base/Log.h"
#include "gamelayer/GameLayerUtil.h"
#include "platform/FileUtils.h"
#include "platform/StoreProducts.h"
#include "utils/GameUtil.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <json/reader.h>
#include <json/writer.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

DBHandler DBHandler::m_instance;
// These statements belong to the open connection: init() prepares them, each use resets them for
// the next, and finalizeAll() must free them before the connection closes.
sqlite3_stmt* DBHandler::s_userSelect = nullptr;
sqlite3_stmt* DBHandler::s_userWrite = nullptr;
sqlite3_stmt* DBHandler::s_levelSelect = nullptr;
sqlite3_stmt* DBHandler::s_levelWrite = nullptr;

namespace {

const char* const DB_FILE_NAME = "data.db";
const char* const TABLE_COLUMNS = "KEY integer primary key, INFO text";
// The position is the item index used by callers, and the text is the member name in the stored
// document, so renaming an entry would lose the saved count.
const char* const ITEM_KEYS[DBHandler::ITEM_COUNT] = {"item1", "item2", "item3", "item4"};

// A static inside the function is built on first use, so the clock can be set or read regardless
// of the order in which global objects are constructed.
std::function<int()>& clockFunction() {
    static std::function<int()> clock;
    return clock;
}

// An integer member of an object, 0 when absent or not a number (a document edited by
// hand must not stop the game).
int intMember(const Json::Value& object, const char* key) {
    // JsonCpp's find() accepts only an object or null, so other types must be turned away first.
    if (!object.isObject())
        return 0;
    const Json::Value* v = object.find(key, key + std::strlen(key));
    // The range test keeps asInt() from throwing: 3000000000 does not fit an int and gives 0,
    // while 2.7 is cut to 2.
    if (v == nullptr || !v->isNumeric() || !v->isConvertibleTo(Json::intValue))
        return 0;
    return v->asInt();
}

// The object member key of document, made an object when it is anything else.
Json::Value& objectMember(Json::Value& document, const char* key) {
    // Indexing inserts a null member when the key is absent. The returned reference points into
    // the document, so writing through it changes the document itself.
    Json::Value& member = document[key];
    if (!member.isObject())
        member = Json::Value(Json::objectValue);
    return member;
}

std::string styled(const Json::Value& document) {
    return Json::StyledWriter().write(document);
}

} // namespace

// ---- Clock ---------------------------------------------------------------------------

void DBHandler::setClock(std::function<int()> clock) {
    clockFunction() = std::move(clock);
}

int DBHandler::now() {
    const auto& clock = clockFunction();
    return clock ? clock() : GameUtil::getNowSec();
}

std::string DBHandler::databasePath() {
    return eng::FileUtils::getInstance().getWritablePath() + DB_FILE_NAME;
}

// ---- Opening and storage -----------------------------------------------------------------

bool DBHandler::init() {
    // Makes a repeated init() start clean, without leaking the earlier connection or its
    // statements.
    close();
    const std::string path = databasePath();
    const char* failure = nullptr;
    // Each step runs only if the one before succeeded. The key has to be applied right after
    // opening, before any statement reads the file. SQLite usually sets the handle even when
    // opening fails, so the failure path below can read its message and must close it.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        failure = "cannot open";
    } else if (sqlite3_key(m_db, ZELVO_DB_KEY, static_cast<int>(std::strlen(ZELVO_DB_KEY))) != SQLITE_OK) {
        failure = "cannot apply the key";
    } else if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
               SQLITE_OK) {
        // The first read decrypts page 1: a wrong key or a damaged file fails here,
        // before anything could be written.
        failure = "cannot read (wrong key or damaged file)";
    } else if (sqlite3_exec(m_db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Every write is one transaction, synced to disk before it counts as done; a
        // write cut short is rolled back from the journal at the next open.
        failure = "cannot set synchronous writes";
    } else {
        // Preparing a statement against a missing table fails, so the tables have to exist first.
        createTablesIfNeeded();
        const char* texts[4] = {
            "SELECT * FROM USERINFO where KEY = 0", "REPLACE INTO USERINFO (KEY, INFO) VALUES (?,?)",
            "SELECT * FROM LEVELINFO where KEY = 0", "REPLACE INTO LEVELINFO (KEY, INFO) VALUES (?,?)"};
        // Matched with texts by position; both lists must keep the same order.
        sqlite3_stmt** statements[4] = {&s_userSelect, &s_userWrite, &s_levelSelect, &s_levelWrite};
        for (int i = 0; i < 4 && failure == nullptr; ++i) {
            if (sqlite3_prepare_v2(m_db, texts[i], -1, statements[i], nullptr) != SQLITE_OK) {
                failure = "cannot prepare its statements";
            }
        }
    }
    if (failure != nullptr) {
        // The message is read before close(), which destroys the handle that holds it.
        eng::log("DB: \"%s\" %s: %s", path.c_str(), failure, m_db ? sqlite3_errmsg(m_db) : "out of memory");
        eng::log("Error initializing DB");
        close();
        return false;
    }
    // Must be set before the queries: on an empty table they save the defaults through
    // writeDocument(), which refuses while this is false.
    m_writable = true;
    if (queryUser() && queryLevel())
        return true;
    eng::log("DB: \"%s\" holds player data that cannot be read; it is left untouched", path.c_str());
    // Also clears m_writable and the statements, so later updates fail instead of replacing the
    // unreadable data.
    close();
    return false;
}

int DBHandler::createTablesIfNeeded() {
    for (const char* table : {"USERINFO", "LEVELINFO"}) {
        eng::log("Check table: %s", table);
        char sql[1024];
        // SQL parameters can stand for values but not for table names, so the name is formatted
        // into the text.
        std::snprintf(sql, sizeof sql, "CREATE TABLE IF NOT EXISTS %s(%s)", table, TABLE_COLUMNS);
        int ret = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        eng::log("ret %d", ret);
    }
    return 0;
}

// Serves both documents. A stored row is parsed into document; an empty table gets the defaults,
// which are saved through the given write method. Any other outcome returns false and leaves both
// document and table as they were.
bool DBHandler::loadDocument(sqlite3_stmt* select, Json::Value& document, const char* what,
                             bool (DBHandler::*write)(), void (*defaults)(Json::Value&)) {
    if (select == nullptr)
        return false;
    if (sqlite3_column_count(select) != 2) {
        const std::string message = std::string("wrong fieldCount in ") + what + " select";
        ENG_ASSERT(false, message.c_str());
    }
    if (sqlite3_reset(select) != SQLITE_OK)
        return false;
    int rc = sqlite3_step(select);
    if (rc == SQLITE_ROW) {
        // The text belongs to SQLite and is valid only until the statement is reset, so parsing
        // has to finish before that. The size is asked for after the text because it then refers
        // to the same UTF-8 form.
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        const int size = sqlite3_column_bytes(select, 1);
        Json::CharReaderBuilder builder;
        builder["allowComments"] = true;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        // Parsing into a separate value keeps document unchanged when the text is bad.
        Json::Value parsed;
        std::string errors;
        bool ok = text != nullptr && reader->parse(text, text + size, &parsed, &errors) && parsed.isObject();
        sqlite3_reset(select);
        if (!ok) {
            eng::log("DB: the %s document in \"%s\" is not a JSON object: %s", what, databasePath().c_str(),
                     errors.c_str());
            return false;
        }
        document = parsed;
        // The flag is computed from m_user, so loading the level document only stores it again.
        m_purchased.store(isPurchase());
        return true;
    }
    sqlite3_reset(select);
    if (rc != SQLITE_DONE) {
        // Only an empty table is a first run; a read error must never be answered by
        // writing fresh defaults over the player's data.
        eng::log("DB: cannot read the %s document of \"%s\": %s", what, databasePath().c_str(),
                 sqlite3_errmsg(m_db));
        return false;
    }
    document = Json::Value(Json::objectValue);
    defaults(document);
    eng::log("%s", styled(document).c_str());
    return (this->*write)();
}

bool DBHandler::queryUser() {
    // On a first run the revision rises twice, here and in updateUser(), so it can show that
    // something changed but not how many times.
    ++m_userRevision;
    return loadDocument(s_userSelect, m_user, "user", &DBHandler::updateUser, &userDefaults);
}

bool DBHandler::queryLevel() {
    return loadDocument(s_levelSelect, m_level, "level", &DBHandler::updateLevel, &levelDefaults);
}

void DBHandler::userDefaults(Json::Value& user) {
    const int t = now();
    user["gem"] = 0;
    user["maxLife"] = DEFAULT_MAX_LIFE;
    // A start this many periods in the past makes getLifeInfo() report full lives at once.
    user["updatelifeSec"] = t - DEFAULT_MAX_LIFE * LIFE_SECONDS;
    user["mask"] = 0;
    user["firstPlayTime"] = t;
    user["invitedFriends"] = Json::Value(Json::arrayValue);
    for (const char* key : ITEM_KEYS) {
        // Indexing with a missing key creates the item's object on the way.
        user[key]["count"] = 3;
        user[key]["useTime"] = 0;
    }
    user["rateConfig"] = 0;
}

void DBHandler::levelDefaults(Json::Value& level) {
    level["max"] = 0;
    level["total_start"] = 0;
    // This and the next key have the form levelKey() builds for level 1.
    level["L001_score"] = 0;
    level["L001_fail"] = 0;
}

bool DBHandler::writeDocument(sqlite3_stmt* write, const Json::Value& document, const char* what) {
    bool ok = m_writable && write != nullptr;
    if (ok) {
        const std::string text = styled(document);
        // KEY is bound to 0 each time, so REPLACE overwrites the same row and the table stays at
        // one. SQLITE_TRANSIENT makes SQLite take its own copy of the text.
        ok = sqlite3_bind_int(write, 1, 0) == SQLITE_OK &&
             sqlite3_bind_text(write, 2, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
                 SQLITE_OK;
        ok = ok && sqlite3_step(write) == SQLITE_DONE;
        // The reset stands before "&& ok" so that it runs even after a failed bind or step; the
        // statement must be ready for the next write.
        ok = sqlite3_reset(write) == SQLITE_OK && ok;
    }
    if (!ok) {
        eng::log("Error in %s", what);
        if (m_db != nullptr)
            eng::log("DB: \"%s\": %s", databasePath().c_str(), sqlite3_errmsg(m_db));
    }
    return ok;
}

// Callers change m_user first. The revision and the purchase flag follow the copy in memory, so
// they are updated even if the write then fails.
bool DBHandler::updateUser() {
    ++m_userRevision;
    m_purchased.store(isPurchase());
    return writeDocument(s_userWrite, m_user, "updateUser");
}

bool DBHandler::updateLevel() {
    return writeDocument(s_levelWrite, m_level, "updateLevel");
}

void DBHandler::finalizeAll() {
    // Finalizing a null statement does nothing, so this may run after a partly failed init() or
    // twice in a row.
    for (sqlite3_stmt** s : {&s_userSelect, &s_userWrite, &s_levelSelect, &s_levelWrite}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

void DBHandler::close() {
    // Has to come first: sqlite3_close() refuses to close a connection that still has prepared
    // statements.
    finalizeAll();
    if (m_db != nullptr) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    m_writable = false;
    m_user = Json::Value(Json::objectValue);
    m_level = Json::Value(Json::objectValue);
    m_purchased.store(0);
    ++m_userRevision;
}

// ---- Gems and flags ----------------------------------------------------------------------

int DBHandler::userInt(const char* key) const {
    return intMember(m_user, key);
}

int DBHandler::getGemCount() const {
    return userInt("gem");
}

bool DBHandler::addGem(int delta) {
    // Added in 64 bits so that the sum cannot overflow before it is checked. A negative delta
    // spends gems: with 5 gems, -5 leaves 0, while -6 is refused and changes nothing.
    const long long next = static_cast<long long>(getGemCount()) + delta;
    if (next < 0 || next > INT32_MAX)
        return false;
    m_user["gem"] = static_cast<int>(next);
    return updateUser();
}

int DBHandler::getUserMask() const {
    return userInt("mask");
}

int DBHandler::isRateApp() const {
    // Returns the masked bit itself, not 0 or 1 as the other flag queries do, so test it for
    // nonzero.
    return getUserMask() & MASK_RATED;
}

bool DBHandler::setRateFlag() {
    // OR keeps the other flags in the mask.
    m_user["mask"] = getUserMask() | MASK_RATED;
    return updateUser();
}

int DBHandler::isPurchase() const {
    return (getUserMask() & MASK_PURCHASED) ? 1 : 0;
}

int DBHandler::isConnectedFaceBook() const {
    return (getUserMask() & MASK_FACEBOOK) ? 1 : 0;
}

bool DBHandler::setConnectFaceBookFlag() {
    m_user["mask"] = getUserMask() | MASK_FACEBOOK;
    return updateUser();
}

int DBHandler::getRateConfig() const {
    return userInt("rateConfig");
}

bool DBHandler::setRateConfig(int config) {
    m_user["rateConfig"] = config;
    return updateUser();
}

bool DBHandler::updateForCharge(const std::string& /*transaction*/, const std::string& productId) {
    // A negative number of gems means there is nothing to credit; the call then reports success
    // and changes nothing.
    const int gems = gemsForProduct(productId);
    if (gems < 0)
        return true;
    // Set in memory before addGem(), whose single write stores the flag and the gems together.
    m_user["mask"] = getUserMask() | MASK_PURCHASED;
    FLURRYPARAM param;
    param.gemNum = gems;
    GameLayerUtil::setFlurryInfo("buyGem", param);
    return addGem(gems);
}

int DBHandler::getFirstPlayTime() const {
    return userInt("firstPlayTime");
}

// ---- Lives -------------------------------------------------------------------------------
// "updatelifeSec" (T) is the moment the player had no lives, as if lives had come back
// since: lives now = (now - T) / LIFE_SECONDS, capped at "maxLife" (M). Division and
// remainder truncate toward zero, so a clock set back gives negative counts.

LifeInfo DBHandler::getLifeInfo() {
    const int t = now();
    const int lifeClock = userInt("updatelifeSec");
    const int maxLife = userInt("maxLife");
    const int elapsed = t - lifeClock;
    // If a period were 1800 seconds and the maximum 5, a start 4000 seconds ago would give 4000 /
    // 1800 = 2 lives, with 1800 - 400 = 1400 seconds to the next.
    const int n = elapsed / LIFE_SECONDS;
    LifeInfo info;
    info.maxLife = maxLife;
    if (n >= maxLife) {
        info.lifeNum = maxLife;
        info.nextLifeSec = 0;
    } else if (n < 0) {
        // The clock went back by a whole period or more: regeneration restarts from now.
        info.lifeNum = 0;
        info.nextLifeSec = LIFE_SECONDS;
        // Saved so that the next call counts from here; this query can therefore write to the
        // database.
        m_user["updatelifeSec"] = t;
        updateUser();
    } else {
        info.lifeNum = n;
        // After a clock set back by less than a period the remainder is negative and the wait is
        // longer than one period: -100 gives 1900 with the numbers above.
        info.nextLifeSec = LIFE_SECONDS - elapsed % LIFE_SECONDS;
    }
    return info;
}

bool DBHandler::reduceOneLife() {
    const int t = now();
    int lifeClock = userInt("updatelifeSec");
    const int maxLife = userInt("maxLife");
    const int n = (t - lifeClock) / LIFE_SECONDS;
    if (n < 1)
        return false;
    // From full, the regeneration timer starts at this instant.
    if (n >= maxLife)
        lifeClock = t - maxLife * LIFE_SECONDS;
    // Moving the start one period later takes one life and keeps the progress toward the next:
    // 4000 elapsed seconds become 2200, so 1 life and still 400 seconds of progress.
    m_user["updatelifeSec"] = lifeClock + LIFE_SECONDS;
    return updateUser();
}

bool DBHandler::addOneLife() {
    const int t = now();
    const int maxLife = userInt("maxLife");
    // The reverse of reduceOneLife(): one period earlier is one life more. The cap below keeps
    // lives beyond the maximum from being saved up in the clock.
    int lifeClock = userInt("updatelifeSec") - LIFE_SECONDS;
    if ((t - lifeClock) / LIFE_SECONDS >= maxLife)
        lifeClock = t - maxLife * LIFE_SECONDS;
    m_user["updatelifeSec"] = lifeClock;
    return updateUser();
}

bool DBHandler::refillAllHeart() {
    m_user["updatelifeSec"] = now() - userInt("maxLife") * LIFE_SECONDS;
    return updateUser();
}

// ---- Items -------------------------------------------------------------------------------

std::string DBHandler::itemKey(int index) {
    if (index < 0 || index >= ITEM_COUNT)
        return std::string();
    return ITEM_KEYS[index];
}

ItemInfo DBHandler::getItemInfo(int index) const {
    // Asked for every slot of the item bar on every frame: the key is read in place.
    ItemInfo info;
    const bool known = index >= 0 && index < ITEM_COUNT;
    ENG_ASSERT(known, "item index out of range");
    if (!known || !m_user.isObject())
        return info;
    const char* key = ITEM_KEYS[index];
    const Json::Value* item = m_user.find(key, key + std::strlen(key));
    if (item != nullptr)
        info.count = intMember(*item, "count");
    return info;
}

bool DBHandler::addItemCount(int index, int n) {
    const std::string key = itemKey(index);
    ENG_ASSERT(!key.empty(), "item index out of range");
    if (n < 1 || key.empty())
        return false;
    Json::Value& item = objectMember(m_user, key.c_str());
    // Starts from 0 when the item or its count is missing.
    item["count"] = intMember(item, "count") + n;
    item["useTime"] = 0;
    return updateUser();
}

bool DBHandler::useItem(int index) {
    const std::string key = itemKey(index);
    ENG_ASSERT(!key.empty(), "item index out of range");
    if (key.empty())
        return false;
    Json::Value& item = objectMember(m_user, key.c_str());
    const int n = intMember(item, "count");
    // A count of 1 drops to 0 and records the moment the stock ran out; 3 becomes 2 with the time
    // cleared. The count cannot go below 0.
    if (n <= 1) {
        item["count"] = 0;
        item["useTime"] = now();
    } else {
        item["count"] = n - 1;
        item["useTime"] = 0;
    }
    return updateUser();
}

// ---- Levels ------------------------------------------------------------------------------

std::string DBHandler::levelKey(int level, const char* suffix) {
    char key[32];
    // Three digits are a minimum width: level 7 gives "L007_score" and level 1234 gives
    // "L1234_score".
    std::snprintf(key, sizeof key, "L%03d_%s", level, suffix);
    return key;
}

int DBHandler::levelInt(const std::string& key) const {
    return intMember(m_level, key.c_str());
}

bool DBHandler::updateScore(int level, int score) {
    if (level > levelInt("max"))
        m_level["max"] = level;
    const std::string key = levelKey(level, "score");
    // A missing score reads as 0, so the member test is what lets a first result of 0 be stored.
    // Later only a higher score replaces it: 400 after 500 leaves 500.
    if (!m_level.isMember(key) || levelInt(key) < score)
        m_level[key] = score;
    return updateLevel();
}

int DBHandler::getLevelScore(int level) const {
    return levelInt(levelKey(level, "score"));
}

bool DBHandler::addLevelFailNum(int level) {
    const std::string key = levelKey(level, "fail");
    m_level[key] = levelInt(key) + 1;
    return updateLevel();
}

int DBHandler::getLevelFailNum(int level) const {
    return levelInt(levelKey(level, "fail"));
}

bool DBHandler::addTotalStartNum() {
    m_level["total_start"] = levelInt("total_start") + 1;
    return updateLevel();
}

int DBHandler::getTotalStartNum() const {
    return levelInt("total_start");
}

int DBHandler::getMaxPlayLevel() const {
    // updateScore() records the highest level scored, so the one after it is open: a new player
    // gets 1, and after level 12 it is 13.
    return levelInt("max") + 1;
}

// ---- Friends -----------------------------------------------------------------------------

bool DBHandler::addInvitedFriend(const std::string& id) {
    Json::Value& friends = m_user["invitedFriends"];
    if (!friends.isArray())
        friends = Json::Value(Json::arrayValue);
    // An id already in the list counts as success without another write, so the list holds no
    // duplicates from this method.
    for (const Json::Value& f : friends) {
        if (f.isString() && f.asString() == id)
            return true;
    }
    friends.append(id);
    return updateUser();
}

std::vector<std::string> DBHandler::getInvitedFriends() const {
    std::vector<std::string> ids;
    if (!m_user.isObject())
        return ids;
    const Json::Value* friends =
        m_user.find("invitedFriends", "invitedFriends" + std::strlen("invitedFriends"));
    if (friends == nullptr || !friends->isArray())
        return ids;
    for (const Json::Value& f : *friends) {
        // Entries that are not strings are passed over, so a damaged entry does not hide the
        // others.
        if (f.isString())
            ids.push_back(f.asString());
    }
    return ids;
}
