// Shared set-up of the engine tests: a clean director before and after each test, fixed
// 60 fps stepping, and a check that the test let go of every engine object it made.
#pragma once

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "director/Director.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

namespace testsupport {

class EngineFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        eng::Director::getInstance()->reset();
        m_liveAtStart = eng::liveRefCount();
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        EXPECT_EQ(eng::liveRefCount(), m_liveAtStart) << "engine objects outlived the test";
    }

    eng::Director* director() { return eng::Director::getInstance(); }
    // A running scene to put nodes on.
    eng::Scene* runScene() {
        eng::Scene* scene = eng::Scene::create();
        director()->runWithScene(scene);
        return scene;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director()->step(kFrame);
    }

private:
    int m_liveAtStart = 0;
};

} // namespace testsupport
