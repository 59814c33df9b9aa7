// Makes the combined-pieces note for the layout reader (class name "MatchNoteLayer").
#pragma once

#include "scene/MatchNoteLayer.h"

#include "layout/LayerLoader.h"

class MatchNoteLayerLoader : public eng::LayerLoader {
  public:
    static MatchNoteLayerLoader* create() {
        auto* loader = new MatchNoteLayerLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) override {
        return MatchNoteLayer::create();
    }
};
