// Makes BombElement views for the layout reader (class name "BombElement").
#pragma once

#include "layout/NodeLoader.h"

class BombElementLoader : public eng::NodeLoader {
public:
    static BombElementLoader* loader();
    eng::Node* createNode(eng::Node* parent, eng::LayoutReader* reader) override;
};
