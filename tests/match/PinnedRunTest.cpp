// A fixed-seed game on level 84 (7 x 7, five colours, 25 moves), played through touches by
// always taking the board's own hint, and the same game with every delay removed. The board
// and score it ends with are pinned: any change to a rule of matching, composing, removal,
// scoring, gravity, refill or shuffling changes them, on purpose or by accident.
// The first move waits for the level's target announcement to leave. That wait is part of
// the pinned game: every still frame lets each fish draw for its idle wobble from the one
// random generator the refill draws from too, so the frames before a move shape the pieces
// that come after it.
#include "MatchTestSupport.h"

#include <cmath>
#include <cstdint>

using matchtest::MatchTest;

namespace {

class PinnedRunTest : public MatchTest {
  protected:
    // FNV-1a over the board's types (with each special's direction) and the collected
    // counts.
    uint64_t boardHash() const {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](const std::string& s) {
            for (unsigned char ch : s)
                h = (h ^ ch) * 1099511628211ull;
            h = (h ^ 0xff) * 1099511628211ull;
        };
        for (const auto& piece : m_layer->pieces) {
            mix(piece ? piece->getType() : "-");
            if (piece && piece->isPropType())
                mix(std::to_string(piece->getRowColPropType()));
        }
        for (const auto& entry : m_layer->collected)
            mix(entry.first + "=" + std::to_string(entry.second));
        return h;
    }
    // Plays the hint until the moves are spent; the number of moves made.
    int playHints(float dt) {
        int moves = 0;
        for (int guard = 0;
             guard < 100000 && m_layer->restMove > 0 && m_layer->gameState == GameLayer::STATE_PLAYING;
             ++guard) {
            eng::Director::getInstance()->step(dt);
            if (m_layer->busy || m_layer->idleTime < 0.2f || m_layer->shuffling)
                continue;
            MosaroSprite* a = nullptr;
            MosaroSprite* b = nullptr;
            if (!m_layer->getUtil()->isMatch3Enable(a, b))
                continue; // the dead-board check will shuffle
            const float dx = static_cast<float>(b->getColumn() - a->getColumn()) * 40;
            const float dy = static_cast<float>(a->getRow() - b->getRow()) * 40;
            const int before = m_layer->restMove;
            drag(a->getRow(), a->getColumn(), dx, dy);
            EXPECT_EQ(m_layer->restMove, before - 1);
            ++moves;
        }
        for (int i = 0; i < 600 && (m_layer->busy || m_layer->idleTime < 0.1f); ++i)
            eng::Director::getInstance()->step(dt);
        return moves;
    }
};

TEST_F(PinnedRunTest, FixedSeedGameEndsWithThePinnedBoardAndScore) {
    ASSERT_TRUE(start(84, 0));
    EXPECT_EQ(playHints(matchtest::FRAME), 25);
    EXPECT_EQ(m_layer->score, 2040) << "hash " << boardHash();
    EXPECT_EQ(boardHash(), 13005376133603873522ull);
    EXPECT_FALSE(anyLine());
    EXPECT_EQ(emptyBoardCells(), 0);
}

TEST_F(PinnedRunTest, TimeJumpPlaysTheSameRulesWithoutWaiting) {
    eng::Director::getInstance()->setTimeJump(true);
    ASSERT_TRUE(start(84, 0));
    EXPECT_EQ(playHints(0.25f), 25);
    // Whole frames of a quarter second each: the same rules in another rhythm of frames.
    EXPECT_EQ(m_layer->score, 1680) << "hash " << boardHash();
    EXPECT_EQ(boardHash(), 955783505903678767ull);
    EXPECT_FALSE(anyLine());
    EXPECT_EQ(emptyBoardCells(), 0);
    EXPECT_LT(eng::Director::getInstance()->getTotalFrames(), 25u * 40);
}

} // namespace
