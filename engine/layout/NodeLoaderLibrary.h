// The loaders a layout reader may use, by class name. create() comes with a loader for every
// engine class a layout file can name; games register their own classes on top.
#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"

#include <unordered_map>
#include <string>

namespace eng {

class NodeLoader;

class NodeLoaderLibrary : public Ref {
  public:
    // With the engine's loaders ("Node", "Layer", "LayerColor", "Sprite", ...).
    static NodeLoaderLibrary* create();
    // With no loader at all.
    static NodeLoaderLibrary* createEmpty();

    // Registers (or replaces) the loader of a class; the library retains it.
    void registerNodeLoader(const std::string& className, NodeLoader* loader);
    void unregisterNodeLoader(const std::string& className);
    NodeLoader* getNodeLoader(const std::string& className) const;
    void registerDefaultNodeLoaders();

  protected:
    NodeLoaderLibrary() = default;

  private:
    std::unordered_map<std::string, RefPtr<NodeLoader>> m_loaders;
};

} // namespace eng
