#include <quorvane/nollard/edges_events_listener.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quennic/testing/run_loop_barrier.h>
#include <quennic/util/producer.h>
#include <quennic/util/ref_counted.h>

#include "edge_hit_texts.h"

namespace {

using quennic::util::MakeShared;
using quennic::util::Point;
using quennic::util::RefCounted;
using Quorvane::Nollard::edges_events_listener;
using quorvane::strell::Edge;
using quorvane::strell::EdgePtr;

// A listener of its own (not the process's) whose texts are recorded.
struct Rendering {
    Rendering() : listener(MakeShared<edges_events_listener>()) {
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
    EXPECT_EQ(rendering.texts[0].size(), 251u);
}

TEST(EdgesEventsListener, CtrlDown_RendersTrueOneByteShorter) {
    Rendering rendering;
    rendering.listener->OnEdgesEdgeHit(MakeEdge(Edge::RIGHT, 1919, {0, 1079}, {0, 0, 1920, 1080}),
                                       Point{1919, 540}, true);
    ASSERT_EQ(rendering.texts.size(), 1u);
    std::string expected = Quorvane::Nollard::testing::kRightEdgeHit;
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
        EXPECT_NE(text.find(member), std::string::npos) << member << " missing in\n" << text;
    }
}

TEST(EdgesEventsListener, UnknownTypeOrNoCallback_ProduceNothing) {
    Rendering rendering;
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
    ASSERT_TRUE(quennic::testing::DrainRunLoop(rendering.listener->jobQueue));
    EXPECT_EQ(rendering.texts.size(), 1u);
    EXPECT_EQ(known->GetReferenceCount(), 1u);
    EXPECT_EQ(unknown->GetReferenceCount(), 1u);
}

TEST(EdgeTypeMap, MapsTheFourSidesOnly) {
    const auto& map = Quorvane::Nollard::edge_type_map();
    EXPECT_EQ(map.size(), 4u);
    for (int type = 0; type < 4; ++type) {
        EXPECT_EQ(map.at(type), type);
    }
}

}  // namespace
