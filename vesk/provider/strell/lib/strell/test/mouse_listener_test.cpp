/*
 * Tests of the velocity MouseListener gives each move, of the WeightedAverage and RoundVelocity it
 * is built from, and of when the listener starts a thread of its own. FedListener sets the
 * external-listener flag, feeds positions and times to OnMouseMove directly, and collects the
 * moves that a MoveRecorder gets on its queue. Each Row gives a position, a time in ms, whether a
 * move is produced, and its velocity in px per second. A step of 10 px in 10 ms is 1000, and an
 * axis averages its recent per-step speeds with weights 1, 2 and 3.
 */
#include <quorvane/strell/mouse_listener.h>

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quennic/testing/log_capture.h>
#include <quorvane/strell/global_info.h>
#include <quorvane/strell/weighted_average.h>
#include <utils/thread_name.h>

#include "strell_test_support.h"

namespace {

using quennic::util::MakeShared;
using quennic::util::Point;
using quennic::util::TimeSpec;
using quorvane::strell::GlobalInfo;
using quorvane::strell::MouseListener;
using quorvane::strell::Offset;
using quorvane::strell::WeightedAverage;
using quorvane::strell::testing::MoveRecorder;

// A listener fed from outside, as in the process, with a recorder of its
// moves.
struct FedListener {
    // The flag is set before the listener is made, because the constructor reads it to decide
    // whether to start a thread.
    FedListener() {
        GlobalInfo::GetInstance()->SetExternalMouseListener(true);
        listener = MakeShared<MouseListener>();
        recorder = MakeShared<MoveRecorder>();
        recorder->SubscribeTo(*listener);
    }

    // Reports the position at the given millisecond; the moves it produced.
    std::vector<quorvane::strell::MouseEvent> Report(Point position, std::int64_t millisecond) {
        // Only events past this index belong to this report, since the recorder keeps all the
        // earlier ones.
        const std::size_t before = recorder->events.size();
        listener->OnMouseMove(position, TimeSpec::FromMilliseconds(millisecond));
        // Drains the recorder's queue, where moves are delivered, so this report's move is in
        // events before they are read.
        EXPECT_TRUE(recorder->Drain());
        return {recorder->events.begin() + static_cast<std::ptrdiff_t>(before),
                recorder->events.end()};
    }

