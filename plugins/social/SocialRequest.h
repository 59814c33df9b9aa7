// An app request another player sent to this one: its id, sender, kind, message, title and
// data dictionary (text keys and values, such as "askheart" -> "1").
#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "social/SocialFriend.h"

#include <map>
#include <string>

namespace social {

using RequestData = std::map<std::string, std::string>;

// Apart from the consumed flag nothing changes after creation, so the references the getters
// return hold for as long as the request lives.
class SocialRequest : public eng::Ref {
  public:
    // Autoreleased.
    static SocialRequest* create(const std::string& requestId, SocialFriend* sender, int kind,
                                 const std::string& message, const std::string& title,
                                 const RequestData& data) {
        SocialRequest* r = new SocialRequest(requestId, sender, kind, message, title, data);
        // The caller gets no reference of its own and must put the request in a RefPtr to keep it
        // past the current pool.
        r->autorelease();
        return r;
    }
    const std::string& getRequestID() const { return m_id; }
    SocialFriend* getSender() const { return m_sender.get(); }
    int getRequestType() const { return m_kind; }
    const std::string& getMessage() const { return m_message; }
    const std::string& getTitle() const { return m_title; }
    const RequestData& getDataDictionary() const { return m_data; }
    // Tells a key with an empty value from a missing key.
    bool hasData(const std::string& key) const { return m_data.count(key) != 0; }
    bool isConsumed() const { return m_consumed; }
    void setConsumed(bool consumed) { m_consumed = consumed; }

  private:
    SocialRequest(const std::string& id, SocialFriend* sender, int kind, const std::string& message,
                  const std::string& title, const RequestData& data)
        : m_id(id), m_sender(sender), m_kind(kind), m_message(message), m_title(title), m_data(data) {}
    std::string m_id;
    // Shares ownership of the sender, so the friend record cannot go away before the request does.
    eng::RefPtr<SocialFriend> m_sender;
    int m_kind;
    std::string m_message, m_title;
    RequestData m_data;
    // Set by SocialRequestManager::consumeItem; the request then stays in the manager's list until
    // the completed ones are cleared.
    bool m_consumed = false;
};

} // namespace social
