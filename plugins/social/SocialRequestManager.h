// The incoming requests the last check found, in the order they were sent. Consuming a
// request marks it completed (and tells the backend, which removes it from the network);
// clearing drops the completed ones from the list. Main thread only.
#pragma once

#include "base/RefPtr.h"
#include "social/SocialRequest.h"

#include <functional>
#include <vector>

namespace social {

class SocialRequestManager {
  public:
    using Consumer = std::function<void(SocialRequest*)>;

    // The requests not yet consumed, in order.
    std::vector<SocialRequest*> getPendingRequests() const;
    // Every request the list holds, completed ones included.
    const std::vector<eng::RefPtr<SocialRequest>>& getAllRequests() const { return m_requests; }
    // False when the request is not in the list or was consumed already.
    bool consumeItem(SocialRequest* request);
    void clearCompletedRequestList();

    // Backend side: the result of a check (requests consumed meanwhile stay out), and who
    // hears of each consumed request.
    void setRequests(const std::vector<eng::RefPtr<SocialRequest>>& requests);
    void setConsumer(Consumer consumer) { m_consumer = std::move(consumer); }
    void clear() { m_requests.clear(); }

  private:
    std::vector<eng::RefPtr<SocialRequest>> m_requests;
    Consumer m_consumer;
};

} // namespace social
