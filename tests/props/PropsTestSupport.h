// Shared set-up of the props tests: the match tests' level player pointed at the props
// levels and parameter table, and helpers that watch when each piece of the board is handed
// to removal while the director's clock runs in small steps.
#pragma once

#include "match/MatchTestSupport.h"

#include "gamelayer/GameLayerUseProp.h"

#include <map>

namespace propstest {

class PropsTest : public matchtest::MatchTest {
  protected:
    void SetUp() override {
        MatchTest::SetUp();
        eng::FileUtils::getInstance().setSearchPaths({std::string(ZELVO_TEST_FIXTURES) + "/props",
                                                      std::string(ZELVO_TEST_BINARY_DIR) + "/props-fixtures",
                                                      std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
        ParamInfoLoader::getInstance().init();
    }

    GameLayerUseProp* props() const { return m_layer->getUseProp(); }

    // The pieces of the board now, by cell.
    std::map<int, eng::RefPtr<MosaroSprite>> snapshot() const {
        std::map<int, eng::RefPtr<MosaroSprite>> out;
        for (size_t i = 0; i < m_layer->pieces.size(); ++i)
            if (m_layer->pieces[i])
                out[static_cast<int>(i)] = m_layer->pieces[i];
        return out;
    }

    // Runs the clock for `seconds` in steps of `dt` and reports, for every piece of `before`,
    // the time at which it was first marked for removal or left the board (pieces never hit
    // are absent; pieces that only fall are not hit).
    std::map<int, double> hitTimes(const std::map<int, eng::RefPtr<MosaroSprite>>& before, float seconds,
                                   float dt = 0.005f) {
        std::map<int, double> out;
        double t = 0;
        while (t < seconds - 1e-9) {
            eng::Director::getInstance()->step(dt);
            t += dt;
            m_time += dt;
            for (const auto& cell : before) {
                if (out.count(cell.first))
                    continue;
                if (cell.second->getIsNeedRemove() || !cell.second->getParent())
                    out[cell.first] = t;
            }
        }
        return out;
    }
    int cell(int row, int column) const { return m_layer->cellIndex(row, column); }
};

} // namespace propstest
