/*
 * Filters the network's pending requests down to those that ask for or give a life, by testing
 * each for two data keys. The count is the size of that same filtered list, so the two cannot
 * disagree.
 */
#include "social/HeartMessages.h"

#include "social/SocialNetwork.h"

namespace heartmessages {

bool isAsk(const social::SocialRequest* request) {
    return request && request->hasData(ASK_KEY);
}

bool isGift(const social::SocialRequest* request) {
    return request && request->hasData(GIVE_KEY);
}

bool isHeartMessage(const social::SocialRequest* request) {
    return isAsk(request) || isGift(request);
}

// The pointers are passed on without an added reference.
std::vector<social::SocialRequest*> pending(social::SocialNetwork* network) {
    std::vector<social::SocialRequest*> out;
    social::SocialRequestManager* manager = network ? network->getRequestManager() : nullptr;
    if (!manager)
        return out;
    for (social::SocialRequest* request : manager->getPendingRequests()) {
        if (isHeartMessage(request))
            out.push_back(request);
    }
    return out;
}

int pendingCount(social::SocialNetwork* network) {
    return static_cast<int>(pending(network).size());
}

} // namespace heartmessages
