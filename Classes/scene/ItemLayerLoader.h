// Makes item bars for the layout reader (class name "ItemLayer").
#pragma once

#include "layout/LayerLoader.h"

class ItemLayerLoader : public eng::LayerLoader {
public:
    static ItemLayerLoader* loader();
    eng::Node* createNode(eng::Node* parent, eng::LayoutReader* reader) override;
};
