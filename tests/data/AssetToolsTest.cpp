// The build-time tools run as the build runs them: the table encryptor and the level path
// writer, their output read back by the game's loaders, and their refusal of bad sources.
#include "data/CGameLevelPathObj.h"
#include "utils/GameUtil.h"

#include "TempAssets.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

using datatest::TempAssets;

namespace {

// runTool appends the bare tool name to this, so the slash at the end is needed.
const std::string kTools = std::string(ZELVO_TEST_BINARY_DIR) + "/tools/";

// Runs a tool; its exit status, with stderr kept in errors.
int runTool(const std::string& tool, const std::string& input, const std::string& output, std::string& errors,
            const TempAssets& assets) {
    // std::system hands back only a status, so stderr goes to a file in the test's own folder and
    // is read from there.
    std::string errFile = assets.path("stderr.txt");
    // Single quotes keep each path one shell word even when it holds spaces.
    std::string command = "'" + kTools + tool + "' '" + input + "' '" + output + "' 2>'" + errFile + "'";
    int status = std::system(command.c_str());
    std::ifstream in(errFile);
    errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // std::system returns a wait status, not the exit code, so the code has to be unpacked. A
    // command that did not exit normally gives -1, which no test here expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AssetTools, EncryptedTableReadsBackThroughLoadFile) {
    TempAssets assets;
    const std::string plain = "title\n#PARAMINFO\nx,y\n1,2,3\n";
    assets.writePlain("src/paramInfo.csv", plain);
    std::string errors;
    ASSERT_EQ(runTool("zelvo_encrypt_table", assets.path("src/paramInfo.csv"), assets.path("decode/paramInfo.ab"),
                      errors, assets),
              0)
        << errors;
    std::string shipped = readBytes(assets.path("decode/paramInfo.ab"));
    // Equal sizes (27 bytes here) mean the encryption adds no header or padding; the next check
    // rules out a plain copy.
    EXPECT_EQ(shipped.size(), plain.size());
    EXPECT_NE(shipped, plain);
    // The test writes no levels/paramInfo.csv, so the loader must turn this name into
    // decode/paramInfo.ab. The final newline adds no empty fifth line.
    EXPECT_EQ(GameUtil::loadFile("levels/paramInfo.csv", true),
              (std::vector<std::string>{"title", "#PARAMINFO", "x,y", "1,2,3"}));
}

TEST(AssetTools, LevelPathWriterProducesTheLittleEndianLayout) {
    TempAssets assets;
    // Comments, a blank line, stray spaces, a tab and a CRLF ending are mixed in; three records
    // must remain.
    assets.writePlain("src/path.txt", "# comment\n\n  1 1 320 912\r\n 2 1 419 816 \n\t# indented comment\n3 2 70000 5\n");
    std::string errors;
    ASSERT_EQ(runTool("zelvo_make_level_path", assets.path("src/path.txt"), assets.path("levels/gamelevel.path"),
                      errors, assets),
              0)
        << errors;
    std::string bytes = readBytes(assets.path("levels/gamelevel.path"));
    // An 8-byte header, whose second half is the record count, then four 32-bit integers per
    // record: 56 bytes for three.
    ASSERT_EQ(bytes.size(), 8u + 16u * 3u);
    EXPECT_EQ(bytes.substr(4, 4), std::string("\x03\x00\x00\x00", 4));
    // The first record is level 1, page 1, x 320 (0x140) and y 912 (0x390), low byte first. The
    // explicit length keeps the zero bytes, which would otherwise end the string.
    EXPECT_EQ(bytes.substr(8, 16), std::string("\x01\0\0\0\x01\0\0\0\x40\x01\0\0\x90\x03\0\0", 16));

    testsupport::LogCapture log;
    CGameLevelPathObj& path = CGameLevelPathObj::m_instance;
    ASSERT_TRUE(path.init());
    ASSERT_EQ(path.getLevelInfos().size(), 3u);
    EXPECT_EQ(path.getLevelInfo(2)->x, 419.0f);
    EXPECT_EQ(path.getLevelInfo(3)->page, 2);
    // 70000 does not fit in 16 bits, so this fails if a coordinate is cut short on either side.
    EXPECT_EQ(path.getLevelInfo(3)->x, 70000.0f);
}

TEST(AssetTools, LevelPathWriterRefusesBadLinesNamingFileAndLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    } cases[] = {
        {"three fields", "1 1 320 912\n2 1 400\n", ":2: expected four non-negative integers"},
        {"five fields", "1 1 320 912 7\n", ":1: expected four non-negative integers"},
        {"negative", "1 1 -3 912\n", ":1: expected four non-negative integers"},
        {"not a number", "1 1 x 912\n", ":1: expected four non-negative integers"},
        {"beyond 32 bits", "1 1 4294967296 912\n", ":1: expected four non-negative integers"},
        {"page 0", "1 0 320 912\n", ":1: pages are counted from 1"},
        {"level twice", "1 1 320 912\n# x\n1 2 320 912\n", ":3: level listed twice"},
    };
    // A new folder for each case, so no output of an earlier case can affect the checks.
    for (const auto& c : cases) {
        TempAssets assets;
        assets.writePlain("src/path.txt", c.text);
        std::string errors;
        EXPECT_EQ(runTool("zelvo_make_level_path", assets.path("src/path.txt"), assets.path("out/gamelevel.path"),
                          errors, assets),
                  1)
            << c.what;
        EXPECT_NE(errors.find(assets.path("src/path.txt") + c.message), std::string::npos) << c.what << ": " << errors;
        EXPECT_FALSE(std::filesystem::exists(assets.path("out/gamelevel.path"))) << c.what;
    }
}

TEST(AssetTools, MissingSourcesFailTheTools) {
    TempAssets assets;
    std::string errors;
    EXPECT_EQ(runTool("zelvo_encrypt_table", assets.path("none.csv"), assets.path("out.ab"), errors, assets), 1);
    EXPECT_NE(errors.find("cannot read"), std::string::npos);
    EXPECT_EQ(runTool("zelvo_make_level_path", assets.path("none.txt"), assets.path("out.path"), errors, assets), 1);
    // runTool replaces the text in errors, so this cannot match the first tool's message.
    EXPECT_NE(errors.find("cannot read"), std::string::npos);
}

} // namespace
