// A picture the renderer can draw from. A texture made from a file knows its size from the
// file header at once; its RGBA pixels are decoded from the file only when a renderer asks
// for them, so headless runs never decode. A texture may also be made from pixels in memory
// or be a render target that render textures draw into.
#pragma once

#include "base/Ref.h"
#include "base/Types.h"
#include "platform/Image.h"
#include "render/BackendData.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class Texture2D : public Ref {
public:
    // nullptr and one log line when the file is missing or its header is damaged.
    static Texture2D* createWithFile(const std::string& fullPath);
    // RGBA8 pixels, rows top first; nullptr when the sizes do not match the data.
    static Texture2D* createWithData(int width, int height, std::vector<unsigned char> rgba);
    // A transparent target of the given size for render textures.
    static Texture2D* createRenderTarget(int width, int height);

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    // One point per pixel: the engine draws in design points and the renderer scales.
    Size getContentSize() const { return Size(float(m_width), float(m_height)); }
    Size getContentSizeInPixels() const { return getContentSize(); }

    // The full path of the file it comes from ("" when made in memory).
    const std::string& getPath() const { return m_path; }
    ImageFormat getFormat() const { return m_format; }
    bool hasAlpha() const { return m_hasAlpha; }
    // Pixels keep straight alpha.
    bool hasPremultipliedAlpha() const { return false; }
    bool isRenderTarget() const { return m_renderTarget; }

    // The RGBA8 pixels (rows top first), decoded on the first call. Empty when the file can
    // no longer be decoded (logged once) or when its pixels differ in size from its header.
    const std::vector<unsigned char>& getPixels();
    bool isDecoded() const { return m_decoded; }
    // Pixels of a texture made in memory or a render target, for writing; call
    // markPixelsChanged() afterwards so backends upload them again.
    std::vector<unsigned char>& getMutablePixels();
    void markPixelsChanged() { ++m_version; }
    // Forgets decoded pixels and backend state of a file texture; they come back on demand
    // (after the GL context was lost).
    void reload();

    // Smooth (linear) or crisp (nearest) sampling.
    void setAntiAliasTexParameters() { setSmooth(true); }
    void setAliasTexParameters() { setSmooth(false); }
    bool isSmooth() const { return m_smooth; }

    // Changes whenever pixels or sampling change; backends upload again then.
    unsigned getVersion() const { return m_version; }
    BackendData* getBackendData() const { return m_backendData.get(); }
    void setBackendData(std::unique_ptr<BackendData> data) { m_backendData = std::move(data); }

private:
    friend class TextureCache;
    Texture2D() = default;
    bool initWithFile(const std::string& fullPath);
    void setSmooth(bool smooth);

    std::string m_path;
    ImageFormat m_format = ImageFormat::Unknown;
    int m_width = 0;
    int m_height = 0;
    bool m_hasAlpha = true;
    bool m_renderTarget = false;
    bool m_decoded = false;
    bool m_decodeFailed = false;
    bool m_smooth = true;
    unsigned m_version = 1;
    std::vector<unsigned char> m_pixels;
    std::unique_ptr<BackendData> m_backendData;
};

} // namespace eng
