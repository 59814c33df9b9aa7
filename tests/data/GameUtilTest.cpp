// The shared game utilities: table reading (decode path, decryption, line rule), string
// splitting, trimming and replacing, the random generator's bounds, the clock, hex RC4
// and file hashes.
#include "utils/GameUtil.h"

#include "TempAssets.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "layout/AnimationManager.h"
#include "scene/Node.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <set>

using datatest::TempAssets;
using Lines = std::vector<std::string>;

namespace {

// Checks the shared helpers one by one against literal results, from table reading and string work
// to random numbers, the clock, hex RC4, hashes and layout loading. File tests first write into a
// TempAssets and then read through GameUtil by relative name, so the file must exist before the
// call. Random tests seed the global drand48 generator where they need a repeatable draw. The
// layout tests also depend on the autorelease pool, which they empty by hand.
TEST(GameUtil, DecodePathKeepsTheBaseName) {
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"levels/paramInfo.csv", "decode/paramInfo.ab"},
        {"levels/guideInfo.csv", "decode/guideInfo.ab"},
        {"abc", "decode/abc.ab"},
        {"a/b/c.d.e", "decode/c.d.ab"},
        {"dir.x/name", "decode/name.ab"},
    };
    // Directories and the last extension are dropped, then "decode/" and ".ab" are put around the
    // rest. Only the last dot counts, so c.d.e becomes c.d, and a dot inside a directory name, as
    // in dir.x/name, must not cut anything.
    for (const auto& c : cases) EXPECT_EQ(GameUtil::decodePath(c.name), c.path) << c.name;
}

// A line feed ends a line instead of separating two, so "x\ny\n" gives two lines and a lone "\n"
// gives one empty line. Carriage returns stay on the line, which leaves the table loaders to cope
// with them in the last field. The zero byte case passes its length of 11 because a plain literal
// would already end at that byte.
TEST(GameUtil, LoadFileDecryptsAndCutsLines) {
    struct Case {
        const char* what;
        std::string text;
        Lines lines;
    } cases[] = {
        {"final line feed adds nothing", "x\ny\n", {"x", "y"}},
        {"inner empty line stays", "x\n\ny", {"x", "", "y"}},
        {"no final line feed", "x\ny", {"x", "y"}},
        {"empty file", "", {}},
        {"only a line feed", "\n", {""}},
        {"carriage return is kept", "a\r\nb\r\n", {"a\r", "b\r"}},
        {"text ends at a zero byte", std::string("ab\ncd\0ef\ngh", 11), {"ab", "cd"}},
    };
    for (const auto& c : cases) {
        TempAssets assets;
        assets.writeEncrypted("decode/table.ab", c.text);
        EXPECT_EQ(GameUtil::loadFile("levels/table.csv", true), c.lines) << c.what;
    }
}

// Both candidate files exist with different text, so the result shows which one was opened.
TEST(GameUtil, LoadFileWithoutDecodeReadsTheNamedFileAsItStands) {
    TempAssets assets;
    assets.writePlain("levels/table.csv", "plain\ntext\n");
    assets.writePlain("decode/table.ab", "other\n");
    EXPECT_EQ(GameUtil::loadFile("levels/table.csv", false), (Lines{"plain", "text"}));
    // With the flag the plain file is not consulted; the encrypted one is decrypted.
    EXPECT_NE(GameUtil::loadFile("levels/table.csv", true), (Lines{"plain", "text"}));
}

TEST(GameUtil, LoadFileOfAMissingTableGivesNoLines) {
    TempAssets assets;
    testsupport::LogCapture log;
    EXPECT_TRUE(GameUtil::loadFile("levels/missing.csv", true).empty());
    EXPECT_TRUE(GameUtil::loadFile("levels/missing.csv", false).empty());
}

