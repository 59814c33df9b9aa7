// A fresh writable folder with an open player database for one test, and a clock stepped
// by hand; everything is put back (and the folder removed) when it goes out of scope. The
// desktop platform's record ("platform.log", the analytics events) lives in the same folder.
#pragma once

#include "database/DBHandler.h"
#include "platform/FileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

class PlayerDataFolder {
public:
    PlayerDataFolder() {
        m_previous = eng::FileUtils::getInstance().getWritablePath();
        std::string pattern = (std::filesystem::temp_directory_path() / "zelvo-player-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_dir = pattern + "/";
        eng::FileUtils::getInstance().setWritablePath(m_dir);
        DBHandler::setClock([this] { return now; });
        m_open = DBHandler::m_instance.init();
    }
    ~PlayerDataFolder() {
        DBHandler::m_instance.close();
        DBHandler::setClock(nullptr);
        eng::FileUtils::getInstance().setWritablePath(m_previous);
        std::error_code ec;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
    }
    PlayerDataFolder(const PlayerDataFolder&) = delete;
    PlayerDataFolder& operator=(const PlayerDataFolder&) = delete;

    bool isOpen() const { return m_open; }
    const std::string& dir() const { return m_dir; }
    DBHandler& db() { return DBHandler::m_instance; }
    // Makes `level` the highest playable level (levels below it played).
    void setMaxPlayLevel(int level) {
        if (level > 1) db().updateScore(level - 1, 1);
    }
    // Sets an item's count.
    void setItemCount(int index, int count) {
        while (db().getItemInfo(index).count > 0) db().useItem(index);
        if (count > 0) db().addItemCount(index, count);
    }

    int now = 1700000000;

private:
    std::string m_previous;
    std::string m_dir;
    bool m_open = false;
};

} // namespace testsupport
