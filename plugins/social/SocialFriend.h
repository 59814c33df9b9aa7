// One friend of the player: id, name, whether the friend plays the game, and the local file
// of the friend's profile picture (settable; empty until one was saved).
#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"

#include <string>
#include <vector>

namespace social {

class SocialFriend : public eng::Ref {
  public:
    // Autoreleased.
    static SocialFriend* create(const std::string& id, const std::string& name, bool playsGame = true) {
        SocialFriend* f = new SocialFriend(id, name, playsGame);
        f->autorelease();
        return f;
    }
    const std::string& getFBID() const { return m_id; }
    const std::string& getName() const { return m_name; }
    bool isInstalled() const { return m_installed; }
    const std::string& getPhotoPath() const { return m_photoPath; }
    void setPhotoPath(const std::string& path) { m_photoPath = path; }

  private:
    SocialFriend(const std::string& id, const std::string& name, bool installed)
        : m_id(id), m_name(name), m_installed(installed) {}
    std::string m_id, m_name, m_photoPath;
    bool m_installed;
};

// An ordered list of friends as one engine object (the friends call-back's array).
class SocialFriendList : public eng::Ref {
  public:
    static SocialFriendList* create() {
        SocialFriendList* list = new SocialFriendList();
        list->autorelease();
        return list;
    }
    void add(SocialFriend* f) { m_items.emplace_back(f); }
    size_t count() const { return m_items.size(); }
    SocialFriend* at(size_t i) const { return i < m_items.size() ? m_items[i].get() : nullptr; }
    const std::vector<eng::RefPtr<SocialFriend>>& items() const { return m_items; }

  private:
    SocialFriendList() = default;
    std::vector<eng::RefPtr<SocialFriend>> m_items;
};

// An ordered list of texts as one engine object (the send-request call-back's result: the
// ids the request went to).
class SocialResultList : public eng::Ref {
  public:
    static SocialResultList* create(const std::vector<std::string>& items = {}) {
        SocialResultList* list = new SocialResultList(items);
        list->autorelease();
        return list;
    }
    const std::vector<std::string>& items() const { return m_items; }

  private:
    explicit SocialResultList(const std::vector<std::string>& items) : m_items(items) {}
    std::vector<std::string> m_items;
};

} // namespace social
