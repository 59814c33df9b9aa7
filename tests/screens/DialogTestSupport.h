// Shared set-up of the dialog tests: a throw-away asset folder holding the level table the
// tests need (searched before the bundled assets, so the shipped level maps are used), a
// fresh writable folder for the player database and the settings, a fresh director with
// the game's design size, the silent audio backend, a recording social network, and a
// probe standing where the board or the map takes touches (priority 0) to show whether a
// touch got past a dialog.
#pragma once

#include "ZelvoConfig.h"
#include "data/ParamInfoLoader.h"
#include "database/DBHandler.h"
#include "gamelayer/GameLayer.h"
#include "platform/AudioHelper.h"
#include "platform/desktop/SandboxStore.h"
#include "support/GameStage.h"
#include "support/LevelStart.h"
#include "support/LogCapture.h"
#include "utils/Rc4.h"

#include "director/Director.h"
#include "director/ResolutionPolicy.h"
#include "input/KeypadDispatcher.h"
#include "input/TouchDispatcher.h"
#include "layout/Control.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/SilentAudioEngine.h"
#include "platform/UserDefault.h"
#include "scene/Layer.h"
#include "scene/Scene.h"

#include "social/SocialNetwork.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace dialogtest {

// The levels of the tests. Level 3: four targets; level 5: three targets; level 7: one
// target; star scores 1000 / 2000 / 3000 everywhere; no tutorial.
inline const char* kParamTable =
    "title line\n"
    "#PARAMINFO,,,,,,,,,,,,,,,,,,\n"
    "level,move,guide,element0,element1,element2,element3,element4,element5,bubble,shell,zerg,ice,ice2,"
    "chancebomb,star1,star2,star3,star4\n"
    "1,20,0,0,15,0,0,0,0,0,0,0,0,0,0,1000,2000,3000,4500\n"
    "2,20,0,0,0,12,0,12,0,0,0,0,0,0,0,1000,2000,3000,4500\n"
    "3,18,0,0,10,12,0,14,0,6,0,0,0,0,0,1000,2000,3000,4500\n"
    "4,22,0,0,0,0,0,0,0,8,0,0,0,0,0,1000,2000,3000,4500\n"
    "5,22,0,0,0,0,0,15,15,8,0,0,0,0,0,1000,2000,3000,4500\n"
    "6,25,0,0,0,0,0,0,0,0,0,0,12,0,0,1000,2000,3000,4500\n"
    "7,25,0,0,20,0,0,0,0,0,0,0,0,0,0,1000,2000,3000,4500\n";

// A network whose session is open or not as the test says; it records every request.
class RecordingNetwork : public social::SocialNetwork {
public:
    struct SentRequest {
        int kind;
        std::string message;
        bool hasRecipients;
        social::RequestData data;
        std::string title;
    };
    bool session = false;
    std::vector<SentRequest> sent;

    void setDelegate(social::SocialDelegate* d) override { m_delegate = d; }
    social::SocialDelegate* getDelegate() const override { return m_delegate; }
    bool isSessionActive() const override { return session; }
    void login(bool) override {}
    void logout() override {}
    void fetchUserDetails(bool) override {}
    social::SocialUser* getCurrentUser() const override { return nullptr; }
    void setCurrentUser(social::SocialUser*) override {}
    void getUserProfilePicture(eng::Ref*, bool, social::PhotoCallback) override {}
    void getFriendProfilePicture(social::SocialFriend*, eng::Ref*, bool, social::PhotoCallback) override {}
    void checkIncomingRequests() override {}
    social::SocialRequestManager* getRequestManager() override { return nullptr; }
    void getFriends(int, int, int) override {}
    void sendRequestToFriends(int kind, const std::string& message, const std::vector<std::string>* recipients,
                              const social::RequestData* data, const std::string& title) override {
        sent.push_back({kind, message, recipients != nullptr, data ? *data : social::RequestData(), title});
    }
    void postOnWall(const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&, const std::string&) override {}

private:
    social::SocialDelegate* m_delegate = nullptr;
};

// Counts the touches that reach the level (or the map) under the dialogs.
class TouchProbe : public eng::Layer {
public:
    static TouchProbe* create() {
        auto* probe = new TouchProbe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    bool onTouchBegan(eng::Touch*) override {
        ++began;
        return true;
    }
    void registerWithTouchDispatcher() override {
        eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, 0, false);
    }
    int began = 0;
};

// The first node below root (root included) with that name, depth first.
inline eng::Node* findNamed(eng::Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (const auto& child : root->getChildren()) {
        if (eng::Node* found = findNamed(child.get(), name)) return found;
    }
    return nullptr;
}

