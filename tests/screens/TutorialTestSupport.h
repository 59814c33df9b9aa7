// What the screen tests share: a fresh director on the 640 x 960 design area with the
// silent audio backend, a throw-away writable folder (settings, database, platform log), a
// throw-away asset folder searched first (tables written into it encrypted as the build
// ships them), the screens fixtures and then the bundled assets; the player database and
// the local social network on a store folder of the test's own. Touches go through the
// engine's touch dispatch and time through Director::step.
#pragma once

#include "ZelvoConfig.h"
#include "database/DBHandler.h"
#include "social/FBHandler.h"
#include "social/SocialNetwork.h"
#include "social/local/LocalSocialNetwork.h"
#include "support/GameStage.h"
#include "support/LogCapture.h"
#include "utils/Rc4.h"

#include "director/Director.h"
#include "director/ResolutionPolicy.h"
#include "input/TouchDispatcher.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/SilentAudioEngine.h"
#include "platform/UserDefault.h"
#include "scene/Node.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tutorialtest {

constexpr float FRAME = 1.0f / 60;

inline std::string makeTempDir(const char* tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("zelvo-screens-") + tag + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) + "/" : std::string();
}

// The first node of the subtree (depth first, the node itself included) with the name.
inline eng::Node* findByName(eng::Node* node, const std::string& name) {
    if (!node)
        return nullptr;
    if (node->getName() == name)
        return node;
    for (const auto& child : node->getChildren())
        if (eng::Node* found = findByName(child.get(), name))
            return found;
    return nullptr;
}

// The first node of the subtree of the type.
template <class T> T* findOfType(eng::Node* node) {
    if (!node)
        return nullptr;
    if (T* typed = dynamic_cast<T*>(node))
        return typed;
    for (const auto& child : node->getChildren())
        if (T* found = findOfType<T>(child.get()))
            return found;
    return nullptr;
}

// The centre of a node in world space.
inline eng::Vec2 worldCentre(const eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
}

inline void touchAt(const eng::Vec2& at, int id = 1) {
    eng::TouchDispatcher::getInstance()->touchBegan(id, at);
    eng::TouchDispatcher::getInstance()->touchEnded(id, at);
}

class TutorialScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_audio = testsupport::resetGameStage();

        m_assets = makeTempDir("assets");
        m_writable = makeTempDir("data");
        m_store = makeTempDir("store");
        ASSERT_FALSE(m_assets.empty() || m_writable.empty() || m_store.empty());
        m_paths = eng::FileUtils::getInstance().getSearchPaths();
        eng::FileUtils::getInstance().setSearchPaths({m_assets, std::string(ZELVO_TEST_FIXTURES) + "/screens",
                                                      std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
        m_previousWritable = eng::FileUtils::getInstance().getWritablePath();
        eng::FileUtils::getInstance().setWritablePath(m_writable);
        eng::UserDefault::getInstance()->reload();
        ASSERT_TRUE(DBHandler::m_instance.init());
        useAccount("alice");
        FBHandler::m_instance.init();
        FBHandler::m_instance.clearFriends();
        srand48(20261223);
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        social::SocialNetwork::setInstance(nullptr);
        FBHandler::m_instance.clearFriends();
        DBHandler::m_instance.close();
        eng::FileUtils::getInstance().setSearchPaths(m_paths);
        eng::FileUtils::getInstance().setWritablePath(m_previousWritable);
        eng::UserDefault::getInstance()->reload();
        std::error_code ec;
        for (const std::string& dir : {m_assets, m_writable, m_store})
            std::filesystem::remove_all(dir, ec);
    }

    social::LocalSocialNetwork* useAccount(const std::string& account) {
        auto net = std::make_unique<social::LocalSocialNetwork>(social::LocalSocialConfig{account, m_store});
        social::LocalSocialNetwork* raw = net.get();
        social::SocialNetwork::setInstance(std::move(net));
        raw->setDelegate(&FBHandler::m_instance);
        return raw;
    }
    social::SocialNetwork* network() { return social::SocialNetwork::getInstance(); }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            eng::Director::getInstance()->step(FRAME);
    }
    void stepSeconds(float seconds) { step(static_cast<int>(seconds / FRAME + 0.5f)); }

    // A table of the asset folder, encrypted with the data-file key as the build ships it.
    void writeTable(const std::string& name, const std::string& plain) {
        std::vector<unsigned char> bytes(plain.begin(), plain.end());
        zelvo::rc4Crypt(ZELVO_DATA_FILE_KEY, bytes);
        const std::filesystem::path path = std::filesystem::path(m_assets) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Plays of an effect or music file, and the volume of each.
    std::vector<float> playVolumes(const std::string& path) const {
        std::vector<float> volumes;
        for (const auto& call : m_audio->getCalls())
            if (call.op == "playEffect" && call.path == path)
                volumes.push_back(call.volume);
        return volumes;
    }

    eng::SilentAudioEngine* m_audio = nullptr;
    testsupport::LogCapture m_log;
    std::string m_assets, m_writable, m_store;

  private:
    std::vector<std::string> m_paths;
    std::string m_previousWritable;
};

} // namespace tutorialtest
