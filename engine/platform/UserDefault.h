// Persistent key-value settings in the writable folder ("UserDefault.json", a JSON object).
// The file is read on first use (and again when the writable folder changes); every change
// is written at once, through a temporary file renamed over the old one, so a crash never
// leaves a half-written file. A damaged file logs one line and counts as empty.
// A value of another type than the one asked for counts as absent.
#pragma once

#include <memory>
#include <string>

namespace Json {
class Value;
}

namespace eng {

class UserDefault {
  public:
    static UserDefault* getInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void removeKey(const std::string& key);

    // Writes the settings if anything is not yet on disk; false when the file cannot be written.
    bool flush();
    // The file the settings live in.
    std::string getFilePath() const;
    // Drops what is in memory; the next access reads the file again.
    void reload();

  private:
    UserDefault();
    ~UserDefault();
    const Json::Value& values();
    void store(const std::string& key, const Json::Value& value);

    std::unique_ptr<Json::Value> m_values;
    std::string m_loadedFrom; // empty: nothing loaded yet
    bool m_dirty = false;
};

} // namespace eng
