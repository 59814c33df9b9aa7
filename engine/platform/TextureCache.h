// Textures by file: each picture is opened once and shared by every sprite that shows it.
#pragma once

#include "base/RefPtr.h"
#include "platform/Texture2D.h"

#include <map>
#include <string>

namespace eng {

class TextureCache {
public:
    static TextureCache* getInstance();

    // The texture of an asset (found through the search paths), loaded on first use.
    // nullptr and one log line when the file is missing or not a readable image.
    Texture2D* addImage(const std::string& path);
    // Keeps a texture made elsewhere under a key of its own.
    void addTexture(Texture2D* texture, const std::string& key);
    // The cached texture of an asset or key; nullptr when it is not loaded.
    Texture2D* textureForKey(const std::string& path) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& path);
    // Drops the textures nobody else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    // Forgets decoded pixels and backend state of every texture (after the GL context was lost).
    void reloadAllTextures();

    size_t getTextureCount() const { return m_textures.size(); }

private:
    TextureCache() = default;
    std::map<std::string, RefPtr<Texture2D>> m_textures;
};

} // namespace eng
