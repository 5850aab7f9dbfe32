/*
 * Tests the listener that turns edge hits into texts passed to its callback, and the backlog that
 * limits how many hits wait on the listener's job queue. Rendering calls OnEdgesEdgeHit directly,
 * and the text is recorded before that call returns. Its tests compare the text with the golden
 * texts of edge_hit_texts.h and with their byte lengths. Backlogged instead sends hits through a
 * Producer whose delivery policy is an edge_hits_backlog on the listener's jobQueue. Its callback
 * blocks until Release, so later hits pile up behind the one in hand. Those tests check that order
 * is kept, that the oldest hits are dropped past the bound with one log line per overflow, and
 * that edges go back to the test's single reference once the queue is drained.
 */
#include <quorvane/nollard/edges_events_listener.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quennic/testing/log_capture.h>
#include <quennic/testing/run_loop_barrier.h>
#include <quennic/util/producer.h>
#include <quennic/util/ref_counted.h>

#include <quorvane/nollard/edge_hits_backlog.h>

#include "edge_hit_texts.h"

namespace {

using quennic::util::MakeShared;
using quennic::util::Point;
using quennic::util::RefCounted;
using Quorvane::Nollard::edge_hits_backlog;
using Quorvane::Nollard::edges_events_listener;
using quorvane::strell::Edge;
using quorvane::strell::EdgePtr;

// A listener of its own (not the process's) whose texts are recorded.
struct Rendering {
    Rendering() : listener(MakeShared<edges_events_listener>()) {
        // The lambda captures this, so the texts land in this Rendering's vector for as long as
        // the listener calls back.
        listener->callback = [this](const char* text) { texts.emplace_back(text); };
    }
    RefCounted::SharedPtr<edges_events_listener> listener;
    std::vector<std::string> texts;
};

EdgePtr MakeEdge(std::int32_t type, std::int32_t position, Edge::Range range,
                 quennic::util::Rectangle monitor) {
    return MakeShared<Edge>(type, position, range, monitor);
}

TEST(EdgesEventsListener, RightEdgeExample_Gives269Bytes) {
    Rendering rendering;
    rendering.listener->OnEdgesEdgeHit(MakeEdge(Edge::RIGHT, 1919, {0, 1079}, {0, 0, 1920, 1080}),
                                       Point{1919, 540}, false);
    ASSERT_EQ(rendering.texts.size(), 1u);
    EXPECT_EQ(rendering.texts[0], Quorvane::Nollard::testing::kRightEdgeHit);
    EXPECT_EQ(rendering.texts[0].size(), 269u);
}

TEST(EdgesEventsListener, LeftEdgeWithZeros_PrintsEveryDefault) {
    Rendering rendering;
    rendering.listener->OnEdgesEdgeHit(MakeEdge(Edge::LEFT, 0, {0, 0}, {0, 0, 0, 0}), Point{},
                                       false);
    ASSERT_EQ(rendering.texts.size(), 1u);
    EXPECT_EQ(rendering.texts[0], Quorvane::Nollard::testing::kZeroLeftEdgeHit);
    // The all-zero edge, point and monitor render every field with its default, which gives the
    // fixed 251-byte golden text.
    EXPECT_EQ(rendering.texts[0].size(), 251u);
}

TEST(EdgesEventsListener, CtrlDown_RendersTrueOneByteShorter) {
    Rendering rendering;
    rendering.listener->OnEdgesEdgeHit(MakeEdge(Edge::RIGHT, 1919, {0, 1079}, {0, 0, 1920, 1080}),
                                       Point{1919, 540}, true);
    ASSERT_EQ(rendering.texts.size(), 1u);
    std::string expected = Quorvane::Nollard::testing::kRightEdgeHit;
    // Replacing the 5-letter "false" with the 4-letter "true" takes the 269-byte right-edge text
    // down to 268.
    expected.replace(expected.find("false"), 5, "true");
    EXPECT_EQ(rendering.texts[0], expected);
    EXPECT_EQ(rendering.texts[0].size(), 268u);
}

TEST(EdgesEventsListener, MonitorLeftOfAndAboveThePrimary_PrintsMinusSigns) {
    Rendering rendering;
    rendering.listener->OnEdgesEdgeHit(
        MakeEdge(Edge::TOP, -1080, {-1920, -1}, {-1920, -1080, 1920, 1080}), Point{-5, -1080},
        false);
    ASSERT_EQ(rendering.texts.size(), 1u);
    const std::string& text = rendering.texts[0];
    for (const char* member :
         {"\"type\": \"TOP\"", "\"position\": -1080", "\"min\": -1920", "\"max\": -1",
          "\"x\": -1920", "\"y\": -1080", "\"width\": 1920", "\"x\": -5"}) {
        // The hit's x of -5 and the monitor's x of -1920 are each searched anywhere in the text,
        // so the order of members is not checked.
        EXPECT_NE(text.find(member), std::string::npos) << member << " missing in\n" << text;
    }
}

TEST(EdgesEventsListener, UnknownTypeOrNoCallback_ProduceNothing) {
    Rendering rendering;
    // Types 4 and -1 fall outside 0..3, the only keys of edge_type_map, so these hits render
    // nothing.
    rendering.listener->OnEdgesEdgeHit(MakeEdge(4, 0, {0, 1}, {0, 0, 2, 2}), Point{}, false);
    rendering.listener->OnEdgesEdgeHit(MakeEdge(-1, 0, {0, 1}, {0, 0, 2, 2}), Point{}, false);
    EXPECT_TRUE(rendering.texts.empty());

    auto silent = MakeShared<edges_events_listener>();
    silent->OnEdgesEdgeHit(MakeEdge(Edge::LEFT, 0, {0, 0}, {0, 0, 0, 0}), Point{}, false);
    std::vector<std::string> later;
    silent->callback = [&later](const char* text) { later.emplace_back(text); };
    // The next hit comes through alone: the first one was not kept for it.
    silent->OnEdgesEdgeHit(MakeEdge(Edge::RIGHT, 1919, {0, 1079}, {0, 0, 1920, 1080}),
                           Point{1919, 540}, false);
    // A hit that arrives with no callback set is dropped, not buffered, so only the later
    // right-edge hit shows up here.
    ASSERT_EQ(later.size(), 1u) << "a hit before the callback was set is not kept";
    EXPECT_EQ(later[0], Quorvane::Nollard::testing::kRightEdgeHit);
}

TEST(EdgesEventsListener, HitsThroughTheRunLoopPolicy_ReleaseTheirEdges) {
    Rendering rendering;
    quennic::util::Producer<quorvane::strell::EdgesEvents> producer;
    producer.Subscribe(
        *rendering.listener,
        MakeShared<
            quennic::util::Producer<quorvane::strell::EdgesEvents>::RunLoopEventDeliveryPolicy>(
            rendering.listener->jobQueue));
    const EdgePtr known = MakeEdge(Edge::BOTTOM, 1079, {0, 1919}, {0, 0, 1920, 1080});
    const EdgePtr unknown = MakeEdge(9, 0, {0, 1}, {0, 0, 2, 2});
    producer.Produce(&quorvane::strell::EdgesEvents::OnEdgesEdgeHit, known, Point{3, 1079}, false);
    producer.Produce(&quorvane::strell::EdgesEvents::OnEdgesEdgeHit, unknown, Point{}, false);
    // Both hits were only queued on jobQueue; draining runs them, and the unknown-typed one still
    // renders nothing.
    ASSERT_TRUE(quennic::testing::DrainRunLoop(rendering.listener->jobQueue));
    EXPECT_EQ(rendering.texts.size(), 1u);
    // A count of 1 means only the local EdgePtr remains, so each queued call released its
    // reference to the edge after it ran.
    EXPECT_EQ(known->GetReferenceCount(), 1u);
    EXPECT_EQ(unknown->GetReferenceCount(), 1u);
}

// The x of the hit's position in a rendered text (the last "x" in it).
int HitX(const std::string& text) {
    const std::size_t at = text.rfind("\"x\": ");
    // For example, a text ending in "\"x\": 42, \"y\": 0}" gives 42, since stoi stops at the
    // comma; -1 when no x is present.
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + 5));
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes past each match, so overlaps are not counted: "aa" occurs twice in
    // "aaaa".
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// Hits produced to the listener through a backlog on its queue, with a
// callback that can be held up as a slow listener window holds up the send.
struct Backlogged {
    explicit Backlogged(std::size_t capacity)
        : listener(MakeShared<edges_events_listener>()),
          backlog(MakeShared<edge_hits_backlog>(listener->jobQueue, capacity)) {
        listener->callback = [this](const char* text) {
            std::unique_lock<std::mutex> hold(mutex);
            texts.emplace_back(text);
            // Notifies before blocking, so a WaitForTexts already waiting sees the new text while
            // the callback is still held.
            changed.notify_all();
            // The wait releases the mutex, so Release, Xs and WaitForTexts can lock it while the
            // worker stays inside the callback.
            changed.wait(hold, [this] { return !holdUp; });
        };
        producer.Subscribe(*listener, backlog);
    }
    void Hit(int x) {
        producer.Produce(&quorvane::strell::EdgesEvents::OnEdgesEdgeHit,
                         MakeEdge(Edge::RIGHT, 1919, {0, 1079}, {0, 0, 1920, 1080}), Point{x, 0},
                         false);
    }
    bool WaitForTexts(std::size_t count) {
        std::unique_lock<std::mutex> hold(mutex);
        // Gives up after 10 s and returns false, so a lost hit fails the ASSERT instead of hanging
        // the test.
        return changed.wait_for(hold, std::chrono::seconds(10),
                                [&] { return texts.size() >= count; });
    }
    void Release() {
        std::lock_guard<std::mutex> hold(mutex);
        holdUp = false;
        changed.notify_all();
    }
    std::vector<int> Xs() {
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<int> xs;
        for (const std::string& text : texts) {
            xs.push_back(HitX(text));
        }
        return xs;
    }

