// The desktop platform's record: one compact JSON object per line in "platform.log" in
// the writable folder, each stamped with the wall-clock second ("time").
#pragma once

#include <json/value.h>

#include <string>
#include <vector>

class PlatformLog {
  public:
    static std::string path();
    // Appends the object as one line; a failure to write is logged, never fatal.
    static bool append(Json::Value line);
    // Every line of the record parsed back, in order (lines that do not parse are skipped).
    static std::vector<Json::Value> readAll();
};
