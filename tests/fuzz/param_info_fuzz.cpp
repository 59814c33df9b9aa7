// Fuzzes the level parameter table reader with arbitrary table text (written encrypted,
// so the input is the text the reader sees after decryption).
#include "FuzzAssets.h"

#include "data/ParamInfoLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzassets::write("decode/paramInfo.ab", data, size, true);
    ParamInfoLoader& params = ParamInfoLoader::m_instance;
    params.init();
    for (const auto& entry : params.getAllConfigs()) {
        fuzzassets::check(entry.first == entry.second.level, "record kept under its own level");
        int stars = params.getStarsByLevelScore(entry.first, entry.second.twoStarScore);
        fuzzassets::check(stars >= 0 && stars <= 3, "stars within 0..3");
    }
    fuzzassets::check(params.getStarsByLevelScore(-123456, 0) == 0, "no stars without a row");
    return 0;
}
