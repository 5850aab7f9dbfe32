/*
 * Drives Edges through a scripted desktop and producers owned by the test, and checks the hits a
 * recorder receives. Each Rig builds a fresh Edges, so the initial computation happens in its
 * constructor. Settle drains the edges' job queue and then the recorder's, after which every
 * produced hit has been recorded. The event's own position lies far off every monitor, so any hit
 * shows that Edges read the pointer from the desktop.
 */
#include <quorvane/strell/edges.h>

#include <algorithm>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quennic/testing/log_capture.h>
#include <quennic/testing/run_loop_barrier.h>
#include <quennic/util/producer.h>
#include <quennic/util/ref_counted.h>
#include <quorvane/strell/compute_edges.h>

#include "strell_test_support.h"

namespace {

using quennic::testing::DrainRunLoop;
using quennic::util::MakeShared;
using quennic::util::Point;
using quennic::util::Producer;
using quennic::util::Rectangle;
using quorvane::strell::Edge;
using quorvane::strell::Edges;
using quorvane::strell::MonitorListenerEvents;
using quorvane::strell::MouseEvent;
using quorvane::strell::MouseListenerEvents;
using quorvane::strell::Offset;
using quorvane::strell::testing::FakeDesktop;
using quorvane::strell::testing::HitRecorder;

const Rectangle kPrimary{0, 0, 1920, 1080};
const Rectangle kSecond{1920, 0, 1920, 1080};

// Edges over a scripted desktop, fed through producers the test owns, with
// a recorder subscribed to its hits.
struct Rig {
    // The monitors are set before Edges is made, because its constructor computes the edges at
    // once; the recorder subscribes right after.
    explicit Rig(std::vector<Rectangle> monitors) {
        desktop.SetMonitors(std::move(monitors));
        edges = MakeShared<Edges>(desktop, monitorProducer, mouseProducer);
        recorder = MakeShared<HitRecorder>();
        recorder->SubscribeTo(*edges);
    }

    // One pointer move with the pointer at cursor (where Edges reads it) and
    // the given velocity; waits until the edges and the recorder are done.
    void Move(Point cursor, Offset velocity) {
        desktop.SetCursor(cursor);
        mouseProducer.Produce(&MouseListenerEvents::OnMouseListenerMouseEvent,
                              MouseEvent{Point{-5000, -5000}, velocity, {}});
        Settle();
    }

    void DisplayChanged() {
        // Edges ignores the delivered list and asks the desktop, so an empty one suffices and the
        // layout comes from SetMonitors.
        monitorProducer.Produce(&MonitorListenerEvents::OnMonitorListenerMonitorsChanged,
                                std::vector<Rectangle>{});
        Settle();
    }

    // Hits are produced on the edges' queue, so that queue must be drained before the recorder's.
    void Settle() {
        ASSERT_TRUE(DrainRunLoop(edges->GetJobQueue()));
        ASSERT_TRUE(recorder->Drain());
    }

