// Makes the settings dialog for the layout reader (class name "SetingPopLayer").
#pragma once

#include "scene/SetingPopLayer.h"

#include "layout/LayerLoader.h"

class SetingPopLayerLoader : public eng::LayerLoader {
  public:
    static SetingPopLayerLoader* create() {
        auto* loader = new SetingPopLayerLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) override {
        return SetingPopLayer::create();
    }
};
