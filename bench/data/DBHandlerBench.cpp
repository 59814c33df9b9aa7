// Cost of the player database: opening the keyed file (the key derivation dominates), one
// document write (one synced transaction) and the in-memory reads the screens make.
#include "database/DBHandler.h"
#include "platform/FileUtils.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class BenchFolder {
  public:
    BenchFolder() {
        // mkdtemp replaces the six X characters inside this string, so after a successful call
        // pattern itself holds the name of the new folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "zelvo-dbbench-XXXXXX").string();
        m_dir = mkdtemp(pattern.data()) ? pattern + "/" : std::string("/tmp/");
        eng::FileUtils::getInstance().setWritablePath(m_dir);
    }
    ~BenchFolder() {
        // The database instance is static and outlives this object, so it is closed before its
        // folder is deleted from under it.
        DBHandler::m_instance.close();
        // With an error_code, a failed removal is reported in ec instead of being thrown out of
        // the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

  private:
    std::string m_dir;
};

void BM_InitExistingFile(benchmark::State& state) {
    BenchFolder folder;
    // This untimed init comes first so that each timed one reopens a database already initialised
    // in the same folder. The close() in the loop is part of the measured time.
    DBHandler::m_instance.init();
    for (auto _ : state) {
        DBHandler::m_instance.close();
        benchmark::DoNotOptimize(DBHandler::m_instance.init());
    }
}
BENCHMARK(BM_InitExistingFile)->Unit(benchmark::kMillisecond);

void BM_WriteUserDocument(benchmark::State& state) {
    BenchFolder folder;
    DBHandler::m_instance.init();
    // The friends are added before timing starts, so the 0 and 500 runs differ only in how much
    // data is stored when the same addGem(1) is measured.
    for (int i = 0; i < state.range(0); ++i)
        DBHandler::m_instance.addInvitedFriend("friend-" + std::to_string(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(DBHandler::m_instance.addGem(1));
    state.SetLabel(std::to_string(state.range(0)) + " invited friends");
}
BENCHMARK(BM_WriteUserDocument)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_ReadLifeInfoAndItems(benchmark::State& state) {
    BenchFolder folder;
    DBHandler::m_instance.init();
    for (auto _ : state) {
        LifeInfo life = DBHandler::m_instance.getLifeInfo();
        // DoNotOptimize keeps the compiler from dropping reads whose results are otherwise unused.
        benchmark::DoNotOptimize(life);
        for (int i = 0; i < DBHandler::ITEM_COUNT; ++i)
            benchmark::DoNotOptimize(DBHandler::m_instance.getItemInfo(i));
        benchmark::DoNotOptimize(DBHandler::m_instance.getLevelScore(7));
    }
}
BENCHMARK(BM_ReadLifeInfoAndItems);

} // namespace
