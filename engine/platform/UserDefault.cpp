/*
 * Keeps the settings as one JSON object in memory and mirrors it to a file in the writable folder.
 * Reads and changes go through values(), which loads the file on first use and again when the
 * writable path has changed. Each setter marks the object dirty and flushes at once, rewriting the
 * whole file. m_loadedFrom names the file the object belongs to, and flush() writes there rather
 * than to the current path.
 */
#include "platform/UserDefault.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace eng {

namespace {
const char* const kFileName = "UserDefault.json";

// Writes the whole text to a temporary file beside the target, flushes it to disk and
// renames it over the target.
// Returns the reason of a failure, empty on success.
std::string writeAtomically(const std::string& path, const std::string& text) {
    // The temporary file lies in the same folder because a rename replaces its target in one step
    // only within one file system.
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::strerror(errno);
    std::string error;
    size_t done = 0;
    while (done < text.size() && error.empty()) {
        // write() may take fewer bytes than asked: of 10 bytes it may accept 4, and the next round
        // sends the remaining 6. An interrupted call (EINTR) leaves done unchanged and is simply
        // repeated.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            error = std::strerror(errno);
        }
    }
    // Must precede the rename; otherwise a crash could leave the target name on a file whose data
    // never reached the disk.
    if (error.empty() && ::fsync(fd) != 0)
        error = std::strerror(errno);
    // The descriptor is closed after a failure too, but an earlier error is the one reported.
    if (::close(fd) != 0 && error.empty())
        error = std::strerror(errno);
    if (error.empty() && std::rename(temp.c_str(), path.c_str()) != 0)
        error = std::strerror(errno);
    // On failure the old target stays untouched and the partial temporary file is cleared away.
    if (!error.empty())
        std::remove(temp.c_str());
    return error;
}
} // namespace

UserDefault::UserDefault() : m_values(std::make_unique<Json::Value>(Json::objectValue)) {}
UserDefault::~UserDefault() = default;

UserDefault* UserDefault::getInstance() {
    static UserDefault m_instance;
    return &m_instance;
}

std::string UserDefault::getFilePath() const {
    return FileUtils::getInstance().getWritablePath() + kFileName;
}

void UserDefault::reload() {
    // An empty path never equals getFilePath(), so the next access reads the file again. Changes
    // not yet written are discarded.
    m_loadedFrom.clear();
    *m_values = Json::Value(Json::objectValue);
    m_dirty = false;
}

const Json::Value& UserDefault::values() {
    std::string path = getFilePath();
    if (path == m_loadedFrom)
        return *m_values;
    // Has to run before m_loadedFrom changes, since flush() writes to the path held there.
    if (m_dirty)
        flush(); // pending changes belong to the previous folder
    // Set before reading, so a missing or damaged file is not opened again on each access. The
    // next store then writes a new file over it.
    m_loadedFrom = path;
    *m_values = Json::Value(Json::objectValue);
    m_dirty = false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return *m_values; // no settings yet
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    // Valid JSON that is not an object, such as a list, counts as damaged too, because the
    // settings are looked up by member name.
    if (!reader->parse(text.data(), text.data() + text.size(), &parsed, &errors) || !parsed.isObject()) {
        log("USERDEFAULT: \"%s\" is damaged, starting with no settings", path.c_str());
        return *m_values;
    }
    *m_values = std::move(parsed);
    return *m_values;
}

void UserDefault::store(const std::string& key, const Json::Value& value) {
    // Loads the file of the current folder first; the new value would otherwise join the settings
    // of the previous one or be lost at the next load.
    values();
    (*m_values)[key] = value;
    m_dirty = true;
    flush();
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    // The const reference matters: operator[] on a const Json::Value returns a null value for a
    // missing key, where the non-const one would add the member. Null is not a bool, so a missing
    // key and a value of another type both give the default.
    const Json::Value& v = values()[key];
    return v.isBool() ? v.asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const Json::Value& v = values()[key];
    // isInt() also accepts a real number without a fraction that fits an int: 3.0 gives 3, while
    // 3.5 gives the default.
    return v.isInt() ? v.asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    const Json::Value& v = values()[key];
    // Integers are accepted as well, so a stored 2 reads as 2.0, but true or false gives the
    // default.
    return v.isNumeric() && !v.isBool() ? v.asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    const Json::Value& v = values()[key];
    return v.isNumeric() && !v.isBool() ? v.asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const Json::Value& v = values()[key];
    return v.isString() ? v.asString() : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    store(key, Json::Value(value));
}
void UserDefault::setIntegerForKey(const std::string& key, int value) {
    store(key, Json::Value(value));
}
void UserDefault::setFloatForKey(const std::string& key, float value) {
    // A double holds each float value exactly, so widening loses nothing.
    store(key, Json::Value(double(value)));
}
void UserDefault::setDoubleForKey(const std::string& key, double value) {
    store(key, Json::Value(value));
}
void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    store(key, Json::Value(value));
}

bool UserDefault::hasKey(const std::string& key) {
    return values().isMember(key);
}

void UserDefault::removeKey(const std::string& key) {
    values();
    // Removing a key that is not there causes no write to disk.
    if (!m_values->isMember(key))
        return;
    m_values->removeMember(key);
    m_dirty = true;
    flush();
}

bool UserDefault::flush() {
    // Nothing to write counts as success, as does the state before any file was loaded.
    if (!m_dirty || m_loadedFrom.empty())
        return true;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    std::string text = Json::writeString(builder, *m_values) + "\n";
    std::string error = writeAtomically(m_loadedFrom, text);
    // The dirty flag stays set after a failure, so a later flush() tries again with the values
    // still in memory.
    if (!error.empty()) {
        log("USERDEFAULT: cannot write \"%s\": %s", m_loadedFrom.c_str(), error.c_str());
        return false;
    }
    m_dirty = false;
    return true;
}

} // namespace eng
