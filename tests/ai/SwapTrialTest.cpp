// The automatic player's trial swaps are worked out on the board as a swap would leave it,
// without exchanging pieces (from a copy of the board read once per choice, or from the
// pieces themselves when some piece's fields do not name its cell). Here every answer is
// compared, on every idle board of a few automatic plays and on made-up boards, with the
// same question asked by really exchanging the pieces in the matrix
// (GameLayerUtil::swapInMatrix, the chains, match3Enable) and putting them back.
#include "AITestSupport.h"

#include <map>
#include <random>
#include <sstream>

using aitest::AITest;

namespace {

class SwapTrialTest : public AITest {
  protected:
    // Every move by the type of its moved piece, from match3Enable itself.
    std::map<std::string, std::vector<Match3Group>> movesByExchanging() const {
        std::map<std::string, std::vector<Match3Group>> groups;
        for (const auto& piece : m_layer->pieces) {
            MosaroSprite* a = nullptr;
            MosaroSprite* b = nullptr;
            if (piece && m_layer->getUtil()->match3Enable(piece.get(), a, b)) groups[piece->getType()].push_back({a, b});
        }
        return groups;
    }

    // The line reaches the target, read from the pieces' own row and column fields: a piece
    // of it on the target's cell, or beside it for a type removed by matches next to it.
    static bool reaches(const MosaroSprite* target, const std::vector<MosaroSprite*>& chain) {
        const bool beside = GameLayerUtil::isNeighborRemoveable(target->getType());
        for (const MosaroSprite* p : chain) {
            const int distance = std::abs(p->getRow() - target->getRow()) + std::abs(p->getColumn() - target->getColumn());
            if (distance == 0 || (beside && distance == 1)) return true;
            if (!beside) return false; // only the moved piece counts
        }
        return false;
    }

    // The swap near the target whose line reaches it, found by exchanging the pieces.
    std::pair<MosaroSprite*, MosaroSprite*> clearingSwapByExchanging(MosaroSprite* target) const {
        const GameLayerUtil& util = *m_layer->getUtil();
        const GameLayerAI& ai = *m_layer->getAI();
        const int row = target->getRow(), column = target->getColumn();
        std::vector<MosaroSprite*> near;
        for (int k = 0; k <= 6; ++k) {
            const int w = k <= 3 ? k : 6 - k;
            for (int c = column - w; c <= column + w; ++c)
                if (MosaroSprite* p = m_layer->pieceAt(row - 3 + k, c)) near.push_back(p);
        }
        const int steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        std::vector<MosaroSprite*> chain;
        for (MosaroSprite* p : near) {
            if (!p->canMove()) continue;
            for (const auto& step : steps) {
                MosaroSprite* n = m_layer->pieceAt(p->getRow() + step[0], p->getColumn() + step[1]);
                if (!n || !util.swapInMatrix(p, n)) continue;
                bool found = util.getHorizontalChain(p, chain) >= 3 && reaches(target, chain);
                // The question as asked of a line standing on the board.
                EXPECT_EQ(ai.isMatch3ChainsNeighbor(target, chain), reaches(target, chain));
                if (!found) found = util.getVerticalChain(p, chain) >= 3 && reaches(target, chain);
                util.swapInMatrix(p, n);
                if (found) return {p, n};
            }
        }
        return {nullptr, nullptr};
    }

    static std::string describe(const MosaroSprite* p) {
        if (!p) return "-";
        std::ostringstream out;
        out << p->getType() << "@" << p->getRow() << "," << p->getColumn();
        return out.str();
    }

