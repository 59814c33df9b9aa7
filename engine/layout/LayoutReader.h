// Reads a layout file (our own JSON format, docs/layout-format.md) into a node tree.
//
// Every node is made by the loader registered for its class. While the tree is built the
// reader binds each named member to its target (the file's root node or the owner), resolves
// the callbacks of menu items and buttons, hands custom properties to their nodes, tells
// listeners when a node is complete, and fills the file's animation manager; when the tree
// is complete the sequence marked to play by itself starts.
//
// A file that cannot be read, is not valid JSON or breaks the format gives one log line
// "LAYOUT: ..." naming the file and the fault, and nullptr. Members nobody takes, callbacks
// nobody resolves and classes nobody registered are failed consistency checks; loading goes
// on without them.
//
// A "LayoutFile" node includes another layout file: that file is read with its own root and
// its own animation manager, but with the same owner, library, assigner, resolver and
// listener; the including node's properties are then applied on top of the included root.
#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Types.h"
#include "layout/SelectorResolver.h"

#include <memory>
#include <string>

namespace eng {

class AnimationManager;
class LayoutValue;
class MemberVariableAssigner;
class Node;
class NodeLoader;
class NodeLoaderLibrary;
class NodeLoaderListener;
struct LayoutDocument;
struct NodeSpec;

class LayoutReader : public Ref {
  public:
    // The reader retains the library; the assigner, resolver and listener are not retained.
    static LayoutReader* create(NodeLoaderLibrary* library, MemberVariableAssigner* assigner = nullptr,
                                SelectorResolver* resolver = nullptr, NodeLoaderListener* listener = nullptr);
    explicit LayoutReader(NodeLoaderLibrary* library, MemberVariableAssigner* assigner = nullptr,
                          SelectorResolver* resolver = nullptr, NodeLoaderListener* listener = nullptr);
    ~LayoutReader() override;

    // The root of the file's tree (autoreleased), or nullptr. Percentages of the root refer to
    // the design size (Director::getWinSize) unless a parent size is given.
    Node* readNodeGraphFromFile(const std::string& file, Ref* owner = nullptr);
    Node* readNodeGraphFromFile(const std::string& file, Ref* owner, const Size& parentSize);
    // The same from the text of a layout file; `name` stands for the file in messages.
    Node* readNodeGraphFromString(const std::string& text, const std::string& name, Ref* owner = nullptr);
    Node* readNodeGraphFromString(const std::string& text, const std::string& name, Ref* owner,
                                  const Size& parentSize);

    // The animation manager of the last file read (nullptr before the first success).
    AnimationManager* getAnimationManager() const { return m_animationManager.get(); }
    Ref* getOwner() const { return m_owner; }
    NodeLoaderLibrary* getNodeLoaderLibrary() const { return m_library.get(); }

    // --- for loaders, while a file is being read ---
    // Logs "LAYOUT: "<file>": <what>" (once per read) and marks the read as failed.
    void reportError(const std::string& what);
    // Logs "LAYOUT: "<file>": <what>" for an asset the file names but that is missing; the
    // reading goes on.
    void reportMissingAsset(const std::string& what);
    // The node being made (for loaders whose nodes need properties at creation).
    const NodeSpec* getCurrentNodeSpec() const { return m_currentSpec; }
    // The file being read (the innermost one while an included file is read).
    const std::string& getCurrentFile() const;
    // The root node of the file being read (nullptr until it is made).
    Node* getCurrentRoot() const;
    // The callback a node's "callback" / "callbackOf" properties name: empty when the node
    // names none; a name nobody resolves is a failed consistency check and gives empty too.
    MenuCallback resolveMenuCallback(const NodeSpec& spec);
    ControlCallback resolveControlCallback(const NodeSpec& spec);
    // Typed reads of optional class properties: true when the property is absent (out is
    // left alone) or has the right type; false (after reportError) when its type is wrong.
    bool optionalBool(const NodeSpec& spec, const char* key, bool& out);
    bool optionalInt(const NodeSpec& spec, const char* key, int& out);
    bool optionalFloat(const NodeSpec& spec, const char* key, float& out);
    bool optionalString(const NodeSpec& spec, const char* key, std::string& out);
    // The same without a copy: `out` points at the text in the spec (left alone when absent).
    bool optionalString(const NodeSpec& spec, const char* key, const std::string*& out);
    bool optionalColor(const NodeSpec& spec, const char* key, Color3B& out);
    bool optionalRect(const NodeSpec& spec, const char* key, Rect& out);
    bool optionalSize(const NodeSpec& spec, const char* key, Size& out);

    static constexpr const char* INCLUDE_CLASS = "LayoutFile";

  private:
    // One file being read. The names and the document belong to the caller of buildDocument
    // and outlive the frame.
    struct Frame {
        const std::string* file = nullptr;
        const std::shared_ptr<const LayoutDocument>* doc = nullptr;
        Node* root = nullptr;
        RefPtr<AnimationManager> manager;
    };
    static constexpr size_t MAX_INCLUDE_DEPTH = 8;

    Node* readTopLevel(const std::string& text, bool fromFile, const std::string& name, Ref* owner,
                       const Size& parentSize);
    Node* buildDocument(const std::shared_ptr<const LayoutDocument>& doc, const std::string& file,
                        const Size& parentSize, RefPtr<AnimationManager>& managerOut);
    Node* buildNode(const NodeSpec& spec, Node* parent, const Size& parentSize, bool isRoot);
    Node* buildInclude(const NodeSpec& spec, const Size& parentSize);
    // The loader of plain nodes, for included files and classes without a loader.
    NodeLoader* plainLoader();
    void loadSpriteSheets(const LayoutDocument& doc);
    void assignMember(Node* node, const NodeSpec& spec);
    void assignCustomProperties(Node* node, const NodeSpec& spec);
    Ref* targetOf(bool ownerTarget) const;
    bool callbackName(const NodeSpec& spec, std::string& name, bool& ownerTarget);
    std::string where(const NodeSpec& spec) const;

    RefPtr<NodeLoaderLibrary> m_library;
    MemberVariableAssigner* m_assigner;
    SelectorResolver* m_resolver;
    NodeLoaderListener* m_listener;
    RefPtr<NodeLoader> m_plainLoader;

    Ref* m_owner = nullptr;
    RefPtr<AnimationManager> m_animationManager;
    // The files being read, innermost last: m_frames[0 .. m_depth).
    Frame m_frames[MAX_INCLUDE_DEPTH];
    size_t m_depth = 0;
    const NodeSpec* m_currentSpec = nullptr;
    bool m_failed = false;
    bool m_errorLogged = false;
};

} // namespace eng
