// Shared set-up of the player-database tests: a fresh writable folder per test, a clock
// stepped by hand, and direct SQLCipher access to the file for checks from outside.
#pragma once

#include "database/DBHandler.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace dbtest {

inline std::string makeTempDir(const char* tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("zelvo-") + tag + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) + "/" : std::string();
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A raw connection to a database file, keyed with key (none when empty).
class RawDb {
  public:
    RawDb(const std::string& path, const std::string& key) {
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (!key.empty())
            sqlite3_key(m_db, key.data(), static_cast<int>(key.size()));
    }
    ~RawDb() { sqlite3_close(m_db); }
    int exec(const std::string& sql) { return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr); }
    // The first column of the first row, or "" with the error code in rc.
    std::string scalar(const std::string& sql, int* rc = nullptr) {
        sqlite3_stmt* s = nullptr;
        std::string out;
        int code = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr);
        if (code == SQLITE_OK) {
            code = sqlite3_step(s);
            if (code == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(s, 0);
                out = t ? reinterpret_cast<const char*>(t) : "";
                code = SQLITE_OK;
            }
        }
        sqlite3_finalize(s);
        if (rc)
            *rc = code;
        return out;
    }

  private:
    sqlite3* m_db = nullptr;
};

// A clean writable folder and a fixed clock for every test; the handler is closed after.
class DBFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        m_previousWritable = eng::FileUtils::getInstance().getWritablePath();
        m_dir = makeTempDir("db");
        ASSERT_FALSE(m_dir.empty());
        eng::FileUtils::getInstance().setWritablePath(m_dir);
        DBHandler::setClock([this] { return m_now; });
        eng::setLogQuiet(true);
    }
    void TearDown() override {
        eng::setLogQuiet(false);
        DBHandler::m_instance.close();
        DBHandler::setClock(nullptr);
        eng::FileUtils::getInstance().setWritablePath(m_previousWritable);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string dbPath() const { return m_dir + "data.db"; }
    DBHandler& db() { return DBHandler::m_instance; }
    bool reopen() {
        db().close();
        return db().init();
    }

    int m_now = 1700000000;
    std::string m_dir;
    std::string m_previousWritable;
};

} // namespace dbtest