    quennic::util::RefCounted::SharedPtr<MouseListener> listener;
    quennic::util::RefCounted::SharedPtr<MoveRecorder> recorder;
};

// velocity is compared only when moves is true.
struct Row {
    Point position;
    std::int64_t millisecond;
    bool moves;
    Offset velocity;
};

void ExpectRows(FedListener& fed, const std::vector<Row>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const auto events = fed.Report(row.position, row.millisecond);
        if (!row.moves) {
            EXPECT_TRUE(events.empty()) << "row " << i + 1 << " produced a move";
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << "row " << i + 1;
        EXPECT_EQ(events[0].position, row.position) << "row " << i + 1;
        EXPECT_EQ(events[0].timestamp, TimeSpec::FromMilliseconds(row.millisecond))
            << "row " << i + 1;
        EXPECT_EQ(events[0].velocity.x, row.velocity.x) << "row " << i + 1;
        EXPECT_EQ(events[0].velocity.y, row.velocity.y) << "row " << i + 1;
    }
}

// The last row's 417 is 2500 / 6 = 416.67, rounded to the nearest integer.
TEST(MouseListener, VelocityTable) {
    FedListener fed;
    ExpectRows(fed, {
                        // Starts the clock and the position: no jump from the origin.
                        {{100, 100}, 1000, false, {}},
                        {{110, 100}, 1010, true, {1000, 0}},
                        {{120, 100}, 1020, true, {1000, 0}},
                        {{130, 100}, 1030, true, {1000, 0}},
                        {{140, 100}, 1040, true, {1000, 0}},
                        {{160, 100}, 1050, true, {1500, 0}},  // (1000 + 2*1000 + 3*2000) / 6
                        {{155, 100}, 1060, true, {0, 0}},     // reversal clears x
                        {{150, 100}, 1070, true, {-500, 0}},
                        {{150, 100}, 1080, false, {}},       // adds a sample 0 to each ring
                        {{150, 100}, 1080, false, {}},       // no time passed: nothing changes
                        {{160, 100}, 1090, true, {417, 0}},  // (-500 + 2*0 + 3*1000) / 6
                    });
}

// A report with an earlier time produces no move and its position is dropped, but the clock takes
// 1005, so the next step is measured over 10 ms.
TEST(MouseListener, EarlierTime_OnlyMovesTheClock) {
    FedListener fed;
    ExpectRows(fed, {
                        {{100, 100}, 1000, false, {}},
                        {{110, 100}, 1010, true, {1000, 0}},
                        {{500, 500}, 1005, false, {}},        // earlier: position not taken
                        {{120, 100}, 1015, true, {1000, 0}},  // 10 px from 110 in 10 ms
                    });
}

// A still report adds a sample of 0 but keeps the earlier samples, unlike a reversal: (1000 + 0 +
// 3000) / 6 = 666.67, rounded to 667.
TEST(MouseListener, ZeroMoveAfterPositiveMoves_IsNoReversal) {
    FedListener fed;
    ExpectRows(fed, {
                        {{0, 0}, 1000, false, {}},
                        {{10, 0}, 1010, true, {1000, 0}},
                        {{10, 0}, 1020, false, {}},
                        {{20, 0}, 1030, true, {667, 0}},  // (1000 + 0 + 3000) / 6
                    });
}

// 4e9 px in one microsecond is far beyond the int32 range, so the velocity is held at INT32_MAX;
// the first report only starts the clock.
TEST(MouseListener, HugeJumpInAMicrosecond_IsHeldToThe32BitRange) {
    FedListener fed;
    fed.listener->OnMouseMove({-2000000000, 0}, TimeSpec{100, 0});
    fed.listener->OnMouseMove({2000000000, 0}, TimeSpec{100, 1000});
    ASSERT_TRUE(fed.recorder->Drain());
    ASSERT_EQ(fed.recorder->events.size(), 1u);
    EXPECT_EQ(fed.recorder->events[0].velocity.x, INT32_MAX);
}

// Oldest to newest of the last three samples get weights 1, 2 and 3, divided by the sum of the
// weights used: (600 + 2 * 900) / 3 = 800.
TEST(WeightedAverage, WeightsTheLastThreeSamplesOneTwoThree) {
    struct Case {
        std::vector<float> samples;
        float expected;
    };
    const Case cases[] = {
        {{600}, 600},
        {{600, 900}, 800},
        {{11000, 1000}, 13000.0f / 3},
        {{11000, 1000, 1000}, 16000.0f / 6},
        {{11000, 1000, 1000, 1000}, 1000},  // the first has dropped out
    };
    for (const Case& c : cases) {
        WeightedAverage average;
        float result = 0;
        for (float sample : c.samples) {
            result = average.Add(sample);
        }
        EXPECT_FLOAT_EQ(result, c.expected) << c.samples.size() << " samples";
    }
    // After Clear, the next sample alone is the whole average again.
    WeightedAverage cleared;
    cleared.Add(5000);
    cleared.Clear();
    EXPECT_TRUE(cleared.IsEmpty());
    EXPECT_FLOAT_EQ(cleared.Add(10), 10);
}

// Halves round away from zero, and values beyond int32 saturate at INT32_MAX or INT32_MIN.
TEST(MouseListener, RoundVelocity_HalfAwayFromZeroWithinTheRange) {
    const std::pair<float, std::int32_t> cases[] = {
        {2.5f, 3}, {-2.5f, -3},      {0.49f, 0},        {-0.5f, -1},
        {0.0f, 0}, {4333.33f, 4333}, {3e9f, INT32_MAX}, {-3e9f, INT32_MIN},
    };
    for (const auto& [average, expected] : cases) {
        EXPECT_EQ(MouseListener::RoundVelocity(average), expected) << average;
    }
}

// Guards names, since the hook may be called on the listener's thread while the test thread clears
// or reads the list.
std::mutex namesMutex;
std::vector<std::string> names;
void RecordName(const std::string& name) {
    std::lock_guard<std::mutex> hold(namesMutex);
    names.push_back(name);
}

// With the flag true, the constructor only logs that the external listener is enabled, and
// IsCreated stays false.
TEST(MouseListener, FedFromOutside_LogsAndStartsNoThread) {
    quennic::testing::LogCapture log;
    GlobalInfo::GetInstance()->SetExternalMouseListener(true);
    auto listener = MakeShared<MouseListener>();
    EXPECT_FALSE(listener->IsCreated());
    EXPECT_NE(log.Text().find("info|MouseListener::MouseListener|[quorvane_strell] The external "
                              "mouse listener is enabled.\n"),
              std::string::npos)
        << log.Text();
}

TEST(MouseListener, NotFedFromOutside_StartsItsOwnThread) {
    {
        std::lock_guard<std::mutex> hold(namesMutex);
        names.clear();
    }
    utils::set_thread_name_recorder(&RecordName);
    GlobalInfo::GetInstance()->SetExternalMouseListener(false);
    {
        auto listener = MakeShared<MouseListener>();
        EXPECT_TRUE(listener->IsCreated());
    }  // the destructor ends the thread and waits for it
    utils::set_thread_name_recorder(nullptr);
    // Sets the process-wide flag back to true, the value the fed tests in this file expect.
    GlobalInfo::GetInstance()->SetExternalMouseListener(true);
    std::lock_guard<std::mutex> hold(namesMutex);
    EXPECT_EQ(names, std::vector<std::string>{"MouseListener"});
}

}  // namespace
