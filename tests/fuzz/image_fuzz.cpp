// Feeds arbitrary bytes to the image readers: the header reader must refuse what is not a
// PNG or JPEG header, and the decoder must refuse damaged data with its log line, never
// read out of bounds, leak or crash; what decodes must have the size its header gave.
#include "base/Log.h"
#include "platform/Image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::ImageHeader header;
    bool known = eng::Image::readHeader(data, size, header);
    std::vector<unsigned char> bytes(data, data + size);
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    if (eng::Image::decode(bytes, "fuzz", w, h, rgba)) {
        if (!known || w != header.width || h != header.height || rgba.size() != size_t(w) * size_t(h) * 4) std::abort();
    }
    return 0;
}
