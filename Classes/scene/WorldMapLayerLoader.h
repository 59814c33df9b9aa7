// Makes WorldMapLayer nodes for the layout reader (class name "WorldMapLayer").
#pragma once

#include "scene/WorldMapLayer.h"

#include "layout/LayerLoader.h"

class WorldMapLayerLoader : public eng::LayerLoader {
  public:
    static WorldMapLayerLoader* create() {
        WorldMapLayerLoader* loader = new WorldMapLayerLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node*, eng::LayoutReader*) override { return WorldMapLayer::create(); }
};
