/*
 * Appends JSON records to a text file and reads them back, opening the file anew for each call so
 * that no stream is held in between.
 */
#include "platform/desktop/PlatformLog.h"

#include "base/Log.h"
#include "database/DBHandler.h"
#include "platform/FileUtils.h"

#include <json/reader.h>
#include <json/writer.h>

#include <fstream>
#include <memory>

std::string PlatformLog::path() {
    return eng::FileUtils::getInstance().getWritablePath() + "platform.log";
}

bool PlatformLog::append(Json::Value line) {
    // The object is a copy, so the stamp doesn't reach the caller's; a "time" already in it is
    // overwritten.
    line["time"] = DBHandler::now();
    Json::StreamWriterBuilder builder;
    // Without indentation the writer puts the object on a single line, which readAll needs because
    // it parses line by line.
    builder["indentation"] = "";
    const std::string text = Json::writeString(builder, line);
    const std::string file = path();
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << text << '\n';
    // Closing first flushes the buffered text, so a write that fails only at that point is still
    // caught by the test below.
    out.close();
    if (!out) {
        eng::log("PLATFORM: cannot append to \"%s\"", file.c_str());
        return false;
    }
    return true;
}

std::vector<Json::Value> PlatformLog::readAll() {
    std::vector<Json::Value> lines;
    std::ifstream in(path(), std::ios::binary);
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string text;
    while (std::getline(in, text)) {
        Json::Value v;
        if (reader->parse(text.data(), text.data() + text.size(), &v, nullptr))
            lines.push_back(v);
    }
    return lines;
}
