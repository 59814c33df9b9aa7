// Board queries of the game layer, and the analytics events of a level.
#pragma once

#include "gamelayer/FlurryParam.h"

#include <map>
#include <string>

class GameLayerUtil {
public:
    // The parameter map of an event: the player's progress always, the level's failures,
    // stars and specials on the events that concern them, the purchase on "buyProp" and
    // "buyGem". Numbers are written in decimal.
    static std::map<std::string, std::string> flurryParams(const std::string& event, const FLURRYPARAM& p);
    // Builds the event's parameters and hands them to the platform's analytics.
    static void setFlurryInfo(const std::string& event, const FLURRYPARAM& p);
};
