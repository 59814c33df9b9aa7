// Makes ReduceHp views for the layout reader (class name "ReduceHp").
#pragma once

#include "layout/NodeLoader.h"

class ReduceHpLoader : public eng::NodeLoader {
public:
    static ReduceHpLoader* loader();
    eng::Node* createNode(eng::Node* parent, eng::LayoutReader* reader) override;
};
