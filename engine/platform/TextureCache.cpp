/*
 * Shares one Texture2D per full path, through two maps. m_textures owns a reference to each
 * texture, keyed by full path or by a key of the caller's; m_byName is a shortcut from the
 * requested name that skips the path lookup while assets are fixed. The shortcut holds plain
 * pointers, so the methods that replace or drop entries of m_textures clear it too, or it could
 * return a destroyed texture.
 */
#include "platform/TextureCache.h"

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace eng {

TextureCache* TextureCache::getInstance() {
    static TextureCache m_instance;
    return &m_instance;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        log("TEXTURE: no image file named");
        return nullptr;
    }
    FileUtils& files = FileUtils::getInstance();
    const bool fixed = files.areAssetsFixed();
    if (fixed) {
        // A new lookup generation may resolve the same name to another file, so the remembered
        // names are dropped before the search.
        if (m_byNameGeneration != files.getLookupGeneration()) {
            forgetNames();
            m_byNameGeneration = files.getLookupGeneration();
        }
        auto known = m_byName.find(path);
        if (known != m_byName.end()) return known->second;
    }
    std::string fullPath = files.fullPathForFilename(path);
    Texture2D* texture = nullptr;
    auto it = m_textures.find(fullPath);
    if (it != m_textures.end()) {
        texture = it->second.get();
    } else {
        // Built here rather than through create(): the cache may be filled outside any frame.
        texture = new Texture2D();
        // A failure is not remembered, so the next request for the file tries again.
        if (!texture->initWithFile(fullPath)) {
            delete texture; // the image reader has logged why
            return nullptr;
        }
        m_textures[fullPath] = texture;
        // The map has taken its own reference; this gives up the one from construction.
        texture->release();
    }
    if (fixed) m_byName[path] = texture;
    return texture;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (texture && !key.empty()) {
        m_textures[key] = texture;
        forgetNames();
    }
}

Texture2D* TextureCache::textureForKey(const std::string& path) const {
    auto it = m_textures.find(path);
    // The path is tried as a literal key first, which finds textures added under their own key,
    // and only then as a file name.
    if (it == m_textures.end()) it = m_textures.find(FileUtils::getInstance().fullPathForFilename(path));
    return it == m_textures.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    forgetNames();
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // The loop goes on after a match, because one texture may be kept under several keys.
        if (it->second.get() == texture)
            it = m_textures.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& path) {
    forgetNames();
    if (m_textures.erase(path) == 0) m_textures.erase(FileUtils::getInstance().fullPathForFilename(path));
}

void TextureCache::removeUnusedTextures() {
    forgetNames();
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 is the map's own reference. A texture kept under two keys counts 2 and
        // stays, even if nobody else holds it.
        if (it->second->getReferenceCount() == 1)
            it = m_textures.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    forgetNames();
    m_textures.clear();
}

void TextureCache::reloadAllTextures() {
    for (auto& entry : m_textures) entry.second->reload();
}

} // namespace eng