// The second argument is a set of characters, not one separator string. Each hit closes a field,
// so n hits give n + 1 fields: "a, b" with ", " is cut at the comma and at the blank, with an
// empty field between them. Empty text still gives one empty field, and an empty set never cuts.
TEST(GameUtil, SplitCutsAtEverySeparatorCharacter) {
    struct Case {
        std::string text, separators;
        Lines fields;
    } cases[] = {
        {"a,b,", ",", {"a", "b", ""}},
        {"", ",", {""}},
        {"a:b,c", ",:", {"a", "b", "c"}},
        {",,", ",", {"", "", ""}},
        {"abc", ",", {"abc"}},
        {"a, b", ", ", {"a", "", "b"}},
        {"a,b", "", {"a,b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtil::split(c.text, c.separators), c.fields) << c.text;

    // The overload with an output list appends and keeps what the list already holds, so a caller
    // reusing a list has to clear it first.
    Lines out = {"kept"};
    GameUtil::split("x,y", ",", out);
    EXPECT_EQ(out, (Lines{"kept", "x", "y"}));
}

// Blank, tab, carriage return and line feed are stripped at the ends only; the blank inside "a b"
// survives. Text made up of nothing else becomes empty.
TEST(GameUtil, TrimRemovesWhiteSpaceOnTheRightSides) {
    struct Case {
        std::string text, left, right, both;
    } cases[] = {
        {"  \t", "", "", ""},
        {"", "", "", ""},
        {" \r\na b\t\n", "a b\t\n", " \r\na b", "a b"},
        {"ab", "ab", "ab", "ab"},
        {"\vab", "\vab", "\vab", "\vab"},  // vertical tab is not in the set
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lTrim(c.text), c.left);
        EXPECT_EQ(rTrim(c.text), c.right);
        EXPECT_EQ(GameUtil::trim(c.text), c.both);
    }
}

// The pattern may be longer than the single character put in its place, so the text can shrink. In
// "aaa" the first "aa" becomes 'b' and the search goes on behind it, where one 'a' is too short to
// match, giving "ba". An empty pattern leaves the text alone, although a plain search would find
// it at each position.
TEST(GameUtil, ReplaceStrChar) {
    struct Case {
        std::string text, pattern;
        char c;
        std::string result;
    } cases[] = {
        {"a\\nb", "\\n", '\n', "a\nb"},
        {"1*2*3", "*", ',', "1,2,3"},
        {"\\n\\n", "\\n", '\n', "\n\n"},
        {"aaa", "aa", 'b', "ba"},
        {"abc", "x", 'y', "abc"},
        {"abc", "", 'y', "abc"},
        {"**", "*", '*', "**"},  // the search resumes after the replacement, so this ends
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtil::replaceStrChar(c.text, c.pattern, c.c), c.result) << c.text;
}

TEST(GameUtil, RandomIntExcludesTheUpperBoundInEitherOrder) {
    // Equal bounds leave no value below the upper one, so the bound itself is returned.
    EXPECT_EQ(GameUtil::randomNumber(5, 5), 5);
    EXPECT_EQ(GameUtil::randomNumber(-7, -7), -7);
    // The set shows that 0, 1 and 2 are all reachable. With 2000 draws, the chance that an even
    // generator misses one of them is negligible.
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = GameUtil::randomNumber(3, 0);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));

    // The order of the bounds does not change the draw.
    srand48(99);
    // Seeding again with the same number replays the same sequence, so the two lists can differ
    // only through the handling of the bounds.
    std::vector<int> forward, reversed;
    for (int i = 0; i < 50; ++i) forward.push_back(GameUtil::randomNumber(-4, 9));
    srand48(99);
    for (int i = 0; i < 50; ++i) reversed.push_back(GameUtil::randomNumber(9, -4));
    EXPECT_EQ(forward, reversed);
}

TEST(GameUtil, RandomIntStaysBelowTheBoundWhereSinglePrecisionRoundsUp) {
    // At 2^25 floats are 4 apart, so low + r * 3 rounds to low + 4 for r above two thirds,
    // which would break the exclusive bound.
    const int low = 1 << 25;
    // A single-precision result would leave the range in about a third of the draws, so 300 rounds
    // make such a change practically certain to show.
    for (int i = 0; i < 300; ++i) {
        int v = GameUtil::randomNumber(low, low + 3);
        ASSERT_GE(v, low);
        ASSERT_LT(v, low + 3);
    }
}

TEST(GameUtil, RandomFloatStaysBetweenTheBounds) {
    // An empty range gives the bound exactly, without rounding.
    EXPECT_EQ(GameUtil::randomNumber(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 2000; ++i) {
        float v = GameUtil::randomNumber(0.0, 1.0);
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        // Reversed bounds are put in order first: the lower one is included and the upper one
        // excluded, as with integers.
        float w = GameUtil::randomNumber(2.0f, -2.0f);
        ASSERT_GE(w, -2.0f);
        ASSERT_LT(w, 2.0f);
    }
    // The draw is low + r * (high − low) with r = lrand48() * 2^-31.
    srand48(7);
    // Takes the first draw by hand, then seeds again so that randomNumber sees the same one. This
    // also fixes that the function uses one lrand48 value as its first draw; dividing by 2^31 puts
    // r in the range from 0 up to but not including 1.
    double r = static_cast<double>(lrand48()) / 2147483648.0;
    srand48(7);
    EXPECT_FLOAT_EQ(GameUtil::randomNumber(10.0f, 30.0f), static_cast<float>(10.0 + r * 20.0));
}

TEST(GameUtil, ClockAgreesWithTheSystemTime) {
    // The system clock read the precise way: time() reads a coarse copy that can lag a few
    // milliseconds behind, across a second's boundary now and then.
    using std::chrono::system_clock;
    auto msNow = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(system_clock::now().time_since_epoch()).count();
    };
    // The two readings around the calls form a bracket, so the order of these four statements
    // matters. If before is 1999 and after is 2001, a second of 1 or 2 is accepted, and the test
    // does not fail when a second ends in between.
    const int64_t before = msNow();
    const int sec = GameUtil::getNowSec();
    const int64_t ms = GameUtil::getNowTime();
    const int64_t after = msNow();
    EXPECT_GE(sec, before / 1000);
    EXPECT_LE(sec, after / 1000);
    EXPECT_GE(ms, before);
    EXPECT_LE(ms, after);
}

