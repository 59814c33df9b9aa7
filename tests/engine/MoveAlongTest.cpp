#include "EngineFixture.h"
#include "action/Actions.h"
#include "scene/Node.h"

#include <string>
#include <vector>

using namespace eng;

namespace {

struct PathCase {
    const char* name;
    std::vector<MoveAlong::Leg> legs;
};
void PrintTo(const PathCase& path, std::ostream* os) { *os << path.name; }

// Leg lengths as the board's falls make them (straight cells and diagonal slides), more legs
// than the action keeps in itself, a leg of no length, and no leg at all.
const std::vector<PathCase> kPaths = {
    {"one leg", {{0.25f, Vec2(64, 64)}}},
    {"slide", {{0.05f, Vec2(64, 576)}, {0.0707107f, Vec2(192, 448)}, {0.1f, Vec2(192, 192)}}},
    {"long",
     {{0.1f, Vec2(10, 10)}, {0.0f, Vec2(10, 20)}, {0.0707107f, Vec2(30, 40)}, {0.05f, Vec2(30, 0)},
      {0.13f, Vec2(-7, 0)}, {0.021f, Vec2(-7, 5)}}},
    {"no leg", {}},
};

class MoveAlongTest : public testsupport::EngineFixture, public ::testing::WithParamInterface<PathCase> {
protected:
    // What a run shows: the mover's position on every frame (or, under the time jump, at
    // every call-back of a watcher), the events in order and the time each fired at.
    struct Record {
        std::vector<float> positions;
        std::vector<std::string> events;
        std::vector<double> times;
        bool operator==(const Record& o) const {
            return positions == o.positions && events == o.events && times == o.times;
        }
    };

    Record play(bool alongOneAction, bool jump) {
        director()->reset();
        Record record;
        Scene* scene = runScene();
        Node* mover = Node::create();
        mover->setPosition(Vec2(64, 700));
        scene->addChild(mover);
        auto clock = [this] {
            return director()->isTimeJump() ? director()->getActionManager()->getJumpedTime()
                                            : director()->getTotalTime();
        };
        auto mark = [&record, clock, mover](const std::string& name) {
            record.events.push_back(name);
            record.times.push_back(clock());
            record.positions.push_back(mover->getPositionX());
            record.positions.push_back(mover->getPositionY());
        };
        auto arrived = [mark] { mark("arrived"); };
        const std::vector<MoveAlong::Leg>& legs = GetParam().legs;
        if (alongOneAction) {
            mover->runAction(MoveAlong::create(legs, arrived));
        } else {
            std::vector<FiniteTimeAction*> steps;
            for (const MoveAlong::Leg& leg : legs) steps.push_back(MoveTo::create(leg.duration, leg.end));
            steps.push_back(CallFunc::create(arrived));
            mover->runAction(Sequence::create(steps));
        }
        // A nudge in the first round, after the move's first step has read where it starts.
        Node* nudger = Node::create();
        scene->addChild(nudger);
        nudger->runAction(Sequence::create({DelayTime::create(0), CallFunc::create([mover] {
                                                mover->setPosition(mover->getPosition() + Vec2(1, 2));
                                            })}));
        // Other actions whose events fall between the legs' ends.
        Node* watcher = Node::create();
        scene->addChild(watcher);
        std::vector<FiniteTimeAction*> looks;
        for (float gap : {0.0f, 0.03f, 0.041f, 0.0707107f, 0.02f, 0.11f, 0.05f}) {
            looks.push_back(DelayTime::create(gap));
            looks.push_back(CallFunc::create([mark] { mark("look"); }));
        }
        watcher->runAction(Sequence::create(looks));
        director()->setTimeJump(jump);
        for (int frame = 0; frame < 60; ++frame) {
            director()->step(kFrame);
            record.positions.push_back(mover->getPositionX());
            record.positions.push_back(mover->getPositionY());
        }
        return record;
    }
};

} // namespace

TEST_P(MoveAlongTest, ShowsWhatASequenceOfMovesAndACallShows) {
    for (bool jump : {false, true}) {
        const Record sequence = play(false, jump);
        const Record along = play(true, jump);
        EXPECT_EQ(along.events, sequence.events) << (jump ? "time jump" : "60 fps");
        EXPECT_TRUE(along == sequence) << (jump ? "time jump" : "60 fps");
        ASSERT_FALSE(sequence.events.empty());
        EXPECT_NE(std::find(sequence.events.begin(), sequence.events.end(), "arrived"), sequence.events.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, MoveAlongTest, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

class MoveAlongStopTest : public testsupport::EngineFixture {};

TEST_F(MoveAlongStopTest, CallThatRemovesTheTargetAndCopies) {
    Scene* scene = runScene();
    RefPtr<Node> kept(Node::create()); // looked at after the call took it off the scene
    Node* mover = kept.get();
    scene->addChild(mover);
    int calls = 0;
    const std::vector<MoveAlong::Leg> legs = {{0.05f, Vec2(0, 10)}, {0.05f, Vec2(10, 10)}};
    auto* along = MoveAlong::create(legs, [&calls, mover] {
        ++calls;
        mover->removeFromParent(); // stops the action from inside its own call
    });
    RefPtr<MoveAlong> copy(along->clone());
    EXPECT_EQ(copy->getLegCount(), 2u);
    EXPECT_EQ(copy->getLeg(1).end, Vec2(10, 10));
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.1f);
    mover->runAction(along);
    director()->setTimeJump(true);
    frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(mover->getPosition(), Vec2(10, 10));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);
}
