// Makes the map HUD for the layout reader (class name "WorldMapUILayer").
#pragma once

#include "scene/WorldMapUILayer.h"

#include "layout/LayerLoader.h"

class WorldMapUILayerLoader : public eng::LayerLoader {
  public:
    static WorldMapUILayerLoader* create() {
        auto* loader = new WorldMapUILayerLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) override {
        return WorldMapUILayer::create();
    }
};
