// Makes the overlay of a tutorial step for the layout reader (class name "IntroLayer").
#pragma once

#include "scene/IntroLayer.h"

#include "layout/LayerLoader.h"

class IntroLayerLoader : public eng::LayerLoader {
  public:
    static IntroLayerLoader* create() {
        auto* loader = new IntroLayerLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) override {
        return IntroLayer::create();
    }
};