    // Compares every answer on the current board; returns the number of pieces compared.
    int compareBoard() {
        GameLayerAI& ai = *m_layer->getAI();
        std::map<std::string, std::vector<Match3Group>> moves;
        ai.getAllMatch3Groups(moves);
        const auto expected = movesByExchanging();
        EXPECT_EQ(moves.size(), expected.size());
        for (const auto& group : expected) {
            SCOPED_TRACE(group.first);
            const auto found = moves.find(group.first);
            if (found == moves.end()) {
                ADD_FAILURE() << "no moves of the type";
                continue;
            }
            EXPECT_EQ(found->second.size(), group.second.size());
            for (size_t i = 0; i < std::min(found->second.size(), group.second.size()); ++i) {
                EXPECT_EQ(describe(found->second[i].first), describe(group.second[i].first));
                EXPECT_EQ(describe(found->second[i].second), describe(group.second[i].second));
            }
        }
        int compared = 0;
        for (const auto& piece : m_layer->pieces) {
            if (!piece) continue;
            MosaroSprite* first = nullptr;
            MosaroSprite* second = nullptr;
            const bool found = ai.canRemovedByMatch3(piece.get(), first, second);
            const auto expectedSwap = clearingSwapByExchanging(piece.get());
            EXPECT_EQ(found, expectedSwap.first != nullptr) << describe(piece.get());
            EXPECT_EQ(describe(first), describe(expectedSwap.first)) << describe(piece.get());
            EXPECT_EQ(describe(second), describe(expectedSwap.second)) << describe(piece.get());
            ++compared;
        }
        return compared;
    }
};

TEST_F(SwapTrialTest, TrialsAnswerAsExchangingThePieces) {
    // The test levels (random fish; ice, shell, bubbles and a fish tank; bombs from the
    // refill), then shipped levels with zergs and magic terrain, a fish tank, eat-prop
    // monsters and bubbles, shells, ice, the first boss, bombs, double ice on magic terrain
    // and the universal special colour.
    const int shippedFrom = 3;
    const int levels[] = {5, 6, 15, 18, 21, 22, 25, 30, 44, 47, 71, 83};
    for (size_t k = 0; k < sizeof levels / sizeof levels[0]; ++k) {
        const int level = levels[k];
        SCOPED_TRACE(testing::Message() << "level " << level);
        if (k == shippedFrom - 1) {
            eng::FileUtils::getInstance().setSearchPaths({std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
            ParamInfoLoader::getInstance().init();
        }
        eng::Director::getInstance()->reset();
        srand48(515);
        ASSERT_TRUE(start(level, 1));
        int boards = 0;
        int compared = 0;
        for (int frames = 0; frames < 20000 && boards < 12; ++frames) {
            step();
            if (m_layer->gameState == GameLayer::STATE_BONUS || m_layer->gameState == GameLayer::STATE_ENDED) break;
            if (!m_layer->isAIIdle()) continue;
            compared += compareBoard();
            if (HasFailure()) return;
            ++boards;
            m_layer->getAI()->updateAIOperation();
        }
        EXPECT_GT(boards, 3);
        EXPECT_GT(compared, 0);
    }
}

TEST_F(SwapTrialTest, MadeUpBoardsAnswerAsExchangingThePieces) {
    // Level 7 (6 x 6) filled at random: fish of four colours, bombs (of one kind with the fish
    // whose name they contain, not the other way round), obstacles that matches next to them
    // remove (ice, shells, fish tanks), bubbles over fish (removed only by a line through
    // them), specials and empty cells, at every edge and corner.
    struct Kind {
        const char* type;
        int weight;
        bool bubble;
    };
    const Kind palette[] = {
        {TYPE_ELEMENT1, 6, false}, {TYPE_ELEMENT2, 6, false},     {TYPE_ELEMENT3, 5, false},
        {TYPE_ELEMENT4, 5, false}, {TYPE_BOMBELEMENT1, 2, false}, {TYPE_BOMBELEMENT2, 1, false},
        {TYPE_ICE, 1, false},      {TYPE_SHELL, 1, false},        {TYPE_MINIFISHTANK, 1, false},
        {TYPE_ELEMENT2, 1, true},  {TYPE_COMPOSE3, 1, false},     {"", 1, false},
    };
    std::mt19937 random(7);
    ASSERT_TRUE(start(7));
    ASSERT_TRUE(untilIdle());
    int placed = 0, compared = 0, moves = 0, clearing = 0;
    for (int board = 0; board < 160; ++board) {
        SCOPED_TRACE(testing::Message() << "board " << board);
        for (int r = 0; r < m_layer->rows; ++r)
            for (int c = 0; c < m_layer->columns; ++c) {
                const Kind* kind = &drawKind(palette, random);
                if (!*kind->type) {
                    clearCell(r, c);
                    continue;
                }
                MosaroSprite* piece = place(r, c, kind->type, ROWCOL_ROW);
                ++placed;
                if (kind->bubble) piece->addAttribute(FLAG_BUBBLE);
            }
        compared += compareBoard();
        if (HasFailure()) return;
        std::map<std::string, std::vector<Match3Group>> found;
        m_layer->getAI()->getAllMatch3Groups(found);
        for (const auto& group : found) moves += static_cast<int>(group.second.size());
        for (const auto& piece : m_layer->pieces) {
            MosaroSprite* first = nullptr;
            MosaroSprite* second = nullptr;
            if (piece && m_layer->getAI()->canRemovedByMatch3(piece.get(), first, second)) ++clearing;
        }
    }
    EXPECT_EQ(compared, placed) << "every piece was asked about";
    EXPECT_GT(moves, 160) << "the boards have moves";
    EXPECT_GT(clearing, 160) << "and swaps that clear obstacles";
}

} // namespace
