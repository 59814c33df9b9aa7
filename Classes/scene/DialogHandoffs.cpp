/*
 * Sends a play-on request to the installed handler, or directly to the level layer when none is
 * set.
 */
#include "scene/DialogHandoffs.h"

#include "gamelayer/GameLayer.h"

namespace {
DialogHandoffs::PlayOnHandler& playOnHandler() {
    // Created on first use, so a handler can be installed even during static initialisation.
    static DialogHandoffs::PlayOnHandler h;
    return h;
}
} // namespace

void DialogHandoffs::setPlayOnHandler(PlayOnHandler handler) { playOnHandler() = std::move(handler); }

void DialogHandoffs::playOn(GameLayer* layer) {
    if (!layer) return;
    if (playOnHandler()) {
        playOnHandler()(layer);
        return;
    }
    layer->add5MovesPlayOn();
}