    // Before the listener: its worker, which runs the callback, ends first.
    std::mutex mutex;
    std::condition_variable changed;
    bool holdUp = true;
    std::vector<std::string> texts;
    RefCounted::SharedPtr<edges_events_listener> listener;
    RefCounted::SharedPtr<edge_hits_backlog> backlog;
    quennic::util::Producer<quorvane::strell::EdgesEvents> producer;
};

TEST(EdgeHitsBacklog, SlowListener_AtMostTheBoundWaitsAndTheOldestAreDropped) {
    quennic::testing::LogCapture log;
    Backlogged hits(edge_hits_backlog::max_waiting_hits);
    hits.Hit(0);
    // With hit 0 held in the callback, hits 1..100 can only wait in the backlog.
    ASSERT_TRUE(hits.WaitForTexts(1));  // being sent while the others come
    for (int x = 1; x <= 100; ++x) {
        hits.Hit(x);
        // The bound is checked after every single produce, not only once at the end.
        ASSERT_LE(hits.backlog->waiting(), edge_hits_backlog::max_waiting_hits);
    }
    EXPECT_EQ(hits.backlog->waiting(), edge_hits_backlog::max_waiting_hits);
    hits.Release();
    ASSERT_TRUE(hits.WaitForTexts(1 + edge_hits_backlog::max_waiting_hits));
    // The texts have arrived, but draining lets the queued jobs finish before waiting() and the
    // log are checked.
    ASSERT_TRUE(quennic::testing::DrainRunLoop(hits.listener->jobQueue));

    std::vector<int> expected{0};
    // The newest max_waiting_hits of 1..100 begin at 101 - max_waiting_hits; with a bound of 8
    // that would be 93..100.
    for (int x = 101 - static_cast<int>(edge_hits_backlog::max_waiting_hits); x <= 100; ++x) {
        expected.push_back(x);
    }
    EXPECT_EQ(hits.Xs(), expected) << "the one in hand, then the newest in their order";
    EXPECT_EQ(hits.backlog->waiting(), 0u);
    // The 100 hits overflow the backlog many times, yet the test expects a single log line.
    EXPECT_EQ(Occurrences(log.Text(), "the oldest are dropped"), 1u) << log.Text();

    // Once the backlog has emptied, the next overflow is logged again.
    {
        // holdUp and texts are shared with the worker thread, so they are reset under its mutex.
        std::lock_guard<std::mutex> hold(hits.mutex);
        hits.holdUp = true;
        hits.texts.clear();
    }
    hits.Hit(200);
    ASSERT_TRUE(hits.WaitForTexts(1));
    // The test expects these 20 hits to overflow the bound again; the backlog emptied after the
    // first round, so that overflow is logged a second time.
    for (int x = 201; x <= 220; ++x) {
        hits.Hit(x);
    }
    hits.Release();
    ASSERT_TRUE(hits.WaitForTexts(1 + edge_hits_backlog::max_waiting_hits));
    EXPECT_EQ(Occurrences(log.Text(), "the oldest are dropped"), 2u) << log.Text();
}

