/*
 * Creates textures from a file, from memory or as render targets, and decodes file pixels late. A
 * file texture passes from header only to decoded or failed, and reload() takes it back to header
 * only. The version number rises with pixel or sampling changes, which tells a backend that its
 * uploaded copy is out of date.
 */
#include "platform/Texture2D.h"

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace eng {

Texture2D* Texture2D::createWithFile(const std::string& fullPath) {
    auto* texture = new Texture2D();
    if (!texture->initWithFile(fullPath)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool Texture2D::initWithFile(const std::string& fullPath) {
    ImageHeader header;
    if (!Image::readFileHeader(fullPath, header)) return false;
    m_path = fullPath;
    m_format = header.format;
    m_width = header.width;
    m_height = header.height;
    m_hasAlpha = header.hasAlpha;
    return true;
}

Texture2D* Texture2D::createWithData(int width, int height, std::vector<unsigned char> rgba) {
    // Widening to size_t before multiplying keeps large sizes from overflowing int. A 2x3 picture
    // needs 2 * 3 * 4 = 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        log("TEXTURE: %dx%d pixels do not match %zu bytes of data", width, height, rgba.size());
        return nullptr;
    }
    auto* texture = new Texture2D();
    texture->m_width = width;
    texture->m_height = height;
    texture->m_pixels = std::move(rgba);
    texture->m_decoded = true;
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("TEXTURE: a render target cannot be %dx%d", width, height);
        return nullptr;
    }
    // The buffer is made to the size createWithData checks for, so the result is not null here.
    Texture2D* texture = createWithData(width, height, std::vector<unsigned char>(size_t(width) * height * 4, 0));
    texture->m_renderTarget = true;
    return texture;
}

const std::vector<unsigned char>& Texture2D::getPixels() {
    // A failed decode is remembered as well, so the file is not read and logged again on each
    // call; reload() allows a new attempt.
    if (m_decoded || m_decodeFailed) return m_pixels;
    std::vector<unsigned char> data = FileUtils::getInstance().getFileData(m_path);
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    if (data.empty() || !Image::decode(data, m_path, w, h, rgba)) {
        m_decodeFailed = true;
        return m_pixels;
    }
    if (w != m_width || h != m_height) {
        log("TEXTURE: \"%s\" decodes to %dx%d but its header said %dx%d", m_path.c_str(), w, h, m_width, m_height);
        m_decodeFailed = true;
        return m_pixels;
    }
    m_pixels.swap(rgba);
    m_decoded = true;
    ++m_version;
    return m_pixels;
}

std::vector<unsigned char>& Texture2D::getMutablePixels() {
    getPixels();
    return m_pixels;
}

void Texture2D::reload() {
    m_backendData.reset();
    // Pixels made in memory have no file to come back from, so they are kept and only the backend
    // state goes.
    if (!m_path.empty()) {
        m_pixels.clear();
        m_pixels.shrink_to_fit();
        m_decoded = false;
        m_decodeFailed = false;
    }
    ++m_version;
}

void Texture2D::setSmooth(bool smooth) {
    if (m_smooth == smooth) return;
    m_smooth = smooth;
    ++m_version;
}

} // namespace eng
