#pragma once

// How the main thread ends a plane's worker promptly whatever waits in the
// worker's queue, and the worker's wait for its next message that watches for
// it. A posted end message would wait behind every message queued before it,
// and is lost when the post fails (a full queue refuses posts); instead the
// end is a mark the worker tests before each message, with an event that
// wakes it while it waits.
//
// An end belongs to the start it ends: each start of a plane has a ticket
// (WorkerHandshake), the end names the ticket of the start it ends, and a
// worker ends only for a ticket at least its own. The plane object is reused
// by the next start, whose higher ticket an earlier end never reaches.

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace Highlights {

class PlaneEndRequest {
public:
    PlaneEndRequest();
    ~PlaneEndRequest();
    PlaneEndRequest(const PlaneEndRequest&) = delete;
    PlaneEndRequest& operator=(const PlaneEndRequest&) = delete;

    // Main thread: the worker of the start with ticket (and of any earlier
    // start) is to end. When the event cannot wake it, wakeMessage posted to
    // window does (the worker then sees the mark before that message); a
    // failure of that post is logged.
    void Request(std::uint64_t ticket, HWND window, UINT wakeMessage);
    // Worker: whether the start with ticket is to end.
    bool IsRequested(std::uint64_t ticket) const;

    enum class Next { Message, End, Quit };
    // Worker: waits until a message comes (removed into message; sent
    // messages are handled inside) or the end of ticket is asked for. Quit
    // for WM_QUIT or a queue that cannot be read.
    Next WaitForMessage(std::uint64_t ticket, MSG& message);

private:
    HANDLE mEvent = nullptr;  // manual reset; set by Request
    std::atomic<std::uint64_t> mEndTicket{0};
};

}  // namespace Highlights
