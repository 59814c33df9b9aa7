// Makes ExitWP8PopWindow nodes for the layout reader (class name "ExitPopWindow").
#pragma once

#include "scene/ExitWP8PopWindow.h"

#include "layout/LayerLoader.h"

class ExitWP8PopWindowLoader : public eng::LayerLoader {
  public:
    static ExitWP8PopWindowLoader* create() {
        ExitWP8PopWindowLoader* loader = new ExitWP8PopWindowLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node*, eng::LayoutReader*) override { return ExitWP8PopWindow::create(); }
};
