// Makes LevelNode nodes for the layout reader (class name "LevelNode").
#pragma once

#include "scene/LevelNode.h"

#include "layout/NodeLoader.h"

class LevelNodeLoader : public eng::NodeLoader {
  public:
    static LevelNodeLoader* create() {
        LevelNodeLoader* loader = new LevelNodeLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node*, eng::LayoutReader*) override { return LevelNode::create(); }
};
