/*
 * Builds a node tree from a layout document and connects it to the game's code. The public read
 * functions meet in readTopLevel(), which obtains the document and hands it to buildDocument();
 * that opens a frame for the file and lets buildNode() recurse through the specs, with includes
 * coming back to buildDocument() one frame deeper. The top entry of m_frames tells which file,
 * root and animation manager the current node belongs to. A hard error goes through reportError(),
 * whose m_failed flag makes the whole read return nullptr, while unbound members and callbacks
 * only assert.
 */
#include "layout/LayoutReader.h"

#include "base/Log.h"
#include "director/Director.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutDocument.h"
#include "layout/LayoutDocumentCache.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/NodeLoader.h"
#include "layout/NodeLoaderLibrary.h"
#include "layout/NodeLoaderListener.h"
#include "platform/FileUtils.h"
#include "scene/Node.h"
#include "scene/SpriteFrameCache.h"

#include <cmath>
#include <memory>
#include <typeinfo>
#include <vector>

namespace eng {

namespace {
const char* targetName(bool ownerTarget) {
    return ownerTarget ? "owner" : "root";
}

// The node as the listener of its own loading, or nullptr. Whether it is one depends on its
// class alone, so the answer is remembered per class and the cast is made only for nodes
// that are listeners.
NodeLoaderListener* selfListener(Node* node) {
    // The node must not be null, as typeid of a null dereference throws. The list is per thread
    // and so needs no lock; it gains one entry for each new class and is searched linearly.
    struct Known {
        const std::type_info* type;
        bool listens;
    };
    thread_local std::vector<Known> known;
    const std::type_info* type = &typeid(*node);
    for (const Known& k : known)
        if (k.type == type)
            return k.listens ? dynamic_cast<NodeLoaderListener*>(node) : nullptr;
    auto* listener = dynamic_cast<NodeLoaderListener*>(node);
    known.push_back({type, listener != nullptr});
    return listener;
}
} // namespace

LayoutReader* LayoutReader::create(NodeLoaderLibrary* library, MemberVariableAssigner* assigner,
                                   SelectorResolver* resolver, NodeLoaderListener* listener) {
    auto* r = new LayoutReader(library, assigner, resolver, listener);
    r->autorelease();
    return r;
}

LayoutReader::LayoutReader(NodeLoaderLibrary* library, MemberVariableAssigner* assigner,
                           SelectorResolver* resolver, NodeLoaderListener* listener)
    : m_library(library), m_assigner(assigner), m_resolver(resolver), m_listener(listener) {
    // Only the library is replaced when null; the assigner, resolver and listener may stay null
    // and are tested before each use.
    if (!m_library)
        m_library = NodeLoaderLibrary::create();
}

NodeLoader* LayoutReader::plainLoader() {
    // Made when first needed: most files include no other file and name known classes.
    if (!m_plainLoader)
        m_plainLoader = NodeLoader::create();
    return m_plainLoader.get();
}

LayoutReader::~LayoutReader() = default;

Node* LayoutReader::readNodeGraphFromFile(const std::string& file, Ref* owner) {
    // Without a given size, percentages on the root node are measured against the window.
    return readNodeGraphFromFile(file, owner, Director::getInstance()->getWinSize());
}

Node* LayoutReader::readNodeGraphFromFile(const std::string& file, Ref* owner, const Size& parentSize) {
    return readTopLevel(std::string(), true, file, owner, parentSize);
}

Node* LayoutReader::readNodeGraphFromString(const std::string& text, const std::string& name, Ref* owner) {
    return readNodeGraphFromString(text, name, owner, Director::getInstance()->getWinSize());
}

Node* LayoutReader::readNodeGraphFromString(const std::string& text, const std::string& name, Ref* owner,
                                            const Size& parentSize) {
    return readTopLevel(text, false, name, owner, parentSize);
}

Node* LayoutReader::readTopLevel(const std::string& givenText, bool fromFile, const std::string& name,
                                 Ref* owner, const Size& parentSize) {
    // One reader has one owner, one failure flag and one stack of frames, so a nested read would
    // overwrite the state of the running one. Nested files have to come in as include nodes.
    if (m_depth > 0) {
        ENG_ASSERT(false, "LayoutReader: a reader cannot start a file while it reads another");
        return nullptr;
    }
    RefPtr<LayoutReader> keep(this); // a loader or listener may drop the last reference meanwhile
    m_owner = owner;
    m_failed = false;
    m_errorLogged = false;

    std::shared_ptr<const LayoutDocument> doc;
    std::string error;
    if (fromFile) {
        // Parsed files are shared through the document cache; a damaged one fails (and is
        // logged) again on every request.
        LayoutDocumentCache::Result result = LayoutDocumentCache::Result::Unreadable;
        // An empty name is not looked up at all and is reported as unreadable.
        if (!name.empty())
            result = LayoutDocumentCache::getInstance().loadAsset(name, doc, error);
        if (result == LayoutDocumentCache::Result::Unreadable) {
            log("LAYOUT: \"%s\": the file cannot be read", name.c_str());
            return nullptr;
        }
    } else {
        // A document from text belongs to this call alone: it is parsed every time and does not
        // enter the cache.
        auto parsed = std::make_shared<LayoutDocument>();
        if (parseLayoutDocument(givenText, *parsed, error))
            doc = std::move(parsed);
    }
    // Reached by damaged files from the cache as well as by text that did not parse; in both cases
    // `error` holds the reason.
    if (!doc) {
        log("LAYOUT: \"%s\": %s", name.c_str(), error.c_str());
        return nullptr;
    }
    RefPtr<AnimationManager> manager;
    Node* root = buildDocument(doc, name, parentSize, manager);
    if (!root)
        return nullptr;
    // Only the top-level file's manager is kept here, and only after success; a failed read
    // returns before this line.
    m_animationManager = manager;
    return root;
}

Node* LayoutReader::buildDocument(const std::shared_ptr<const LayoutDocument>& docPtr, const std::string& file,
                                  const Size& parentSize, RefPtr<AnimationManager>& managerOut) {
    const LayoutDocument& doc = *docPtr;
    // The depth grows before anything is built, so getCurrentFile() and targetOf() already refer
    // to this file while its sheets and nodes load.
    Frame& frame = m_frames[m_depth++];
    // The frame only borrows the caller's string and document pointer. Both outlive it, because
    // the frame is closed before this function returns.
    frame.file = &file;
    frame.doc = &docPtr;
    frame.root = nullptr;
    frame.manager = AnimationManager::create();
    // The manager shares the document's sequences and tracks instead of copying them.
    frame.manager->setSequences(std::shared_ptr<const std::vector<SequenceSpec>>(docPtr, &doc.sequences));
    frame.manager->reserveTracks(doc.trackCount);
    loadSpriteSheets(doc);
    Node* root = m_failed ? nullptr : buildNode(doc.root, nullptr, parentSize, true);
    // The manager is taken out before the frame is reset, and the frame is closed on failure too,
    // so m_depth is correct again for the including file.
    RefPtr<AnimationManager> manager = std::move(m_frames[m_depth - 1].manager);
    m_frames[--m_depth] = Frame();
    if (!root || m_failed)
        return nullptr;

    int autoPlay = doc.autoPlaySequence();
    // A node that started a sequence of its own while loading keeps it.
    if (autoPlay >= 0 && manager->getRunningSequenceName().empty())
        manager->runAnimationsForSequenceNamed(doc.sequences[static_cast<size_t>(autoPlay)].name);
    managerOut = manager;
    return root;
}

std::string LayoutReader::where(const NodeSpec& spec) const {
    std::string w = "node of class \"" + spec.className + "\"";
    if (!spec.name.empty())
        w += " named \"" + spec.name + "\"";
    else if (!spec.member.empty())
        w += " bound as \"" + spec.member + "\"";
    return w;
}

// Works in a fixed order: create the node, apply its properties, build and add its children, bind
// it, register its tracks, then tell the listeners. Children are therefore bound and announced
// before their parent. nullptr means the whole read has failed, and callers pass it straight up.
Node* LayoutReader::buildNode(const NodeSpec& spec, Node* parent, const Size& parentSize, bool isRoot) {
    NodeLoader* loader = nullptr;
    Node* node = nullptr;
    const bool include = spec.className == INCLUDE_CLASS;
    if (include) {
        // The included file's root becomes this very node, with no wrapper around it. Its loader
        // and listeners already ran inside the inner file, so those steps are skipped below and
        // the plain loader only fills the variable.
        node = buildInclude(spec, parentSize);
        if (!node)
            return nullptr;
        loader = plainLoader();
    } else {
        loader = m_library->getNodeLoader(spec.className);
        if (!loader) {
            std::string msg = "LAYOUT: no loader registered for class \"" + spec.className + "\" in \"" +
                              getCurrentFile() + "\"";
            ENG_ASSERT(false, msg.c_str());
            // If the assert lets the run go on, the base class is tried, then the plain loader. A
            // spec with class "Foo" and no base class thus becomes a "Node".
            loader = m_library->getNodeLoader(spec.baseClass.empty() ? "Node" : spec.baseClass);
            if (!loader)
                loader = plainLoader();
        }
        // The spec is exposed through the reader only during createNode(), for loaders that need
        // properties to construct the node.
        m_currentSpec = &spec;
        node = loader->createNode(parent, this);
        m_currentSpec = nullptr;
        // Tested before the null check, so a loader that reported an error ends the read, while
        // one that merely returned nothing gets a plain node instead.
        if (m_failed)
            return nullptr;
        if (!node) {
            std::string msg = "LAYOUT: the loader of class \"" + spec.className + "\" made no node";
            ENG_ASSERT(false, msg.c_str());
            loader = plainLoader();
            node = Node::create();
        }
    }
    // Holds the node and loader for the rest of the function, since the loader and listener calls
    // below may release other references to them.
    RefPtr<Node> keep(node);
    RefPtr<NodeLoader> keepLoader(loader);
    Frame& frame = m_frames[m_depth - 1];
    // The root is entered before its properties are applied, so callbacks and members aimed at
    // "root" can already find it, including those of the root itself.
    if (isRoot) {
        frame.root = node;
        frame.manager->setRootNode(node);
        node->setUserObject(frame.manager.get());
    }

    // When the loader has already reported a precise reason, this general message is not logged,
    // because only the first error is.
    if (!include && !loader->onApplyProperties(node, spec, parentSize, this)) {
        reportError(where(spec) + ": bad properties");
        return nullptr;
    }
    // Catches a loader that reported an error but still returned true.
    if (m_failed)
        return nullptr;
    // For an include this comes after the inner file was built, so the including spec's values are
    // applied on top of the inner root's own.
    NodeLoader::applyCommonProperties(node, spec, parentSize);
    assignCustomProperties(node, spec);

    for (const NodeSpec& childSpec : spec.children) {
        // The content size is read after the node's properties were applied, so percentages of a
        // child refer to the final size: in a node 200 points wide, a width of 50 percent is 100
        // points.
        Node* child = buildNode(childSpec, node, node->getContentSize(), false);
        if (!child)
            return nullptr;
        node->addChild(child, childSpec.z);
    }
    // An include has closed its own frame by now, so its root is bound to the root of the
    // including file, not to itself.
    assignMember(node, spec);
    // Each track pointer shares ownership of the whole document, so tracks stay valid in the
    // manager even after the cache forgets the file.
    for (const NodeTrack& t : spec.tracks)
        frame.manager->addTrack(node, t.sequence, std::shared_ptr<const KeyframeTrack>(*frame.doc, &t.track));

    if (!include) {
        if (auto* self = selfListener(node))
            self->onNodeLoaded(node, loader);
        if (m_listener)
            m_listener->onNodeLoaded(node, loader);
    }
    // A listener may have reported an error as well, so the flag is checked a last time.
    return m_failed ? nullptr : node;
}

Node* LayoutReader::buildInclude(const NodeSpec& spec, const Size& parentSize) {
    std::string file;
    // A value of the wrong type has been reported already. A missing key leaves the text empty and
    // gets the same message as an empty one below.
    if (!optionalString(spec, "file", file))
        return nullptr;
    if (file.empty()) {
        reportError(where(spec) + ": 'file' names no layout file");
        return nullptr;
    }
    // m_depth counts the files open now, so this must be checked before buildDocument() takes the
    // next frame.
    if (m_depth >= MAX_INCLUDE_DEPTH) {
        reportError("layout files included too deeply at \"" + file + "\"");
        return nullptr;
    }
    // Compares names as written against every open file: if a includes b and b names a again, the
    // match is the first frame. A loop that spells the same file differently is ended by the depth
    // limit.
    for (size_t i = 0; i < m_depth; ++i) {
        if (*m_frames[i].file == file) {
            reportError("\"" + file + "\" includes itself");
            return nullptr;
        }
    }
    std::shared_ptr<const LayoutDocument> doc;
    std::string error;
    switch (LayoutDocumentCache::getInstance().loadAsset(file, doc, error)) {
    case LayoutDocumentCache::Result::Unreadable:
        reportError("the included file \"" + file + "\" cannot be read");
        return nullptr;
    case LayoutDocumentCache::Result::Damaged:
        reportError("included \"" + file + "\": " + error);
        return nullptr;
    case LayoutDocumentCache::Result::Ok:
        break;
    }
    // The document stays alive while its nodes are built, whatever happens to the cache.
    RefPtr<AnimationManager> manager;
    return buildDocument(doc, file, parentSize, manager);
}

void LayoutReader::loadSpriteSheets(const LayoutDocument& doc) {
    // A sheet that cannot be read is logged by the cache; the pictures from it are then
    // reported missing one by one.
    for (const std::string& sheet : doc.spriteSheets)
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
}

// Unlike reportError(), this leaves m_failed alone, so the layout is still built without the
// picture.
void LayoutReader::reportMissingAsset(const std::string& what) {
    log("LAYOUT: \"%s\": %s", getCurrentFile().c_str(), what.c_str());
}

// May return nullptr: the owner can be null, and the root is unknown until its createNode() has
// returned.
Ref* LayoutReader::targetOf(bool ownerTarget) const {
    if (ownerTarget)
        return m_owner;
    return m_depth == 0 ? nullptr : m_frames[m_depth - 1].root;
}

void LayoutReader::assignMember(Node* node, const NodeSpec& spec) {
    if (spec.member.empty())
        return;
    const bool ownerTarget = spec.memberTarget == LayoutTarget::Owner;
    Ref* target = targetOf(ownerTarget);
    bool taken = false;
    // The target itself is asked first and the shared assigner only if it declines. A null target
    // makes the cast null, so the question goes directly to the shared assigner.
    if (auto* own = dynamic_cast<MemberVariableAssigner*>(target))
        taken = own->onAssignMember(target, spec.member.c_str(), node);
    if (!taken && m_assigner)
        taken = m_assigner->onAssignMember(target, spec.member.c_str(), node);
    if (!taken) {
        std::string msg = "LAYOUT: member \"" + spec.member + "\" of \"" + getCurrentFile() +
                          "\" not bound by its " + targetName(ownerTarget);
        ENG_ASSERT(false, msg.c_str());
    }
}

void LayoutReader::assignCustomProperties(Node* node, const NodeSpec& spec) {
    for (const auto& entry : spec.custom) {
        bool taken = false;
        // Here the node itself is asked first, not the root or owner, because custom properties
        // belong to the node that carries them.
        if (auto* own = dynamic_cast<MemberVariableAssigner*>(node))
            taken = own->onAssignCustomProperty(node, entry.first.c_str(), entry.second);
        if (!taken && m_assigner)
            taken = m_assigner->onAssignCustomProperty(node, entry.first.c_str(), entry.second);
        if (!taken) {
            std::string msg = "LAYOUT: custom property \"" + entry.first + "\" of a \"" + spec.className +
                              "\" in \"" + getCurrentFile() + "\" not taken";
            ENG_ASSERT(false, msg.c_str());
        }
    }
}

// False means a reported error. True with an empty name means the node has no callback, which is
// allowed; without 'callbackOf' the root is the target.
bool LayoutReader::callbackName(const NodeSpec& spec, std::string& name, bool& ownerTarget) {
    name.clear();
    ownerTarget = false;
    if (!optionalString(spec, "callback", name))
        return false;
    std::string of;
    if (!optionalString(spec, "callbackOf", of))
        return false;
    if (!of.empty() && of != "root" && of != "owner") {
        reportError(where(spec) + ": 'callbackOf' must be \"root\" or \"owner\"");
        return false;
    }
    ownerTarget = of == "owner";
    return true;
}

MenuCallback LayoutReader::resolveMenuCallback(const NodeSpec& spec) {
    std::string name;
    bool ownerTarget = false;
    // An empty result can mean a bad property or simply no callback; only the first case marks the
    // read as failed.
    if (!callbackName(spec, name, ownerTarget) || name.empty())
        return nullptr;
    Ref* target = targetOf(ownerTarget);
    MenuCallback cb;
    if (auto* own = dynamic_cast<SelectorResolver*>(target))
        cb = own->onResolveMenuSelector(target, name.c_str());
    // The shared resolver is also the only one asked when the target is null or is no resolver.
    if (!cb && m_resolver)
        cb = m_resolver->onResolveMenuSelector(target, name.c_str());
    if (!cb) {
        std::string msg = "LAYOUT: menu callback \"" + name + "\" of \"" + getCurrentFile() +
                          "\" not resolved by its " + targetName(ownerTarget);
        ENG_ASSERT(false, msg.c_str());
    }
    return cb;
}

ControlCallback LayoutReader::resolveControlCallback(const NodeSpec& spec) {
    std::string name;
    bool ownerTarget = false;
    if (!callbackName(spec, name, ownerTarget) || name.empty())
        return nullptr;
    Ref* target = targetOf(ownerTarget);
    ControlCallback cb;
    if (auto* own = dynamic_cast<SelectorResolver*>(target))
        cb = own->onResolveControlSelector(target, name.c_str());
    // Same order as for menu callbacks: the target first, then the shared resolver.
    if (!cb && m_resolver)
        cb = m_resolver->onResolveControlSelector(target, name.c_str());
    if (!cb) {
        std::string msg = "LAYOUT: control callback \"" + name + "\" of \"" + getCurrentFile() +
                          "\" not resolved by its " + targetName(ownerTarget);
        ENG_ASSERT(false, msg.c_str());
    }
    return cb;
}

void LayoutReader::reportError(const std::string& what) {
    m_failed = true;
    // The flag is cleared once per top-level read, so a failure passing up through several nodes
    // and files gives one log line, the one nearest its cause.
    if (m_errorLogged)
        return;
    m_errorLogged = true;
    std::string file = getCurrentFile();
    std::string chain;
    // Walks from the direct includer out to the top file. With frames a, b, c the error is logged
    // for c, followed by b and then a; with one frame or none the chain stays empty.
    for (size_t i = m_depth; i-- > 1;)
        chain += " (included from \"" + *m_frames[i - 1].file + "\")";
    log("LAYOUT: \"%s\": %s%s", file.c_str(), what.c_str(), chain.c_str());
}

const std::string& LayoutReader::getCurrentFile() const {
    // Gives the returned reference something to refer to between reads. During a read it refers to
    // the frame's string and must not be kept after that file is finished.
    static const std::string none;
    return m_depth == 0 ? none : *m_frames[m_depth - 1].file;
}

Node* LayoutReader::getCurrentRoot() const {
    return m_depth == 0 ? nullptr : m_frames[m_depth - 1].root;
}

namespace {
// Shared rule of the typed getters: a missing key is a success that leaves the output as the
// caller preset it, and a wrong value is reported and also leaves it unchanged. `get` runs only
// after `check` passed, so it may rely on the type and length.
template <typename Check, typename Get>
bool optionalTyped(LayoutReader* reader, const NodeSpec& spec, const char* key, const char* kind, Check check,
                   Get get) {
    const LayoutValue* v = spec.property(key);
    if (!v)
        return true;
    if (!check(*v)) {
        reader->reportError("node of class \"" + spec.className + "\": '" + key + "' must be " + kind);
        return false;
    }
    get(*v);
    return true;
}
} // namespace

bool LayoutReader::optionalBool(const NodeSpec& spec, const char* key, bool& out) {
    return optionalTyped(
        this, spec, key, "true or false", [](const LayoutValue& v) { return v.isBool(); },
        [&](const LayoutValue& v) { out = v.asBool(); });
}

bool LayoutReader::optionalInt(const NodeSpec& spec, const char* key, int& out) {
    // The value must survive the conversion to int: 3.0 passes, while 3.5 equals no integer and is
    // refused.
    return optionalTyped(
        this, spec, key, "an integer",
        [](const LayoutValue& v) { return v.isNumber() && static_cast<double>(v.asInt(0)) == v.asNumber(); },
        [&](const LayoutValue& v) { out = v.asInt(); });
}

bool LayoutReader::optionalFloat(const NodeSpec& spec, const char* key, float& out) {
    // The bound also refuses infinities and NaN, since their comparison with it is false.
    return optionalTyped(
        this, spec, key, "a number",
        [](const LayoutValue& v) { return v.isNumber() && std::abs(v.asNumber()) < 1e9; },
        [&](const LayoutValue& v) { out = v.asFloat(); });
}

bool LayoutReader::optionalString(const NodeSpec& spec, const char* key, std::string& out) {
    return optionalTyped(
        this, spec, key, "a text", [](const LayoutValue& v) { return v.isString(); },
        [&](const LayoutValue& v) { out = v.asString(); });
}

bool LayoutReader::optionalString(const NodeSpec& spec, const char* key, const std::string*& out) {
    // Hands out the address of the string inside the spec to save a copy, so it is valid only as
    // long as the document is.
    return optionalTyped(
        this, spec, key, "a text", [](const LayoutValue& v) { return v.isString(); },
        [&](const LayoutValue& v) { out = &v.asString(); });
}

bool LayoutReader::optionalColor(const NodeSpec& spec, const char* key, Color3B& out) {
    return optionalTyped(
        this, spec, key, "[r, g, b] with 0..255",
        [](const LayoutValue& v) {
            // The length is checked first because the getter indexes three elements. A part such
            // as 128.5 is refused since its cast gives 128, and testing the range before the cast
            // keeps the value within int.
            if (!v.isNumberList(3))
                return false;
            for (const LayoutValue& c : v.asList())
                if (c.asNumber() < 0 || c.asNumber() > 255 || c.asNumber() != static_cast<int>(c.asNumber()))
                    return false;
            return true;
        },
        [&](const LayoutValue& v) {
            const auto& l = v.asList();
            out = Color3B(static_cast<uint8_t>(l[0].asInt()), static_cast<uint8_t>(l[1].asInt()),
                          static_cast<uint8_t>(l[2].asInt()));
        });
}

bool LayoutReader::optionalRect(const NodeSpec& spec, const char* key, Rect& out) {
    return optionalTyped(
        this, spec, key, "[x, y, width, height]",
        [](const LayoutValue& v) {
            if (!v.isNumberList(4))
                return false;
            for (const LayoutValue& c : v.asList())
                if (std::abs(c.asNumber()) > 1e6)
                    return false;
            // Only width and height must not be negative; x and y may be, down to -1e6.
            return v.asList()[2].asNumber() >= 0 && v.asList()[3].asNumber() >= 0;
        },
        [&](const LayoutValue& v) {
            const auto& l = v.asList();
            out = Rect(l[0].asFloat(), l[1].asFloat(), l[2].asFloat(), l[3].asFloat());
        });
}

bool LayoutReader::optionalSize(const NodeSpec& spec, const char* key, Size& out) {
    return optionalTyped(
        this, spec, key, "[width, height]",
        [](const LayoutValue& v) {
            // Zero is accepted for either side, as is exactly 1e6.
            if (!v.isNumberList(2))
                return false;
            for (const LayoutValue& c : v.asList())
                if (c.asNumber() < 0 || c.asNumber() > 1e6)
                    return false;
            return true;
        },
        [&](const LayoutValue& v) { out = Size(v.asList()[0].asFloat(), v.asList()[1].asFloat()); });
}

} // namespace eng
