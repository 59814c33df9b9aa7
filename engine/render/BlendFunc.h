// How a drawn pixel is mixed with what is already there: result = src * srcFactor + dst * dstFactor.
// The factor values are the OpenGL enumerants, so a GL backend hands them on unchanged.
#pragma once

#include <cstdint>

namespace eng {

struct BlendFactor {
    static constexpr uint32_t ZERO = 0;
    static constexpr uint32_t ONE = 1;
    static constexpr uint32_t SRC_COLOR = 0x0300;
    static constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
    static constexpr uint32_t SRC_ALPHA = 0x0302;
    static constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
    static constexpr uint32_t DST_ALPHA = 0x0304;
    static constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
    static constexpr uint32_t DST_COLOR = 0x0306;
    static constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;
};

struct BlendFunc {
    uint32_t src = BlendFactor::SRC_ALPHA;
    uint32_t dst = BlendFactor::ONE_MINUS_SRC_ALPHA;

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // Our decoded images keep straight (not premultiplied) alpha, so this is the default.
    static constexpr BlendFunc alphaNonPremultiplied() { return {BlendFactor::SRC_ALPHA, BlendFactor::ONE_MINUS_SRC_ALPHA}; }
    static constexpr BlendFunc alphaPremultiplied() { return {BlendFactor::ONE, BlendFactor::ONE_MINUS_SRC_ALPHA}; }
    static constexpr BlendFunc additive() { return {BlendFactor::SRC_ALPHA, BlendFactor::ONE}; }
    static constexpr BlendFunc disable() { return {BlendFactor::ONE, BlendFactor::ZERO}; }
};

} // namespace eng
