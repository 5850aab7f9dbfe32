#pragma once

// Test doubles for the Strell library: a scripted desktop and subscribers
// that record what they receive on a queue of their own.

#include <mutex>
#include <utility>
#include <vector>

#include <quennic/testing/run_loop_barrier.h>
#include <quennic/util/job_queue.h>
#include <quennic/util/producer.h>
#include <quennic/util/subscriber.h>
#include <quorvane/strell/desktop.h>
#include <quorvane/strell/edge.h>
#include <quorvane/strell/edges_events.h>
#include <quorvane/strell/mouse_event.h>

namespace quorvane::strell::testing {

// A desktop whose monitors, pointer and Ctrl keys the test sets; read by the
// edges' worker, so guarded.
class FakeDesktop : public Desktop {
public:
    void SetMonitors(std::vector<quennic::util::Rectangle> rectangles) {
        std::lock_guard<std::mutex> hold(mutex);
        monitors = std::move(rectangles);
    }
    void SetCursor(quennic::util::Point position) {
        std::lock_guard<std::mutex> hold(mutex);
        cursor = position;
    }
    void SetCtrl(bool down) {
        std::lock_guard<std::mutex> hold(mutex);
        ctrl = down;
    }

    void EnumerateMonitors(std::vector<quennic::util::Rectangle>& out) override {
        std::lock_guard<std::mutex> hold(mutex);
        out.insert(out.end(), monitors.begin(), monitors.end());
    }
    quennic::util::Point GetCursorPosition() override {
        std::lock_guard<std::mutex> hold(mutex);
        return cursor;
    }
    bool IsCtrlKeyDown() override {
        std::lock_guard<std::mutex> hold(mutex);
        return ctrl;
    }

private:
    std::mutex mutex;
    std::vector<quennic::util::Rectangle> monitors;
    quennic::util::Point cursor;
    bool ctrl = false;
};

struct RecordedHit {
    EdgePtr edge;
    quennic::util::Point position;
    bool ctrl;
};

// Records edge hits on its own queue. Read hits only after Drain.
struct HitRecorder : quennic::util::Subscriber<EdgesEvents> {
    void OnEdgesEdgeHit(EdgePtr edge, const quennic::util::Point& position, bool ctrl) override {
        hits.push_back(RecordedHit{std::move(edge), position, ctrl});
    }
    void SubscribeTo(quennic::util::Producer<EdgesEvents>& producer) {
        producer.Subscribe(
            *this, quennic::util::MakeShared<
                       quennic::util::Producer<EdgesEvents>::RunLoopEventDeliveryPolicy>(queue));
    }
    bool Drain() { return quennic::testing::DrainRunLoop(queue); }

    std::vector<RecordedHit> hits;
    quennic::util::JobQueue queue{"hit recorder"};
};

// Records pointer moves on its own queue. Read events only after Drain.
struct MoveRecorder : quennic::util::Subscriber<MouseListenerEvents> {
    void OnMouseListenerMouseEvent(const MouseEvent& event) override { events.push_back(event); }
    void SubscribeTo(quennic::util::Producer<MouseListenerEvents>& producer) {
        producer.Subscribe(
            *this,
            quennic::util::MakeShared<
                quennic::util::Producer<MouseListenerEvents>::RunLoopEventDeliveryPolicy>(queue));
    }
    bool Drain() { return quennic::testing::DrainRunLoop(queue); }

    std::vector<MouseEvent> events;
    quennic::util::JobQueue queue{"move recorder"};
};

}  // namespace quorvane::strell::testing
