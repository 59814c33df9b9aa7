/*
 * Keeps the process-wide network in a function-local static that starts empty, and builds a local
 * one from the settings in force when it is first asked for.
 */
#include "social/SocialNetwork.h"

#include "social/local/LocalSocialNetwork.h"

namespace social {

namespace {

std::unique_ptr<SocialNetwork>& shared() {
    static std::unique_ptr<SocialNetwork> network;
    return network;
}

} // namespace

SocialNetwork* SocialNetwork::getInstance() {
    if (!shared())
        shared() = std::make_unique<LocalSocialNetwork>(LocalSocialConfig::resolve());
    return shared().get();
}

void SocialNetwork::setInstance(std::unique_ptr<SocialNetwork> network) {
    shared() = std::move(network);
}

} // namespace social
