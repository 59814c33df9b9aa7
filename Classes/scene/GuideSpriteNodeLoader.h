// Makes the text box of a tutorial step for the layout reader (class name "GuideSprite").
#pragma once

#include "scene/GuideSpriteNode.h"

#include "layout/NodeLoader.h"

class GuideSpriteNodeLoader : public eng::NodeLoader {
  public:
    static GuideSpriteNodeLoader* create() {
        auto* loader = new GuideSpriteNodeLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) override {
        return GuideSpriteNode::create();
    }
};
