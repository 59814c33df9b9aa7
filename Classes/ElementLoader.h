// Makes Element views for the layout reader (class name "Element").
#pragma once

#include "layout/NodeLoader.h"

class ElementLoader : public eng::NodeLoader {
public:
    static ElementLoader* loader();
    eng::Node* createNode(eng::Node* parent, eng::LayoutReader* reader) override;
};
