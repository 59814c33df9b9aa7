// Makes the rating prompt for the layout reader (class name "RateAppLayer").
#pragma once

#include "scene/RateAppLayer.h"

#include "layout/LayerLoader.h"

class RateAppLayerLoader : public eng::LayerLoader {
  public:
    static RateAppLayerLoader* create() {
        auto* loader = new RateAppLayerLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) override {
        return RateAppLayer::create();
    }
};
