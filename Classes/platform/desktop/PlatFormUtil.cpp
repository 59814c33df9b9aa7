// The desktop's platform calls. There is no analytics service, store page, advertising
// network or mail client on a development machine, so every call is written as one JSON
// line to "platform.log" in the writable folder: a record a designer can read (or feed to
// a script) to see which events a session sent and with which parameters.
#include "platform/PlatFormUtil.h"

#include "base/Log.h"
#include "database/DBHandler.h"
#include "platform/FileUtils.h"
#include "platform/desktop/PlatformLog.h"

#include <json/value.h>

void PlatFormUtil::flurryLogEvent(const std::string& eventName,
                                  const std::map<std::string, std::string>& params) {
    Json::Value line(Json::objectValue);
    line["call"] = "flurryEvent";
    line["event"] = eventName;
    Json::Value& p = line["params"] = Json::Value(Json::objectValue);
    for (const auto& [key, value] : params)
        p[key] = value;
    PlatformLog::append(line);
}

void PlatFormUtil::rateApp() {
    Json::Value line(Json::objectValue);
    line["call"] = "rateApp";
    PlatformLog::append(line);
}

void PlatFormUtil::showInterstitialAd() {
    if (DBHandler::m_instance.isPurchase())
        return;
    Json::Value line(Json::objectValue);
    line["call"] = "showInterstitialAd";
    PlatformLog::append(line);
}

void PlatFormUtil::sendMail() {
    Json::Value line(Json::objectValue);
    line["call"] = "sendMail";
    PlatformLog::append(line);
}
