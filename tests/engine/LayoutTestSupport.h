// Shared pieces of the layout tests: fixture search path, and two custom classes that bind
// their members the way game screens do.
#pragma once

#include "EngineFixture.h"
#include "base/Log.h"
#include "layout/AnimationManager.h"
#include "layout/AnimationManagerDelegate.h"
#include "layout/LayerLoader.h"
#include "layout/LayoutReader.h"
#include "layout/LayoutValue.h"
#include "layout/MemberVariableAssigner.h"
#include "layout/NodeLoaderLibrary.h"
#include "layout/NodeLoaderListener.h"
#include "layout/SelectorResolver.h"
#include "platform/FileUtils.h"
#include "platform/GLProgram.h"
#include "platform/ShaderCache.h"
#include "platform/TextureCache.h"
#include "scene/BMFontConfiguration.h"
#include "scene/SpriteFrameCache.h"
#include "scene/Layer.h"
#include "support/LogCapture.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// A screen-like layer: binds its members, resolves "onCancelBtnClicked", takes custom
// properties and remembers what it saw when loading finished.
class TestDialog : public eng::Layer,
                   public eng::MemberVariableAssigner,
                   public eng::SelectorResolver,
                   public eng::NodeLoaderListener {
  public:
    static TestDialog* create() {
        auto* d = new TestDialog();
        if (!d->init()) {
            delete d;
            return nullptr;
        }
        d->autorelease();
        return d;
    }

    bool onAssignMember(eng::Ref* target, const char* name, eng::Node* node) override {
        if (target != this)
            return false;
        static const char* const kMembers[] = {"m_pShade", "m_pContentNode", "m_pCorner", "m_pCloseItem"};
        for (const char* m : kMembers) {
            if (std::strcmp(name, m) == 0) {
                members[name] = node;
                order.push_back(name);
                return true;
            }
        }
        return false;
    }
    bool onAssignCustomProperty(eng::Ref* target, const char* name, const eng::LayoutValue& value) override {
        if (target != this)
            return false;
        custom[name] = value;
        return true;
    }
    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override {
        if (target == this && std::strcmp(name, "onCancelBtnClicked") == 0)
            return [this](eng::Ref* sender) { cancelSenders.push_back(sender); };
        return nullptr;
    }
    void onNodeLoaded(eng::Node* node, eng::NodeLoader*) override {
        loadedSelf = node == this;
        membersAtLoad = members.size();
        managerAtLoad = eng::AnimationManager::forNode(this);
    }

    std::map<std::string, eng::RefPtr<eng::Node>> members;
    std::vector<std::string> order;
    std::map<std::string, eng::LayoutValue> custom;
    std::vector<eng::Ref*> cancelSenders;
    bool loadedSelf = false;
    size_t membersAtLoad = 0;
    eng::AnimationManager* managerAtLoad = nullptr;

  protected:
    TestDialog() = default;
};

class TestDialogLoader : public eng::LayerLoader {
  public:
    static TestDialogLoader* create() {
        auto* l = new TestDialogLoader();
        l->autorelease();
        return l;
    }
    eng::Node* createNode(eng::Node*, eng::LayoutReader*) override { return TestDialog::create(); }
};

// The root of an included file that binds its own member.
class TestStar : public eng::Node, public eng::MemberVariableAssigner {
  public:
    static TestStar* create() {
        auto* s = new TestStar();
        s->autorelease();
        return s;
    }
    bool onAssignMember(eng::Ref* target, const char* name, eng::Node* node) override {
        if (target == this && std::strcmp(name, "m_pContainer") == 0) {
            container = node;
            return true;
        }
        return false;
    }
    eng::RefPtr<eng::Node> container;

  protected:
    TestStar() = default;
};

class TestStarLoader : public eng::NodeLoader {
  public:
    static TestStarLoader* create() {
        auto* l = new TestStarLoader();
        l->autorelease();
        return l;
    }
    eng::Node* createNode(eng::Node*, eng::LayoutReader*) override { return TestStar::create(); }
};

// Records every completed sequence with the director frame it completed in.
class RecordingDelegate : public eng::AnimationManagerDelegate {
  public:
    void completedAnimationSequenceNamed(const char* name) override {
        completed.push_back(name);
        frames.push_back(eng::Director::getInstance()->getTotalFrames());
        if (onCompleted)
            onCompleted(name);
    }
    std::vector<std::string> completed;
    std::vector<uint64_t> frames;
    std::function<void(const std::string&)> onCompleted;
};

// Engine fixture with the layout fixtures on the asset search path.
class LayoutFixture : public EngineFixture {
  protected:
    void SetUp() override {
        // The shader cache makes its built-in programs on first use and keeps them for the
        // whole process: make them before the fixture counts the live objects.
        eng::ShaderCache::getInstance()->programForKey(eng::GLProgram::SHADER_POSITION_TEXTURE_COLOR);
        EngineFixture::SetUp();
        m_savedPaths = eng::FileUtils::getInstance().getSearchPaths();
        eng::FileUtils::getInstance().addSearchPath(std::string(ZELVO_TEST_FIXTURES) + "/layout/", true);
        // Pictures, fonts, sheets and particle files of the engine tests.
        eng::FileUtils::getInstance().addSearchPath(std::string(ZELVO_TEST_FIXTURES) + "/engine/", false);
    }
    void TearDown() override {
        eng::FileUtils::getInstance().setSearchPaths(m_savedPaths);
        // Pictures the files showed stay cached; let them go so nothing outlives the test.
        eng::Director::getInstance()->reset();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::BMFontConfiguration::purgeCache();
        eng::TextureCache::getInstance()->removeAllTextures();
        EngineFixture::TearDown();
    }

    // A library with the engine's loaders and the test classes.
    eng::NodeLoaderLibrary* library() {
        eng::NodeLoaderLibrary* lib = eng::NodeLoaderLibrary::create();
        lib->registerNodeLoader("TestDialog", TestDialogLoader::create());
        lib->registerNodeLoader("TestStar", TestStarLoader::create());
        return lib;
    }

  private:
    std::vector<std::string> m_savedPaths;
};

} // namespace testsupport
