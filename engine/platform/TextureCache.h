// Textures by file: each picture is opened once and shared by every sprite that shows it.
#pragma once

#include "base/RefPtr.h"
#include "platform/Texture2D.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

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
    // Forgets the textures remembered by name (after any change of m_textures).
    void forgetNames() { m_byName.clear(); }

    std::map<std::string, RefPtr<Texture2D>> m_textures;
    // Only while assets are fixed: the texture addImage found for a name, valid for one lookup
    // generation of the file layer (the name's full path stays the same meanwhile).
    std::unordered_map<std::string, Texture2D*> m_byName;
    uint64_t m_byNameGeneration = 0;
};

} // namespace eng
