// Makes SplashLayer nodes for the layout reader (class name "SplashLayer").
#pragma once

#include "scene/SplashLayer.h"

#include "layout/LayerLoader.h"

class SplashLayerLoader : public eng::LayerLoader {
  public:
    static SplashLayerLoader* create() {
        SplashLayerLoader* loader = new SplashLayerLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node*, eng::LayoutReader*) override { return SplashLayer::create(); }
};
