/*
 * Shows a note whose only action is to close. The layout names its button handler as text,
 * onResolveMenuSelector turns that name into a callback, and the callback plays the button sound
 * and starts the closing.
 */
#include "scene/MatchNoteLayer.h"

#include "scene/MatchNoteLayerLoader.h"

MatchNoteLayer::MatchNoteLayer() {
    m_openSound = true;
}

MatchNoteLayer* MatchNoteLayer::create() {
    auto* layer = new MatchNoteLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

MatchNoteLayer* MatchNoteLayer::node() {
    return readLayout<MatchNoteLayer>(LAYOUT_FILE, CLASS_NAME, MatchNoteLayerLoader::create());
}

eng::MenuCallback MatchNoteLayer::onResolveMenuSelector(eng::Ref* /*target*/, const char* name) {
    if (std::string(name) == "onCancelBtnClicked")
        return [this](eng::Ref* sender) { onCancelBtnClicked(sender); };
    // Any other handler name gets an empty callback.
    return nullptr;
}

void MatchNoteLayer::onCancelBtnClicked(eng::Ref* /*sender*/) {
    playButtonSound();
    closeWithExit();
}
