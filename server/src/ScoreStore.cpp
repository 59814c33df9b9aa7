#include "ScoreStore.h"

#include "PostgresScoreStore.h"
#include "SqliteScoreStore.h"

namespace zelvo {
namespace server {

namespace {
bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}
} // namespace

std::unique_ptr<ScoreStore> openScoreStore(const std::string& storage, const std::string& dataDir, int connections,
                                           std::string& error) {
    if (startsWith(storage, "postgres://") || startsWith(storage, "postgresql://"))
        return PostgresScoreStore::open(storage, connections, error);
    std::string path = storage;
    if (startsWith(path, "sqlite:"))
        path = path.substr(7);
    if (path.empty())
        path = (dataDir.empty() ? std::string(".") : dataDir) + "/scores.db";
    return SqliteScoreStore::open(path, connections, error);
}

} // namespace server
} // namespace zelvo
