// Dead boards, shuffles, hints and the start flash. Level 76 is a board without any swap:
//   1 2 3 4 5 1
//   2 3 4 5 1 2
//   3 4 5 1 2 3   (each row a line of six plain fish; eight fish of type 1)
//   ...
// Level 61 has swaps; its first hint is the 3 of (0,1) with the 2 below it. Level 30 (a boss
// level) is four fish walled in by twelve ice.
#include "MatchTestSupport.h"

#include "scene/Scale9Sprite.h"

#include <algorithm>

using matchtest::FRAME;
using matchtest::MatchTest;

namespace {

// Fixture for boards that are dead, shuffled, hinted or freshly started. It adds two board queries
// to the shared helpers: one compares boards regardless of arrangement, the other asks whether a
// swap exists.
class DeadBoardTest : public MatchTest {
  protected:
    // Sorting drops the positions, so two boards compare equal when they hold the same pieces in
    // any arrangement. Empty cells count as "-", so a piece lost in a shuffle shows as a
    // difference too.
    std::vector<std::string> sortedTypes() const {
        std::vector<std::string> t = types();
        std::sort(t.begin(), t.end());
        return t;
    }
    // The call wants two pointers for the pieces of a swap; only its yes or no matters here.
    bool hasSwap() const {
        MosaroSprite* a = nullptr;
        MosaroSprite* b = nullptr;
        return m_layer->getUtil()->isMatch3Enable(a, b);
    }
};

TEST_F(DeadBoardTest, DeadBoardShowsTheBannerRefusesTouchesAndIsShuffledAfterTwoSeconds) {
    // A settle time of 0 leaves m_time at 0 on the level's first frame, so the 1.5 s below is
    // measured from the start of the level.
    ASSERT_TRUE(start(76, 0));
    const std::vector<std::string> before = sortedTypes();
    // Taken as a baseline, because the count covers every child at that z-order; the test looks
    // only at the difference.
    const int banners = bannersShown();
    while (!m_layer->shuffling && m_time < 3)
        step();
    ASSERT_TRUE(m_layer->shuffling);
    EXPECT_NEAR(m_time, 1.5, 2 * FRAME); // the first check: 1.5 s since the last, 1 s still
    EXPECT_EQ(bannersShown(), banners + 1);
    EXPECT_EQ(m_layer->deadBoardCount, 1);
    EXPECT_FALSE(m_layer->hintReady);
    // Noted before the tap, because tap() steps the clock while it waits for the announcement to
    // go. Those frames are part of the two seconds the banner stays up.
    const double shown = m_time;
    // A touch once the target announcement has gone, the shuffle still running.
    tap(2, 2);
    ASSERT_TRUE(m_layer->shuffling);
    EXPECT_FALSE(m_layer->touchActive);
    while (m_layer->shuffling && m_time - shown < 3)
        step();
    EXPECT_NEAR(m_time - shown, 2.0, 2 * FRAME);
    EXPECT_EQ(bannersShown(), banners);
    EXPECT_TRUE(m_log.contains("GameLayer::shuffle() -- info"));
    ASSERT_TRUE(settle());
    // A shuffle only rearranges: the same types are on the board afterwards, and the zero score
    // below shows that nothing was matched on the way.
    EXPECT_EQ(sortedTypes(), before);
    EXPECT_FALSE(anyLine());
    EXPECT_TRUE(hasSwap());
    // A successful shuffle does not set the count back; it adds up over the level.
    EXPECT_EQ(m_layer->deadBoardCount, 1);
    EXPECT_EQ(m_layer->score, 0);
}

TEST_F(DeadBoardTest, BoardWithASwapNeverShowsTheBanner) {
    ASSERT_TRUE(start(61, 0));
    const int banners = bannersShown();
    // Six seconds is well past the 1.5 s at which a dead board is noticed.
    seconds(6);
    EXPECT_EQ(bannersShown(), banners);
    EXPECT_FALSE(m_layer->shuffling);
    EXPECT_EQ(m_layer->deadBoardCount, 0);
    EXPECT_TRUE(m_layer->hintReady);
    EXPECT_FALSE(m_log.contains("shuffle"));
}

TEST_F(DeadBoardTest, ShuffleLeavesNoReadyLineAndASwapWhenASeedLineExists) {
    for (long seed : {1L, 2L, 3L, 7L, 11L, 42L, 1234L, 99991L}) {
        SCOPED_TRACE(seed);
        for (int level : {76, 80}) {
            ASSERT_TRUE(start(level, 0));
            // Seeded after the start, so random draws made while loading the level cannot change
            // what the shuffle draws.
            srand48(seed);
            const std::vector<std::string> before = sortedTypes();
            ASSERT_FALSE(anyLine());
            EXPECT_TRUE(m_layer->shuffle());
            // The matrix holds the exchanged pieces at once; they travel while it is checked.
            EXPECT_FALSE(anyLine()) << level;
            EXPECT_EQ(sortedTypes(), before);
            // Level 80 is held only to having no ready line; a possible swap is demanded of level
            // 76 alone.
            if (level == 76) {
                EXPECT_TRUE(hasSwap());
            }
            // Each piece carries its own row and column, which must agree with its new slot in the
            // matrix. The loop needs a full board, since it uses every piece without a null check.
            for (int r = 0; r < m_layer->rows; ++r)
                for (int c = 0; c < m_layer->columns; ++c) {
                    MosaroSprite* piece = at(r, c);
                    EXPECT_EQ(piece->getRow(), r);
                    EXPECT_EQ(piece->getColumn(), c);
                }
            ASSERT_TRUE(settle());
            for (int r = 0; r < m_layer->rows; ++r)
                for (int c = 0; c < m_layer->columns; ++c)
                    EXPECT_EQ(at(r, c)->getPosition(), m_layer->cellPosition(r, c));
            eng::Director::getInstance()->reset();
        }
    }
}

TEST_F(DeadBoardTest, BossLevelJammedWithIceIsLostOnItsFourthDeadBoard) {
    ASSERT_TRUE(start(30, 0));
    EXPECT_GT(m_layer->getUtil()->getBossLevelIceCoef(), 1.0f);
    // The 40 s limit ends the loop if the level is never lost. Four dead boards but three shuffle
    // lines in the log mean that the fourth one ends the level instead of being shuffled.
    while (m_layer->gameState == GameLayer::STATE_PLAYING && m_time < 40)
        step();
    EXPECT_EQ(m_layer->deadBoardCount, 4);
    EXPECT_EQ(m_log.count("GameLayer::shuffle() -- info"), 3);
    EXPECT_TRUE(m_log.contains("error! --- !bFind shuffle"));
    EXPECT_TRUE(m_log.contains("error! --- strMatchType ==  shuffle"));
    // Leaving STATE_PLAYING is not yet the end: STATE_ENDED is only required one frame later.
    step();
    EXPECT_EQ(m_layer->gameState, GameLayer::STATE_ENDED);
}

TEST_F(DeadBoardTest, HintShowsAfterTwoSecondsOfStillnessButNotInTheFirstTen) {
    ASSERT_TRUE(start(61, 0));
    eng::Scale9Sprite* marker = m_layer->hintMarker.get();
    while (!marker->isVisible() && m_time < 12)
        step();
    ASSERT_TRUE(marker->isVisible());
    // The board has been still for longer than two seconds by now, so the ten-second limit decides
    // the moment.
    EXPECT_NEAR(m_time, 10.0, 2 * FRAME);
    ASSERT_TRUE(m_layer->hintA && m_layer->hintB);
    EXPECT_EQ(m_layer->hintA.get(), at(0, 1));
    EXPECT_EQ(m_layer->hintB.get(), at(1, 1));
    EXPECT_EQ(marker->getContentSize(), eng::Size(128, 256));
    EXPECT_EQ(marker->getPosition(), (m_layer->cellPosition(0, 1) + m_layer->cellPosition(1, 1)) * 0.5f);

    // A busy board hides it; it is back after two seconds of stillness.
    MosaroSprite* piece = at(5, 5);
    // One unstable piece is enough to make the board count as busy. With the first ten seconds
    // over, only the two seconds of stillness hold the marker back afterwards.
    piece->setUnStableFlag(true);
    step();
    EXPECT_FALSE(marker->isVisible());
    EXPECT_FALSE(m_layer->hintReady);
    piece->setUnStableFlag(false);
    const double still = m_time;
    while (!marker->isVisible() && m_time - still < 5)
        step();
    EXPECT_NEAR(m_time - still, 2.0, 2 * FRAME);
}

TEST_F(DeadBoardTest, MarkerCoversTheTwoPiecesOfTheHint) {
    ASSERT_TRUE(start(61, 0));
    struct Case {
        int r1, c1, r2, c2;
        // Cells are 128 wide and high, so a vertical pair gives 128 x 256 and a horizontal one 256
        // x 128. The last case has hintA to the right of hintB: the order of the two must not
        // matter.
        eng::Size size;
    } cases[] = {{0, 1, 1, 1, {128, 256}},
                 {3, 2, 4, 2, {128, 256}},
                 {5, 0, 5, 1, {256, 128}},
                 {2, 4, 2, 3, {256, 128}}};
    for (const Case& c : cases) {
        m_layer->hintA = at(c.r1, c.c1);
        m_layer->hintB = at(c.r2, c.c2);
        m_layer->ShowTipInfo();
        EXPECT_EQ(m_layer->hintMarker->getContentSize(), c.size);
        EXPECT_TRUE(m_layer->hintMarker->isVisible());
    }
    // Hidden by hand first, as the last case left it visible; otherwise the final check could not
    // tell that an incomplete pair shows nothing.
    m_layer->hintMarker->setVisible(false);
    m_layer->hintB = nullptr;
    m_layer->ShowTipInfo();
    EXPECT_TRUE(m_log.contains("GameLayer::ShowTipInfo -- ERROR!"));
    EXPECT_FALSE(m_layer->hintMarker->isVisible());
}

TEST_F(DeadBoardTest, RandomPicksAreDistinctPiecesOfTheList) {
    ASSERT_TRUE(start(61, 0));
    std::vector<MosaroSprite*> from = {at(0, 0), at(0, 1), at(0, 2)};
    // A piece outside the list, there to prove that a refused request (four out of three) leaves
    // the output as it was.
    std::vector<MosaroSprite*> out = {at(5, 5)};
    EXPECT_FALSE(GameLayerUtil::getRandomSprites(from, 4, out));
    EXPECT_EQ(out, std::vector<MosaroSprite*>{at(5, 5)});
    from.push_back(at(1, 0));
    from.push_back(at(1, 1));
    for (int trial = 0; trial < 20; ++trial) {
        ASSERT_TRUE(GameLayerUtil::getRandomSprites(from, 3, out));
        // The output is not cleared between trials, so a size of three also shows that a
        // successful call replaces the old contents.
        ASSERT_EQ(out.size(), 3u);
        // std::unique only finds equal neighbours, hence the sorted copy.
        std::vector<MosaroSprite*> sorted = out;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
        for (MosaroSprite* p : out)
            EXPECT_NE(std::find(from.begin(), from.end(), p), from.end());
    }
}

TEST_F(DeadBoardTest, RandomPicksFollowTheDrawsAsTakenFromWhatIsLeft) {
    // Each draw picks, by its number, among the pieces not picked yet in their order: the
    // same pieces in the same order as drawing from a copy that loses each pick.
    ASSERT_TRUE(start(61, 0));
    std::vector<MosaroSprite*> board;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) board.push_back(at(r, c));
    for (size_t size = 1; size <= board.size(); ++size)
        for (size_t count = 0; count <= size; ++count) {
            const std::vector<MosaroSprite*> from(board.begin(), board.begin() + static_cast<std::ptrdiff_t>(size));
            const long seed = static_cast<long>(size * 31 + count);
            srand48(seed);
            std::vector<MosaroSprite*> expected, left(from);
            while (expected.size() < count) {
                // With pieces A, B, C and draws 4 and 3: 4 % 3 = 1 picks B, leaving A, C; then 3 %
                // 2 = 1 picks C. As count never exceeds size, the list is not empty when the
                // remainder is taken.
                const size_t index = static_cast<size_t>(lrand48()) % left.size();
                expected.push_back(left[index]);
                left.erase(left.begin() + static_cast<std::ptrdiff_t>(index));
            }
            // The number after the last pick. Getting the same one after the real call proves that
            // it used exactly one draw per pick, and none for a count of 0.
            const long next = lrand48();
            srand48(seed);
            std::vector<MosaroSprite*> out;
            ASSERT_TRUE(GameLayerUtil::getRandomSprites(from, count, out));
            EXPECT_EQ(out, expected) << size << " " << count;
            EXPECT_EQ(lrand48(), next) << size << " " << count;
        }
}

TEST_F(DeadBoardTest, StartFlashSweepsAntiDiagonalsOnce) {
    ASSERT_TRUE(start(61, 0));
    // A 6 x 6 board: the first sweep meets the cells with row + column <= 5, the second the
    // bottom row and (3,5), (4,4), (4,5); nothing else flashes.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            // This makes 29 of the 36 cells: 21 from the first sweep, five more in the bottom row
            // and the three named ones. (5,0) fits both sweeps, yet must run a single action.
            const bool met = r + c <= 5 || r == 5 || (r == 3 && c == 5) || (r == 4 && c >= 4);
            EXPECT_EQ(at(r, c)->getNumberOfRunningActions(), met ? 1u : 0u) << r << "," << c;
        }
    seconds(2.5f);
    for (const auto& piece : m_layer->pieces)
        EXPECT_EQ(piece->getNumberOfRunningActions(), 0u);
}

} // namespace
