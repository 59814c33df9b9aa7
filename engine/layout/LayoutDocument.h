// A layout file parsed but not yet built: the node tree with every property checked for its
// type, the sprite sheets the file needs, and the animation sequences with their keyframes.
// Parsing never touches the engine's objects, so a damaged file is found before anything is
// made. The file format is described in docs/layout-format.md.
#pragma once

#include "base/Types.h"
#include "layout/Keyframe.h"
#include "layout/LayoutValue.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// A length in points, or a percentage of the parent's width or height.
struct LayoutLength {
    float value = 0;
    bool percent = false;

    float resolve(float parentLength) const { return percent ? parentLength * value / 100.0f : value; }
};

// The parent corner a position is measured from; offsets point into the parent.
enum class LayoutCorner { BottomLeft, TopLeft, TopRight, BottomRight, Center };

// Whose member a node becomes, and whose function a callback calls.
enum class LayoutTarget {
    Root,  // the root node of the file the node is in
    Owner, // the owner object given to the reader
};

// The animated properties of one node in one sequence.
struct NodeTrack {
    size_t sequence = 0; // index into LayoutDocument::sequences
    KeyframeTrack track;
};

struct NodeSpec {
    std::string className;
    std::string baseClass; // built instead when className has no loader ("Node" when empty)
    std::string name;

    std::string member; // bound to the target when not empty
    LayoutTarget memberTarget = LayoutTarget::Root;

    std::optional<int> tag;
    int z = 0;

    std::optional<LayoutLength> x, y;
    LayoutCorner corner = LayoutCorner::BottomLeft;
    std::optional<Vec2> anchor;
    std::optional<Vec2> scale;
    std::optional<float> rotation;
    std::optional<uint8_t> opacity;
    std::optional<Color3B> color;
    std::optional<bool> visible;
    std::optional<LayoutLength> width, height;
    std::optional<bool> cascadeOpacity, cascadeColor;

    // Properties only some classes know (text, image, callback ...), checked by their loaders.
    // Looked up by plain C strings without building a std::string.
    std::map<std::string, LayoutValue, std::less<>> properties;
    // Properties handed to the node itself (custom classes), in name order.
    std::map<std::string, LayoutValue> custom;

    std::vector<NodeSpec> children;
    std::vector<NodeTrack> tracks;

    // A class-specific property, or nullptr.
    const LayoutValue* property(std::string_view key) const {
        auto it = properties.find(key);
        return it == properties.end() ? nullptr : &it->second;
    }
    const LayoutValue* property(const char* key) const { return property(std::string_view(key)); }
    const LayoutValue* property(const std::string& key) const { return property(std::string_view(key)); }
};

struct SequenceSpec {
    std::string name;
    float duration = 0;
    bool autoPlay = false;
    std::string next; // sequence that starts when this one completes ("" for none)
};

struct LayoutDocument {
    int version = 0;
    std::vector<std::string> spriteSheets;
    std::vector<SequenceSpec> sequences;
    NodeSpec root;
    // How many tracks all nodes together have.
    size_t trackCount = 0;

    // The index of a sequence by name, or -1.
    int findSequence(const std::string& name) const;
    // The sequence marked to play by itself, or -1.
    int autoPlaySequence() const;
};

// Parses the text of a layout file. On failure returns false and sets `error` to a short
// reason ("line 3: ...", "node root/children[1]: ...").
bool parseLayoutDocument(const std::string& text, LayoutDocument& out, std::string& error);

} // namespace eng
