#pragma once

#include <cstddef>

#include <quennic/stream/socket.h>

namespace quennic::stream {

// A connected TCP stream. Failures raise the kit exception with the
// system's error code.
class TCPSocket : public Socket {
public:
    enum class ShutdownMode { Receive, Send, Both };

    // Ends receiving, sending or both: the other end reads the end of the
    // stream once what was sent has arrived. The socket stays open.
    virtual void Shutdown(ShutdownMode mode) = 0;

    // Writes all length bytes at data, waiting while the system's buffers
    // are full (for at most the socket's send time-out, where it has one).
    virtual void Write(const void* data, std::size_t length) = 0;

    // Reads up to length bytes into data, waiting for at least one; 0 at the
    // end of the stream.
    virtual std::size_t Read(void* data, std::size_t length) = 0;

protected:
    ~TCPSocket() override = default;
};

}  // namespace quennic::stream
