/*
 * Lets one thread ask a worker's message loop to end at a given ticket, and lets that loop wait on
 * its message queue and the request together. Request raises a shared end ticket that only grows,
 * then wakes the worker through a manual-reset event. If the event is missing or cannot be set, it
 * posts a wake message to the window instead. WaitForMessage returns End once the stored ticket
 * reaches its own; otherwise it waits, resets the event on each wake and tests again. IsRequested
 * is the shared test.
 */
#include <Highlights/PlaneEndRequest.h>
#include <Highlights/PlanePost.h>
#include <vesk/util/default_log.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>

namespace Highlights {

namespace {

void LogError(const std::string& text) {
    vesk::util::log_to_default(spdlog::level::err, {}, text);
}

}  // namespace

// The event is manual-reset and starts unsignalled. If creation fails, mEvent stays null and the
// other methods fall back to the message queue alone.
PlaneEndRequest::PlaneEndRequest() : mEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (mEvent == nullptr) {
        const DWORD error = GetLastError();
        LogError("Highlights::PlaneEndRequest: CreateEventW failed, error " +
                 std::to_string(error));
    }
}

PlaneEndRequest::~PlaneEndRequest() {
    if (mEvent != nullptr) {
        CloseHandle(mEvent);
    }
}

void PlaneEndRequest::Request(std::uint64_t ticket, HWND window, UINT wakeMessage) {
    // On failure, compare_exchange_weak reloads current, so the stored ticket only grows. For
    // example, with 5 stored, a request for 3 leaves 5 and a request for 7 stores 7. A spurious
    // weak failure just repeats the loop.
    std::uint64_t current = mEndTicket.load();
    while (current < ticket && !mEndTicket.compare_exchange_weak(current, ticket)) {
    }
    if (mEvent != nullptr) {
        if (SetEvent(mEvent)) {
            return;
        }
        const DWORD error = GetLastError();
        LogError("Highlights::PlaneEndRequest::Request: SetEvent failed, error " +
                 std::to_string(error));
    }
    // This is reached only when there is no event or SetEvent failed. With a null window, nothing
    // is posted.
    if (window != nullptr && !PostPlaneMessage(window, wakeMessage, 0, 0)) {
        const DWORD error = GetLastError();
        LogError("Highlights::PlaneEndRequest::Request: PostMessageW failed, error " +
                 std::to_string(error));
    }
}

bool PlaneEndRequest::IsRequested(std::uint64_t ticket) const {
    // A request for a later ticket also ends earlier ones: with 6 stored, ticket 4 counts as
    // requested.
    return mEndTicket.load() >= ticket;
}

PlaneEndRequest::Next PlaneEndRequest::WaitForMessage(std::uint64_t ticket, MSG& message) {
    for (;;) {
        // The event is reset before the mark is tested, so a request made
        // between the two sets it again and the wait below returns.
        if (IsRequested(ticket)) {
            return Next::End;
        }
        const DWORD count = mEvent != nullptr ? 1 : 0;
        // MWMO_INPUTAVAILABLE also returns for input already sitting in the queue. With count 0,
        // only the queue is waited on.
        const DWORD woken = MsgWaitForMultipleObjectsEx(count, count != 0 ? &mEvent : nullptr,
                                                        INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        // With one handle, WAIT_OBJECT_0 is the event. With none, it means queue input, hence the
        // count test.
        if (count != 0 && woken == WAIT_OBJECT_0) {
            ResetEvent(mEvent);
            continue;
        }
        if (woken == WAIT_FAILED) {
            // Without the wait the queue alone wakes the worker; the mark
            // is still tested before each message.
            const BOOL got = GetMessageW(&message, nullptr, 0, 0);
            // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop as Quit.
            return got == 0 || got == -1 ? Next::Quit : Next::Message;
        }
        // If the wake left nothing to remove, the loop tests the mark and waits again.
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            return message.message == WM_QUIT ? Next::Quit : Next::Message;
        }
    }
}

}  // namespace Highlights
