// The board questions of the game layer: chains of pieces of one kind through a piece,
// whether a piece stands in a line of three, whether the level's targets are complete, the
// unlock schedule of the specials, and the analytics events of a level. Rules here only
// look at the board; they never change it.
#pragma once

#include "gamelayer/FlurryParam.h"

#include <map>
#include <string>
#include <vector>

class GameLayer;
class MosaroSprite;

class GameLayerUtil {
public:
    using Chain = std::vector<MosaroSprite*>;

    explicit GameLayerUtil(GameLayer* layer) : m_layer(layer) {}

    // Number of fish colours whose special is unlocked, by the level being played
    // (g_nLevel): 1 up to level 7, 2 up to 25, 3 up to 37, 4 up to 54, then 5.
    static int getComposeCount();

    // The run of pieces of the piece's kind through it: the piece first, then its
    // neighbours to the right (downwards), then to the left (upwards). Only a basic piece
    // starts a run. Returns the length.
    int getHorizontalChain(MosaroSprite* piece, Chain& out) const;
    int getVerticalChain(MosaroSprite* piece, Chain& out) const;
    // Either chain through the piece has 3 or more pieces; false for no piece.
    bool checkSelfMatch(MosaroSprite* piece) const;

    // Every target has a collected entry, a count other than -1, and is reached.
    bool isTargetFinished() const;

    // The parameter map of an event: the player's progress always, the level's failures,
    // stars and specials on the events that concern them, the purchase on "buyProp" and
    // "buyGem". Numbers are written in decimal.
    static std::map<std::string, std::string> flurryParams(const std::string& event, const FLURRYPARAM& p);
    // Builds the event's parameters and hands them to the platform's analytics.
    static void setFlurryInfo(const std::string& event, const FLURRYPARAM& p);

private:
    GameLayer* m_layer;
};
