// zelvo_encrypt_table: turns a plain text table into the encrypted asset the game reads
// (one RC4 stream under the data-file key of this build, no header, no padding).
// RC4 is its own inverse, so the same program turns a shipped .ab file back into text.
//
//   zelvo_encrypt_table INPUT OUTPUT
#include "ZelvoConfig.h"
#include "utils/Rc4.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT\n", argv[0]);
        return 2;
    }
    const std::string input = argv[1], output = argv[2];
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "encrypt_table: cannot read \"%s\"\n", input.c_str());
        return 1;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    zelvo::rc4Crypt(ZELVO_DATA_FILE_KEY, bytes);

    std::error_code ec;
    fs::path target(output);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Written beside the target and renamed, so a failed run never leaves half a file.
    fs::path temporary = target;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "encrypt_table: cannot write \"%s\"\n", temporary.c_str());
            return 1;
        }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        std::fprintf(stderr, "encrypt_table: cannot write \"%s\": %s\n", output.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
