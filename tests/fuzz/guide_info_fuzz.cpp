// Fuzzes the tutorial table reader with arbitrary table text (written encrypted, so the
// input is the text the reader sees after decryption).
#include "FuzzAssets.h"

#include "data/GuideInfoLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzassets::write("decode/guideInfo.ab", data, size, true);
    GuideInfoLoader& guides = GuideInfoLoader::m_instance;
    guides.init();
    for (const auto& entry : guides.getAllDescriptions()) {
        fuzzassets::check(!entry.first.empty(), "keys are not empty");
        fuzzassets::check(entry.first.find(',') == std::string::npos, "keys hold no comma");
        fuzzassets::check(entry.second.find('*') == std::string::npos, "every star became a comma");
    }
    guides.getGuideDescription("no such key");
    return 0;
}