// The first child of parent that is a T, or nullptr.
template <class T>
T* childOfType(eng::Node* parent) {
    if (!parent) return nullptr;
    for (const auto& child : parent->getChildren()) {
        if (auto* t = dynamic_cast<T*>(child.get())) return t;
    }
    return nullptr;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        m_root = makeTempDir("assets");
        m_data = makeTempDir("data");
        ASSERT_FALSE(m_root.empty());
        ASSERT_FALSE(m_data.empty());
        writeEncrypted(m_root + "decode/paramInfo.ab", kParamTable);
        eng::FileUtils& files = eng::FileUtils::getInstance();
        m_paths = files.getSearchPaths();
        m_writable = files.getWritablePath();
        files.setSearchPaths({m_root, std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
        files.setWritablePath(m_data);
        eng::UserDefault::getInstance()->reload();
        ParamInfoLoader::getInstance().init();
        DBHandler::setClock([this] { return m_now; });
        ASSERT_TRUE(DBHandler::m_instance.init());
        // A new player's starting items are used up: the tests start with none.
        for (int i = 0; i < DBHandler::ITEM_COUNT; ++i) {
            while (DBHandler::m_instance.getItemInfo(i).count > 0) ASSERT_TRUE(DBHandler::m_instance.useItem(i));
        }

        m_audio = testsupport::resetGameStage();
        auto network = std::make_unique<RecordingNetwork>();
        m_network = network.get();
        social::SocialNetwork::setInstance(std::move(network));
        g_nLevel = 1;
        srand48(20261223);
    }

    void TearDown() override {
        SandboxStore::getInstance().waitForPendingPurchases();
        eng::Director::getInstance()->reset();
        eng::Director::getInstance()->step(1.0f / 60);
        social::SocialNetwork::setInstance(nullptr);
        DBHandler::m_instance.close();
        DBHandler::setClock(nullptr);
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setSearchPaths(m_paths);
        files.setWritablePath(m_writable);
        eng::UserDefault::getInstance()->reload();
        ParamInfoLoader::getInstance().init();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
        std::filesystem::remove_all(m_data, ec);
    }

    // A running scene with the touch probe at the bottom; returns the scene's base layer.
    eng::Layer* runBase() {
        eng::Scene* scene = eng::Scene::create();
        m_probe = TouchProbe::create();
        m_probe->setTouchEnabled(true);
        scene->addChild(m_probe.get());
        eng::Director::getInstance()->runWithScene(scene);
        step();
        return m_probe.get();
    }

    // A running scene holding a game layer of the level (and the probe over the board).
    GameLayer* runLevel(int level) {
        eng::Scene* scene = GameLayer::scene(level, false);
        if (!scene) return nullptr;
        GameLayer* layer = childOfType<GameLayer>(scene);
        m_probe = TouchProbe::create();
        m_probe->setTouchEnabled(true);
        scene->addChild(m_probe.get());
        eng::Director::getInstance()->runWithScene(scene);
        step();
        return layer;
    }

    static void step(float seconds = 1.0f / 60) {
        const float frame = 1.0f / 60;
        for (float t = 0; t < seconds - 1e-4f; t += frame) eng::Director::getInstance()->step(frame);
    }

    // A finger down and up at a point, then one frame; on a level, once its target
    // announcement (which takes every touch) has gone.
    static void tapAt(const eng::Vec2& point) {
        EXPECT_GE(testsupport::waitForLevelTargets(), 0) << "the target announcement never left";
        eng::TouchDispatcher* touches = eng::TouchDispatcher::getInstance();
        touches->touchBegan(1, point);
        touches->touchEnded(1, point);
        step();
    }
    // A tap on the middle of a node.
    static void tap(eng::Node* node) {
        ASSERT_NE(node, nullptr);
        const eng::Size size = node->getContentSize();
        tapAt(node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
    }
    // A tap on the named node below root.
    static void tapNamed(eng::Node* root, const std::string& name) {
        eng::Node* node = findNamed(root, name);
        ASSERT_NE(node, nullptr) << name;
        tap(node);
    }
    // The dialog's opening animation is over.
    static void settle() { step(0.5f); }

    int gems() const { return DBHandler::m_instance.getGemCount(); }
    void setGems(int n) { ASSERT_TRUE(DBHandler::m_instance.addGem(n - gems())); }
    int lives() { return DBHandler::m_instance.getLifeInfo().lifeNum; }
    void setLives(int n) {
        ASSERT_TRUE(DBHandler::m_instance.refillAllHeart());
        while (lives() > n) ASSERT_TRUE(DBHandler::m_instance.reduceOneLife());
    }

    int played(const std::string& op, const std::string& path) const {
        int n = 0;
        for (const auto& call : m_audio->getCalls()) n += call.op == op && call.path == path;
        return n;
    }

    int m_now = 1700000000;
    eng::SilentAudioEngine* m_audio = nullptr;
    RecordingNetwork* m_network = nullptr;
    eng::RefPtr<TouchProbe> m_probe;
    testsupport::LogCapture m_log;

private:
    static std::string makeTempDir(const char* tag) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string("zelvo-dialogs-") + tag + "-XXXXXX")).string();
        char* made = mkdtemp(pattern.data());
        return made ? std::string(made) + "/" : std::string();
    }
    static void writeEncrypted(const std::string& path, const std::string& plain) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::vector<unsigned char> bytes(plain.begin(), plain.end());
        zelvo::rc4Crypt(ZELVO_DATA_FILE_KEY, bytes);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string m_root;
    std::string m_data;
    std::vector<std::string> m_paths;
    std::string m_writable;
};

} // namespace dialogtest
