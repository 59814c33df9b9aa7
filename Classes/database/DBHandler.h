// The player database: everything the player owns and has achieved (gems, lives and their
// clock, items, flags, invited friends, the remote rating switch, per-level best scores and
// failure counts). Two JSON documents live in memory and each change writes its whole
// document back at once to "data.db" in the writable folder, an SQLCipher file keyed with
// the build's database key.
//
// Player data is never thrown away: when the file cannot be read (wrong key, damage, a
// document that does not parse) init fails, the connection is closed and every later write
// is refused, so the file stays exactly as it was for a later repair.
//
// Depends on SQLCipher, JsonCpp, the engine's file access and log, and the game's clock.
// Main thread only.
#pragma once

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct LifeInfo {
    int lifeNum = 0;     // lives available now
    int nextLifeSec = 0; // seconds until the next life, 0 when full
    int maxLife = 0;     // the cap
};

struct ItemInfo {
    int count = 0;
    int cdTime = 0;      // always 0: items have no cool-down
    float cdPercent = 0; // always 0
};

class DBHandler {
  public:
    static DBHandler m_instance;

    // One life comes back every this many seconds.
    static constexpr int LIFE_SECONDS = 1800;
    static constexpr int DEFAULT_MAX_LIFE = 5;
    // Bits of "mask".
    static constexpr int MASK_RATED = 1;
    static constexpr int MASK_PURCHASED = 2;
    static constexpr int MASK_FACEBOOK = 4;
    static constexpr int ITEM_COUNT = 4;

    // Opens (or creates) the file, applies the key, creates the tables, prepares the
    // statements and loads both documents. True only when both documents loaded.
    bool init();
    int createTablesIfNeeded();
    bool queryUser();
    bool queryLevel();
    bool updateUser();
    bool updateLevel();
    // Finalizes the statements and closes the connection; the documents are dropped.
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Gems and flags.
    int getGemCount() const;
    bool addGem(int delta);
    int getUserMask() const;
    int isRateApp() const;
    bool setRateFlag();
    int isPurchase() const;
    // The same flag for a caller on another thread (the store's): a copy kept in step with
    // the user document, so that caller never reads the document itself.
    int isPurchaseFromAnyThread() const { return m_purchased.load(); }
    int isConnectedFaceBook() const;
    bool setConnectFaceBookFlag();
    int getRateConfig() const;
    bool setRateConfig(int config);
    // Credits a completed store purchase; an id that is not a gem pack changes nothing
    // and counts as done. The transaction text is not used.
    bool updateForCharge(const std::string& transaction, const std::string& productId);
    int getFirstPlayTime() const;

    // Lives.
    LifeInfo getLifeInfo();
    bool reduceOneLife();
    bool addOneLife();
    bool refillAllHeart();

    // Items, by index 0..3 ("item1" shovel, "item2" bomb, "item3" fork, "item4" magic stick).
    ItemInfo getItemInfo(int index) const;
    bool addItemCount(int index, int n);
    bool useItem(int index);
    // "item1" ... "item4", or "" for an index out of range.
    static std::string itemKey(int index);

    // Levels.
    bool updateScore(int level, int score);
    int getLevelScore(int level) const;
    bool addLevelFailNum(int level);
    int getLevelFailNum(int level) const;
    bool addTotalStartNum();
    int getTotalStartNum() const;
    int getMaxPlayLevel() const;

    // Friends invited through the social network, in the order they were invited.
    bool addInvitedFriend(const std::string& id);
    std::vector<std::string> getInvitedFriends() const;

    // The documents as they are in memory (the score upload reads the level document).
    const Json::Value& getUserDocument() const { return m_user; }
    const Json::Value& getLevelDocument() const { return m_level; }
    // Changes with every load, write and drop of the user document, so that a view of it
    // (the item bar, asked every frame) redraws only after one.
    uint64_t getUserRevision() const { return m_userRevision; }

    // The clock the life rules count with (whole seconds); an empty function restores the
    // game's clock. Tests step it by hand.
    static void setClock(std::function<int()> clock);
    static int now();

    // The full path of the database file.
    static std::string databasePath();

  private:
    bool loadDocument(sqlite3_stmt* select, Json::Value& document, const char* what,
                      bool (DBHandler::*write)(), void (*defaults)(Json::Value&));
    bool writeDocument(sqlite3_stmt* write, const Json::Value& document, const char* what);
    static void userDefaults(Json::Value& user);
    static void levelDefaults(Json::Value& level);
    static std::string levelKey(int level, const char* suffix);
    int userInt(const char* key) const;
    int levelInt(const std::string& key) const;
    void finalizeAll();

    sqlite3* m_db = nullptr;
    Json::Value m_user = Json::Value(Json::objectValue);
    Json::Value m_level = Json::Value(Json::objectValue);
    // Writes are refused after a failed load so an unreadable file is never replaced.
    bool m_writable = false;
    std::atomic<int> m_purchased{0};
    uint64_t m_userRevision = 1;

    static sqlite3_stmt* s_userSelect;
    static sqlite3_stmt* s_userWrite;
    static sqlite3_stmt* s_levelSelect;
    static sqlite3_stmt* s_levelWrite;
};