// RC4 combines the text with a key stream by exclusive or, so the same operation encodes and
// decodes. Each byte becomes two lower-case hex digits: the 9 bytes of "Plaintext" give 18.
TEST(GameUtil, HexRc4MatchesPublishedVectors) {
    struct Case {
        const char *key, *plain, *hex;
    } cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameUtil::encoderc4Hex(c.key, c.plain), c.hex) << c.key;
        EXPECT_EQ(GameUtil::decoderc4Hex(c.key, c.hex), c.plain) << c.key;
    }
}

TEST(GameUtil, HexRc4RoundTripsAndReadsUpperCase) {
    const std::string key = "rim_quaft";
    // The 300 bytes of 0xff run past the 256-entry RC4 state, so its index has to wrap, and they
    // show that bytes above 127 still give two digits each instead of a sign-extended number.
    for (std::string text : {std::string(""), std::string("{\"max\":7}"), std::string(300, '\xff')}) {
        std::string hex = GameUtil::encoderc4Hex(key, text);
        EXPECT_EQ(hex.size(), text.size() * 2);
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(GameUtil::decoderc4Hex(key, hex), text);
        std::string upper = hex;
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF.
        for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(GameUtil::decoderc4Hex(key, upper), text);
    }
    // An odd last character is ignored; a character that is not a hex digit counts as 0.
    EXPECT_EQ(GameUtil::decoderc4Hex("Key", "bbf316e8d940af0ad3f"), "Plaintext");
    // Both inputs decode as one zero byte, so the results are the same first byte of the key
    // stream.
    EXPECT_EQ(GameUtil::decoderc4Hex("Key", "zz"), GameUtil::decoderc4Hex("Key", "00"));
}

TEST(GameUtil, FileMd5Hash) {
    TempAssets assets;
    assets.writePlain("fox.txt", "The quick brown fox jumps over the lazy dog");
    assets.writePlain("empty.txt", "");
    testsupport::LogCapture log;
    EXPECT_EQ(GameUtil::fileMD5Hash("fox.txt"), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_TRUE(log.contains("fox.txt 's hash is 9e107d9d372bb6826bd81d3542a419d6"));
    // An empty file has a digest of its own, which keeps it apart from a missing file, whose
    // result is the empty string.
    EXPECT_EQ(GameUtil::fileMD5Hash("empty.txt"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(GameUtil::fileMD5Hash("missing.txt"), "");
}

TEST(GameUtil, LoadCCBNodeBuildsTheTreeOfAPlainLayoutFile) {
    TempAssets assets;
    assets.writePlain("newccb/ui/cloudNode.ccbi", R"({
      "layout": 1,
      "sequences": [{"name": "drift", "duration": 1.0, "autoPlay": true}],
      "root": {"class": "Node", "size": [640, 480], "children": [
        {"class": "Node", "name": "puff", "position": [100, 200], "tag": 7}
      ]}
    })");
    testsupport::LogCapture log;
    {
        // The inner block ends the life of root before the log is checked, so messages written
        // while the tree is destroyed would also fail the test.
        eng::RefPtr<eng::Node> root = GameUtil::loadCCBNode("newccb/ui/cloudNode.ccbi");
        ASSERT_NE(root.get(), nullptr);
        // Emptying the pool here releases what loading left autoreleased. The tree survives only
        // through the RefPtr, and the checks that follow would touch freed nodes if it depended on
        // the reader.
        eng::AutoreleasePool::current().clear();  // the reader goes, the tree stays
        EXPECT_EQ(root->getContentSize().width, 640.0f);
        eng::Node* puff = root->getChildByName("puff");
        ASSERT_NE(puff, nullptr);
        EXPECT_EQ(puff->getTag(), 7);
        EXPECT_EQ(puff->getPositionX(), 100.0f);
        // The manager is looked up from the root node, so it too must outlive the reader. Its
        // sequence is already running because the file marks "drift" with autoPlay.
        eng::AnimationManager* manager = eng::AnimationManager::forNode(root.get());
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->getRunningSequenceName(), "drift");
    }
    EXPECT_TRUE(log.lines().empty());
}

// The broken file stops in the middle of its JSON, so it opens but cannot be parsed. Both failures
// return null and name the file in the log, which is how a caller can tell what went wrong.
TEST(GameUtil, LoadCCBNodeOfAMissingOrDamagedFileGivesNothing) {
    TempAssets assets;
    assets.writePlain("newccb/ui/broken.ccbi", "{\"layout\": 1, \"root\": ");
    testsupport::LogCapture log;
    EXPECT_EQ(GameUtil::loadCCBNode("newccb/ui/missing.ccbi"), nullptr);
    EXPECT_EQ(GameUtil::loadCCBNode("newccb/ui/broken.ccbi"), nullptr);
    eng::AutoreleasePool::current().clear();
    EXPECT_TRUE(log.contains("missing.ccbi"));
    EXPECT_TRUE(log.contains("broken.ccbi"));
}

} // namespace