TEST(EdgeHitsBacklog, NeverFull_EveryHitArrivesInOrderAndReleasesItsEdge) {
    quennic::testing::LogCapture log;
    // A capacity of 64 exceeds the 50 hits, so nothing may be dropped.
    Backlogged hits(64);
    // Releasing first means the callback never blocks, so the backlog only ever briefly holds
    // hits.
    hits.Release();
    const EdgePtr edge = MakeEdge(Edge::RIGHT, 1919, {0, 1079}, {0, 0, 1920, 1080});
    for (int x = 0; x < 50; ++x) {
        hits.producer.Produce(&quorvane::strell::EdgesEvents::OnEdgesEdgeHit, edge, Point{x, 0},
                              false);
    }
    ASSERT_TRUE(hits.WaitForTexts(50));
    ASSERT_TRUE(quennic::testing::DrainRunLoop(hits.listener->jobQueue));
    std::vector<int> expected;
    for (int x = 0; x < 50; ++x) {
        expected.push_back(x);
    }
    EXPECT_EQ(hits.Xs(), expected);
    // Each of the 50 queued calls held the same edge, and all of them gave it back.
    EXPECT_EQ(edge->GetReferenceCount(), 1u);
    EXPECT_EQ(log.Text().find("dropped"), std::string::npos) << log.Text();
}

TEST(EdgeTypeMap, MapsTheFourSidesOnly) {
    const auto& map = Quorvane::Nollard::edge_type_map();
    EXPECT_EQ(map.size(), 4u);
    for (int type = 0; type < 4; ++type) {
        // Each of the four sides maps to the same number it has as a key.
        EXPECT_EQ(map.at(type), type);
    }
}

}  // namespace
