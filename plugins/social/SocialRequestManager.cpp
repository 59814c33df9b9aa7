/*
 * Tracks each request from pending to consumed to dropped through one flag, which consumeItem sets
 * and the pending filter, the clearing and the merge of a new check all read.
 */
#include "social/SocialRequestManager.h"

#include <algorithm>

namespace social {

// The pointers are borrowed: they hold only while the list, or another RefPtr, keeps the requests.
std::vector<SocialRequest*> SocialRequestManager::getPendingRequests() const {
    std::vector<SocialRequest*> pending;
    for (const auto& r : m_requests)
        if (!r->isConsumed())
            pending.push_back(r.get());
    return pending;
}

bool SocialRequestManager::consumeItem(SocialRequest* request) {
    auto at = std::find_if(m_requests.begin(), m_requests.end(),
                           [request](const eng::RefPtr<SocialRequest>& r) { return r.get() == request; });
    if (at == m_requests.end() || (*at)->isConsumed())
        return false;
    (*at)->setConsumed(true);
    // The flag is already set here, so a consumer that asks for the pending requests no longer
    // finds this one.
    if (m_consumer)
        m_consumer(request);
    return true;
}

void SocialRequestManager::clearCompletedRequestList() {
    m_requests.erase(std::remove_if(m_requests.begin(), m_requests.end(),
                                    [](const eng::RefPtr<SocialRequest>& r) { return r->isConsumed(); }),
                     m_requests.end());
}

void SocialRequestManager::setRequests(const std::vector<eng::RefPtr<SocialRequest>>& requests) {
    std::vector<eng::RefPtr<SocialRequest>> kept;
    for (const auto& r : m_requests)
        if (r->isConsumed())
            kept.push_back(r);
    // Consumed entries win over a new copy with the same id. With 7 consumed and 8 pending, a
    // check that finds 7 and 9 leaves 7 (consumed) and 9.
    for (const auto& r : requests) {
        bool consumed = std::any_of(kept.begin(), kept.end(), [&](const eng::RefPtr<SocialRequest>& k) {
            return k->getRequestID() == r->getRequestID();
        });
        if (!consumed)
            kept.push_back(r);
    }
    m_requests = std::move(kept);
}

} // namespace social
