// Heart messages: the app requests friends send each other to ask for a life ("askheart")
// or to give one ("sendheart"). A pending incoming request is a heart message when its data
// holds either key; a request holding both counts once. The message dialog lists these,
// and the map's message counter counts them.
// Depends on the social-network plugin only.
#pragma once

#include "social/SocialRequest.h"

#include <vector>

namespace social {
class SocialNetwork;
}

namespace heartmessages {

constexpr const char* ASK_KEY = "askheart";
constexpr const char* GIVE_KEY = "sendheart";

bool isHeartMessage(const social::SocialRequest* request);
bool isAsk(const social::SocialRequest* request);
bool isGift(const social::SocialRequest* request);

// The network's pending heart messages in the request manager's order (none without a
// request manager).
std::vector<social::SocialRequest*> pending(social::SocialNetwork* network);
int pendingCount(social::SocialNetwork* network);

} // namespace heartmessages
