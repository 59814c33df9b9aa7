// The player's own account as the social network reports it: profile id, full name, e-mail
// (only when the details were asked for with it) and the local file of the profile picture
// (empty until one was saved).
#pragma once

#include "base/Ref.h"

#include <string>

namespace social {

class SocialUser : public eng::Ref {
  public:
    // Autoreleased.
    static SocialUser* create(const std::string& profileId, const std::string& fullName,
                              const std::string& email = std::string()) {
        SocialUser* user = new SocialUser(profileId, fullName, email);
        user->autorelease();
        return user;
    }
    const std::string& getProfileID() const { return m_profileId; }
    const std::string& getFullName() const { return m_fullName; }
    const std::string& getEmailID() const { return m_email; }
    const std::string& getUserPhotoPath() const { return m_photoPath; }
    void setUserPhotoPath(const std::string& path) { m_photoPath = path; }

  private:
    SocialUser(const std::string& id, const std::string& name, const std::string& email)
        : m_profileId(id), m_fullName(name), m_email(email) {}
    std::string m_profileId, m_fullName, m_email, m_photoPath;
};

} // namespace social
