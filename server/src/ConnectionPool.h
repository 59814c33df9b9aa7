// A fixed set of connections shared by the request threads: a thread leases one, uses it
// alone, and gives it back when the lease goes out of scope.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

namespace zelvo {
namespace server {

template <class Connection>
class ConnectionPool {
public:
    class Lease {
    public:
        Lease(ConnectionPool& pool, Connection* connection) : pool_(pool), connection_(connection) {}
        ~Lease() { pool_.giveBack(connection_); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() const { return *connection_; }
        Connection* operator->() const { return connection_; }

    private:
        ConnectionPool& pool_;
        Connection* connection_;
    };

    // The pool does not own the connections; their store does.
    void add(Connection* connection) {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(connection);
    }

    Lease lease() {
        std::unique_lock<std::mutex> lock(mutex_);
        available_.wait(lock, [this] { return !idle_.empty(); });
        Connection* connection = idle_.back();
        idle_.pop_back();
        return Lease(*this, connection);
    }

private:
    void giveBack(Connection* connection) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            idle_.push_back(connection);
        }
        available_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<Connection*> idle_;
};

} // namespace server
} // namespace zelvo
