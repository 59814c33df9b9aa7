// Set-up of the tests of the visual nodes: the engine fixture with the engine's fixture
// folder on the search paths, the director drawing through a headless renderer the test can
// read, and the texture, sprite-frame and font caches emptied afterwards so the leak check
// of the engine fixture sees only what the test itself kept.
#pragma once

#include "EngineFixture.h"
#include "platform/FileUtils.h"
#include "platform/ShaderCache.h"
#include "platform/TextureCache.h"
#include "render/HeadlessRenderer.h"
#include "scene/BMFontConfiguration.h"
#include "scene/SpriteFrameCache.h"

#include <string>

namespace testsupport {

class VisualFixture : public EngineFixture {
protected:
    static std::string fixture(const std::string& name) { return std::string(ZELVO_TEST_FIXTURES) + "/engine/" + name; }

    void SetUp() override {
        eng::ShaderCache::getInstance()->reset(); // built before the leak count starts
        auto& files = eng::FileUtils::getInstance();
        m_savedSearchPaths = files.getSearchPaths();
        files.addSearchPath(std::string(ZELVO_TEST_FIXTURES) + "/engine/", true);
        EngineFixture::SetUp();
        director()->setRenderer(&m_renderer);
    }
    void TearDown() override {
        director()->setRenderer(nullptr);
        eng::Director::getInstance()->reset();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::BMFontConfiguration::purgeCache();
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::FileUtils::getInstance().setSearchPaths(m_savedSearchPaths);
        EngineFixture::TearDown();
    }

    eng::HeadlessRenderer m_renderer;

private:
    std::vector<std::string> m_savedSearchPaths;
};

} // namespace testsupport
