// The flight of a collected piece as one action must be, step for step, the sequence of
// engine actions it stands for: the same scale and place after every frame, the same time to
// its next event, and its two call-backs in the same rounds and order as the other running
// actions' call-backs, at 60 frames a second and in a time jump.
#include "gamelayer/CollectFlight.h"

#include "action/Actions.h"
#include "action/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "scene/Node.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Case {
    float flightTime;
    bool timeJump;
    bool stopOnLeave;  // the leave call-back stops everything the piece runs
};

std::string exact(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// Runs a flight (the one action, or the engine's sequence of it) beside a few other actions
// whose events fall on the flight's own times, and logs everything that can be seen.
std::vector<std::string> runFlight(const Case& c, bool oneAction) {
    std::vector<std::string> log;
    eng::ActionManager manager;
    manager.setTimeJump(c.timeJump);
    eng::RefPtr<eng::Node> piece = eng::Node::create();
    eng::RefPtr<eng::Node> other = eng::Node::create();
    piece->setPosition(eng::Vec2(200, 300));
    piece->setScale(1.0f);

    auto note = [&](const std::string& what) { log.push_back(what + " @" + exact(manager.getJumpedTime())); };
    auto leave = [&] {
        note("leave");
        if (c.stopOnLeave) manager.removeAllActionsFromTarget(piece.get());
    };
    auto arrive = [&] { note("arrive"); };
    eng::BezierConfig curve;
    curve.controlPoint_1 = eng::Vec2(-100, 300);
    curve.controlPoint_2 = eng::Vec2(520, 1030);
    curve.endPosition = eng::Vec2(520, 1030);

    eng::RefPtr<eng::FiniteTimeAction> flight;
    if (oneAction) {
        flight = CollectFlight::create(c.flightTime, curve, leave, arrive);
    } else {
        flight = eng::Sequence::create(
            {eng::Spawn::create({eng::Sequence::create({eng::ScaleTo::create(0.3f, 1.4f), eng::ScaleTo::create(0.3f, 0.7f)}),
                                 eng::BezierTo::create(c.flightTime, curve),
                                 eng::Sequence::create({eng::DelayTime::create(0.1f), eng::CallFunc::create(leave)})}),
             eng::CallFunc::create(arrive)});
    }
    manager.beginFrame();
    manager.addAction(flight.get(), piece.get(), false);
    const float others[] = {0.1f, 0.3f, 0.6f, c.flightTime, 0.05f};
    for (size_t i = 0; i < sizeof others / sizeof others[0]; ++i) {
        const std::string name = "other" + std::to_string(i);
        manager.addAction(eng::Sequence::create({eng::DelayTime::create(others[i]),
                                                 eng::CallFunc::create([&note, name] { note(name); })}),
                          other.get(), false);
    }
    EXPECT_EQ(flight->getDuration(), std::max(0.6f, c.flightTime));
    for (int frame = 0; frame < 80 && manager.getNumberOfRunningActions() > 0; ++frame) {
        manager.beginFrame();
        manager.update(1.0f / 60);
        log.push_back("frame " + std::to_string(frame) + " scale " + exact(piece->getScaleX()) + "," +
                      exact(piece->getScaleY()) + " at " + exact(piece->getPositionX()) + "," +
                      exact(piece->getPositionY()) + " next " + exact(flight->getTimeToNextEvent()) + " elapsed " +
                      exact(flight->getElapsedTime()) + " done " + std::to_string(flight->isDone()));
    }
    manager.removeAllActions();
    eng::AutoreleasePool::current().clear();
    return log;
}

TEST(CollectFlight, StepsAsTheSequenceOfEngineActionsItStandsFor) {
    const Case cases[] = {
        {0.5f, false, false}, {0.6f, false, false}, {0.8f, false, false}, {0.05f, false, false},
        {0.5f, true, false},  {0.6f, true, false},  {0.1f * 3 + 0.5f, true, false}, {0.05f, true, false},
        {0.7f, false, true},  {0.7f, true, true},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> engine = runFlight(c, false);
        const std::vector<std::string> flight = runFlight(c, true);
        EXPECT_EQ(flight, engine) << "flight " << c.flightTime << (c.timeJump ? " jumping" : " at 60 fps")
                                  << (c.stopOnLeave ? ", stopped on leaving" : "");
        // Leaving comes first, then arriving, unless leaving stopped the flight.
        auto at = [&](const std::string& what) {
            for (size_t i = 0; i < flight.size(); ++i)
                if (flight[i].compare(0, what.size(), what) == 0) return static_cast<int>(i);
            return -1;
        };
        EXPECT_GE(at("leave"), 0);
        if (c.stopOnLeave)
            EXPECT_EQ(at("arrive"), -1);
        else
            EXPECT_GT(at("arrive"), at("leave"));
    }
}

} // namespace
