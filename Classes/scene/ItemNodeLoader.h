// Makes ItemNode slots for the layout reader (class name "ItemNode").
#pragma once

#include "layout/NodeLoader.h"

class ItemNodeLoader : public eng::NodeLoader {
public:
    static ItemNodeLoader* loader();
    eng::Node* createNode(eng::Node* parent, eng::LayoutReader* reader) override;
};
