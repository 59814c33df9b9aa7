// zelvo_encrypt_table: turns a plain text table into the encrypted asset the game reads
// (one RC4 stream under the data-file key of this build, no header, no padding).
// RC4 is its own inverse, so the same program turns a shipped .ab file back into text.
//
//   zelvo_encrypt_table INPUT OUTPUT
#include "BuildOutput.h"
#include "ZelvoConfig.h"
#include "utils/Rc4.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>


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

    return writeBuildOutput("encrypt_table", output, reinterpret_cast<const char*>(bytes.data()), bytes.size()) ? 0 : 1;
}
