// Makes the two-button information dialog for the layout reader (class name "InfoPopLayer").
#pragma once

#include "scene/InfoPopLayer.h"

#include "layout/LayerLoader.h"

class InfoPopLayerLoader : public eng::LayerLoader {
  public:
    static InfoPopLayerLoader* create() {
        auto* loader = new InfoPopLayerLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) override {
        return InfoPopLayer::create();
    }
};
