// One entry of the friends' ranking: a social-network id and that person's best score on
// the level. Entries order by score alone, the smaller score first.
#pragma once

#include <string>

struct FBidScore {
    std::string fbid;
    int score = 0;

    FBidScore() = default;
    FBidScore(std::string id, int value) : fbid(std::move(id)), score(value) {}

    bool operator<(const FBidScore& other) const { return score < other.score; }
};
