// Sprite frames by name, mostly loaded from sprite sheets: one picture holding many frames
// and a JSON file naming each frame's rectangle (the format is in docs/sprite-sheet-format.md).
#pragma once

#include "base/RefPtr.h"
#include "scene/SpriteFrame.h"

#include <map>
#include <set>
#include <string>

namespace eng {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Adds every frame of a sheet (an asset name). A sheet already loaded is not read again.
    // false and one log line naming the file when it is missing or damaged; then no frame of
    // it is added.
    bool addSpriteFramesWithFile(const std::string& sheetFile);
    // The same for sheet text already in memory; `sheetPath` names it in log lines and
    // its folder is where the picture is looked for first.
    bool addSpriteFramesWithData(const std::string& text, const std::string& sheetPath);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // nullptr when no frame has the name.
    SpriteFrame* spriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& sheetFile);
    void removeSpriteFrames();

    size_t getSpriteFrameCount() const { return m_frames.size(); }

private:
    SpriteFrameCache() = default;

    std::map<std::string, RefPtr<SpriteFrame>> m_frames;
    // Frame names by the full path of the sheet they came from.
    std::map<std::string, std::set<std::string>> m_sheets;
};

} // namespace eng