    FakeDesktop desktop;
    Producer<MonitorListenerEvents> monitorProducer;
    Producer<MouseListenerEvents> mouseProducer;
    quennic::util::RefCounted::SharedPtr<Edges> edges;
    quennic::util::RefCounted::SharedPtr<HitRecorder> recorder;
};

// Marks a case that must give no hit; its position is then not checked.
constexpr std::int32_t kNone = -1;

struct DetectionCase {
    const char* name;
    std::vector<Rectangle> monitors;
    Point cursor;
    Offset velocity;
    std::int32_t type;  // kNone for no hit
    std::int32_t position;
};

// Covers the threshold (-500 hits, -499 does not), wrong direction, points beyond the line,
// interior points and shared boundaries. In the corner case the left edge matches first with speed
// 0, so the upward move gives nothing, though the top edge would qualify. At x 1919 or 1920
// between two monitors there is no left or right edge, only the outer ones at 0 and 3839.
// INT32_MIN gives a speed of 2147483648 without overflow.
TEST(Edges, DetectionTable) {
    const DetectionCase cases[] = {
        {"left at the threshold", {kPrimary}, {0, 540}, {-500, 0}, Edge::LEFT, 0},
        {"left just below it", {kPrimary}, {0, 540}, {-499, 0}, kNone, 0},
        {"on the left edge moving right", {kPrimary}, {0, 540}, {2000, 0}, kNone, 0},
        {"corner moving up: the left edge is tried first", {kPrimary}, {0, 0}, {0, -800}, kNone, 0},
        {"right", {kPrimary}, {1919, 540}, {600, 0}, Edge::RIGHT, 1919},
        {"beyond the right line", {kPrimary}, {2300, 540}, {600, 0}, Edge::RIGHT, 1919},
        {"top", {kPrimary}, {960, 0}, {0, -500}, Edge::TOP, 0},
        {"bottom", {kPrimary}, {960, 1079}, {0, 700}, Edge::BOTTOM, 1079},
        {"inside a monitor", {kPrimary}, {960, 540}, {-100000, 100000}, kNone, 0},
        {"shared boundary from the left", {kPrimary, kSecond}, {1919, 540}, {9000, 0}, kNone, 0},
        {"shared boundary from the right", {kPrimary, kSecond}, {1920, 540}, {-9000, 0}, kNone, 0},
        {"outer right of two", {kPrimary, kSecond}, {3839, 540}, {9000, 0}, Edge::RIGHT, 3839},
        {"extreme velocity", {kPrimary}, {0, 540}, {INT32_MIN, 0}, Edge::LEFT, 0},
    };
    for (const DetectionCase& c : cases) {
        Rig rig(c.monitors);
        rig.Move(c.cursor, c.velocity);
        if (c.type == kNone) {
            EXPECT_TRUE(rig.recorder->hits.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(rig.recorder->hits.size(), 1u) << c.name;
        const auto& hit = rig.recorder->hits[0];
        EXPECT_EQ(hit.edge->type, c.type) << c.name;
        EXPECT_EQ(hit.edge->position, c.position) << c.name;
        EXPECT_EQ(hit.position, c.cursor) << c.name << ": the hit carries the pointer read now";
        EXPECT_FALSE(hit.ctrl) << c.name;
    }
}

TEST(Edges, CtrlHeld_HitCarriesTrue) {
    Rig rig({kPrimary});
    rig.desktop.SetCtrl(true);
    rig.Move({1919, 10}, {800, 0});
    ASSERT_EQ(rig.recorder->hits.size(), 1u);
    EXPECT_TRUE(rig.recorder->hits[0].ctrl);
}

// Hits are not debounced: two equal moves give two hits.
TEST(Edges, EveryQualifyingMove_IsAHit) {
    Rig rig({kPrimary});
    rig.Move({0, 100}, {-900, 0});
    rig.Move({0, 100}, {-900, 0});
    EXPECT_EQ(rig.recorder->hits.size(), 2u);
}

// With no monitors the error line is written with its level and source tag, and a move finds
// nothing. Once the desktop gains a monitor and a display change is delivered, the same move hits
// the left edge.
TEST(Edges, NoMonitors_LogsAndFindsNothingUntilADisplayChangeBringsThemBack) {
    quennic::testing::LogCapture log;
    Rig rig({});
    EXPECT_NE(log.Text().find("error|Edges::GetEdges|[quorvane_strell] No active monitors!\n"),
              std::string::npos)
        << log.Text();
    rig.Move({0, 540}, {-600, 0});
    EXPECT_TRUE(rig.recorder->hits.empty());

    rig.desktop.SetMonitors({kPrimary});
    rig.DisplayChanged();
    rig.Move({0, 540}, {-600, 0});
    ASSERT_EQ(rig.recorder->hits.size(), 1u);
    EXPECT_EQ(rig.recorder->hits[0].edge->type, Edge::LEFT);
}

TEST(Edges, DisplayChangeWhileAHitIsInFlight_TheHitKeepsItsEdge) {
    Rig rig({kPrimary});
    // Hold the recorder's worker so that the hit waits in its queue.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The blocking job goes in first, so the hit produced next waits behind it in the recorder's
    // queue while the layout changes.
    rig.recorder->queue.EnqueueJob([released] { released.wait(); });
    rig.desktop.SetCursor({1919, 300});
    rig.mouseProducer.Produce(&MouseListenerEvents::OnMouseListenerMouseEvent,
                              MouseEvent{{}, {700, 0}, {}});
    ASSERT_TRUE(DrainRunLoop(rig.edges->GetJobQueue()));

    rig.desktop.SetMonitors({{0, 0, 2560, 1440}});
    rig.monitorProducer.Produce(&MonitorListenerEvents::OnMonitorListenerMonitorsChanged,
                                std::vector<Rectangle>{});
    ASSERT_TRUE(DrainRunLoop(rig.edges->GetJobQueue()));
    release.set_value();
    ASSERT_TRUE(rig.recorder->Drain());

    ASSERT_EQ(rig.recorder->hits.size(), 1u);
    // The hit keeps the old layout's edge with its old values. A reference count of 1 shows that
    // the recomputation dropped Edges' own reference.
    const Edge& edge = *rig.recorder->hits[0].edge;
    EXPECT_EQ(edge.position, 1919);
    EXPECT_EQ(edge.range.max, 1079);
    EXPECT_EQ(edge.monitor, kPrimary);
    EXPECT_EQ(edge.GetReferenceCount(), 1u) << "only the recorder still holds the old edge";
    // The new layout is in force for the next move.
    EXPECT_EQ(rig.edges->FindEdge({2559, 300})->position, 2559);
}

// The points (0, 0) and (1919, 1079) each lie on two sides, and the earlier side wins. The point
// (-3, 1080) is past the left and bottom lines, but row 1080 is outside the left range 0 to 1079
// and column -3 is outside the bottom range 0 to 1919.
TEST(Edges, FindEdge_TriesLeftRightTopBottom) {
    Rig rig({kPrimary});
    EXPECT_EQ(rig.edges->FindEdge({0, 0})->type, Edge::LEFT);
    EXPECT_EQ(rig.edges->FindEdge({1919, 1079})->type, Edge::RIGHT);
    EXPECT_EQ(rig.edges->FindEdge({5, 0})->type, Edge::TOP);
    EXPECT_EQ(rig.edges->FindEdge({5, 1079})->type, Edge::BOTTOM);
    EXPECT_FALSE(rig.edges->FindEdge({5, 5}));
    EXPECT_FALSE(rig.edges->FindEdge({-3, 1080})) << "beyond both lines but outside both ranges";
}

TEST(Edges, FormatEdges_OneLinePerEdge) {
    Rig rig({{0, 0, 3840, 1080}, {960, 1080, 1920, 1080}});
    quorvane::strell::EdgeList bottom;
    // The bottom of wide above narrow has three edges; each line is searched for separately, so
    // their order in the list does not matter.
    quorvane::strell::ComputeEdges({{0, 0, 3840, 1080}, {960, 1080, 1920, 1080}}, Edge::BOTTOM,
                                   bottom);
    const std::string text = Edges::FormatEdges(bottom);
    EXPECT_NE(text.find("  position = 2159 range: min = 960, max = 2879\n"), std::string::npos);
    EXPECT_NE(text.find("  position = 1079 range: min = 0, max = 959\n"), std::string::npos);
    EXPECT_NE(text.find("  position = 1079 range: min = 2880, max = 3839\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_EQ(Edges::FormatEdges({}), "");
}

// Building the rig logs each side's list, and each list's text follows its header directly.
TEST(Edges, Computation_LogsEachSideAtDebugLevel) {
    quennic::testing::LogCapture log;
    Rig rig({kPrimary});
    const std::string text = log.Text();
    EXPECT_NE(text.find("debug|Edges::GetEdges|[quorvane_strell] Left edges:\n"
                        "  position = 0 range: min = 0, max = 1079\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[quorvane_strell] Bottom edges:\n"
                        "  position = 1079 range: min = 0, max = 1919\n"),
              std::string::npos)
        << text;
}

// Nothing holds the lock here, so the check must pass.
TEST(Edges, HeartBeat_AnswersWhileTheLockIsFree) {
    Rig rig({kPrimary});
    EXPECT_TRUE(rig.edges->HeartBeat());
}

}  // namespace
