// zelvo_make_level_path: turns the readable list of level positions into the binary level
// path file the world map reads.
//
//   zelvo_make_level_path INPUT OUTPUT
//
// Input: one level per line, "level page x y" as non-negative integers separated by
// blanks; blank lines and lines starting with "#" are ignored. Level numbers must be
// unique and pages start at 1. Any other line stops the build with "file:line: reason".
// Output: header word, record count, then level, page, x, y of each record in input
// order, every field a 32-bit little-endian unsigned integer.
#include "BuildOutput.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>


namespace {

// Version of the file layout; the reader keeps it without interpreting it.
constexpr uint32_t kHeaderWord = 1;

struct Record {
    uint32_t level, page, x, y;
};

bool parseField(const std::string& text, uint32_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0 || v > 0xFFFFFFFFull) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

void putLE32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT\n", argv[0]);
        return 2;
    }
    const std::string input = argv[1], output = argv[2];
    std::ifstream in(input);
    if (!in) {
        std::fprintf(stderr, "make_level_path: cannot read \"%s\"\n", input.c_str());
        return 1;
    }
    std::vector<Record> records;
    std::set<uint32_t> levels;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string w; fields >> w;) words.push_back(w);
        Record r{};
        uint32_t* slots[] = {&r.level, &r.page, &r.x, &r.y};
        bool ok = words.size() == 4;
        for (size_t i = 0; ok && i < 4; ++i) ok = parseField(words[i], *slots[i]);
        const char* reason = nullptr;
        if (!ok) reason = "expected four non-negative integers: level page x y";
        else if (r.page < 1) reason = "pages are counted from 1";
        else if (!levels.insert(r.level).second) reason = "level listed twice";
        if (reason) {
            std::fprintf(stderr, "%s:%d: %s\n", input.c_str(), number, reason);
            return 1;
        }
        records.push_back(r);
    }

    std::string bytes;
    putLE32(bytes, kHeaderWord);
    putLE32(bytes, static_cast<uint32_t>(records.size()));
    for (const Record& r : records) {
        putLE32(bytes, r.level);
        putLE32(bytes, r.page);
        putLE32(bytes, r.x);
        putLE32(bytes, r.y);
    }

    return writeBuildOutput("make_level_path", output, bytes.data(), bytes.size()) ? 0 : 1;
}
