// Told when a node of a layout file has been built: its properties are set, its children are
// built and added, and the members of its subtree are bound. A node that implements this
// interface hears about itself; the reader's own listener hears about every node.
#pragma once

namespace eng {

class Node;
class NodeLoader;

class NodeLoaderListener {
  public:
    virtual ~NodeLoaderListener() = default;
    virtual void onNodeLoaded(Node* node, NodeLoader* loader) = 0;
};

} // namespace eng
