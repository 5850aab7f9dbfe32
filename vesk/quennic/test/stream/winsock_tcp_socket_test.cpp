/*
 * Drives WinsockTCPSocket against a plain Winsock listener that the test owns. Listener binds to a
 * free loopback port, accepts one connection and keeps that socket to close it later. The tests
 * check addresses, byte transfer, shutdown, connect errors and send time-outs. For the time-out
 * tests, WriteAsync and an inline lambda run the blocking Write on another thread and return 0 or
 * the exception's error code. The test thread meanwhile reads slowly, or not at all, on the server
 * side.
 */
#include <quennic/stream/winsock_tcp_socket.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>
#include <quennic/util/exception.h>

namespace {

using quennic::stream::Address;
using quennic::stream::TCPSocket;
using quennic::stream::WinsockTCPSocket;

// Small send and receive buffers, so that a write outruns a peer at once:
// under Wine loopback buffers otherwise grow to megabytes.
constexpr int kSmallBuffer = 16 * 1024;

// Both options must succeed. Because of the && short circuit, the receive buffer is left unset if
// the send buffer fails.
bool SetSmallBuffers(SOCKET socket) {
    return setsockopt(socket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&kSmallBuffer),
                      sizeof kSmallBuffer) == 0 &&
           setsockopt(socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&kSmallBuffer),
                      sizeof kSmallBuffer) == 0;
}

// A listening socket of the test's own, on a free loopback port; with
// smallBuffers its accepted sockets get small buffers from the start.
class Listener {
public:
    // Each Listener makes its own WSAStartup, which the destructor balances with WSACleanup, so
    // Winsock stays up while the listener lives. The zeroed address has port 0, so the system
    // picks a free port, and getsockname then reads that port back into bound.
    explicit Listener(int family, bool smallBuffers = false) {
        WSADATA data;
        EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        handle = socket(family, SOCK_STREAM, IPPROTO_TCP);
        // The buffers are set on the listening socket before bind and listen, so the sockets it
        // accepts inherit them.
        if (smallBuffers && handle != INVALID_SOCKET) {
            EXPECT_TRUE(SetSmallBuffers(handle));
        }
        sockaddr_storage local{};
        int length = 0;
        if (family == AF_INET) {
            auto* ipv4 = reinterpret_cast<sockaddr_in*>(&local);
            ipv4->sin_family = AF_INET;
            ipv4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof(sockaddr_in);
        } else {
            auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&local);
            ipv6->sin6_family = AF_INET6;
            ipv6->sin6_addr = in6addr_loopback;
            length = sizeof(sockaddr_in6);
        }
        // Any failure in the socket, bind or listen chain leaves usable false. Tests then assert
        // on it, or skip it for IPv6.
        usable = handle != INVALID_SOCKET &&
                 bind(handle, reinterpret_cast<sockaddr*>(&local), length) == 0 &&
                 listen(handle, 4) == 0;
        if (usable) {
            int boundLength = sizeof bound;
            getsockname(handle, reinterpret_cast<sockaddr*>(&bound), &boundLength);
        }
    }
    // The accepted socket is closed before the listening one. Callers must not close the SOCKET
    // that Accept returned themselves.
    ~Listener() {
        if (accepted != INVALID_SOCKET) {
            closesocket(accepted);
        }
        if (handle != INVALID_SOCKET) {
            closesocket(handle);
        }
        WSACleanup();
    }

    // When the listener is not usable, bound stays zeroed and Port gives 0.
    std::uint16_t Port() const {
        return ntohs(bound.ss_family == AF_INET
                         ? reinterpret_cast<const sockaddr_in*>(&bound)->sin_port
                         : reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port);
    }
    // Blocks until a connection is queued. Because of the backlog, Connect can finish before this
    // call.
    SOCKET Accept() {
        accepted = accept(handle, nullptr, nullptr);
        return accepted;
    }
    // Closes the accepted socket now: a send blocked on it ends with an error.
    void CloseAccepted() {
        if (accepted != INVALID_SOCKET) {
            closesocket(accepted);
            accepted = INVALID_SOCKET;
        }
    }

    // Tests must check this before using Port or Accept.
    bool usable = false;

private:
    SOCKET handle = INVALID_SOCKET;
    SOCKET accepted = INVALID_SOCKET;
    sockaddr_storage bound{};
};

// Connect comes first and Accept second. The client's local port is the ephemeral one the system
// assigned, so it is nonzero. The peer port equals the listener's.
TEST(WinsockTCPSocket, ConnectedIPv4_KnowsItsAddressesAndCarriesBytes) {
    Listener listener(AF_INET);
    ASSERT_TRUE(listener.usable);
    const auto client = WinsockTCPSocket::Connect(Address::IPv4({127, 0, 0, 1}, listener.Port()));
    const SOCKET server = listener.Accept();
    ASSERT_NE(server, INVALID_SOCKET);

    const Address local = client->GetHostAddress();
    EXPECT_EQ(local.GetFamily(), Address::Family::IPv4);
    EXPECT_EQ(local.ToNumericText(), "127.0.0.1");
    EXPECT_NE(local.GetPort(), 0);
    const Address peer = client->GetPeerAddress();
    EXPECT_EQ(peer.ToNumericText(), "127.0.0.1");
    EXPECT_EQ(peer.GetPort(), listener.Port());

    client->Write("frame", 5);
    char received[8] = {};
    // On loopback the five bytes arrive in one recv. The buffer is larger so that any extra bytes
    // would show.
    EXPECT_EQ(recv(server, received, sizeof received, 0), 5);
    EXPECT_EQ(std::string(received, 5), "frame");
    EXPECT_EQ(send(server, "ok", 2, 0), 2);
    char answer[4] = {};
    EXPECT_EQ(client->Read(answer, sizeof answer), 2u);
    EXPECT_EQ(std::string(answer, 2), "ok");
}

// After shutting down both directions, the server reads 0 (an orderly end), and a later Write
// fails with WSAESHUTDOWN. The message carries the numeric code.
TEST(WinsockTCPSocket, ShutdownBoth_EndsTheStreamBothWays) {
    Listener listener(AF_INET);
    ASSERT_TRUE(listener.usable);
    const auto client = WinsockTCPSocket::Connect(Address::IPv4({127, 0, 0, 1}, listener.Port()));
    const SOCKET server = listener.Accept();
    ASSERT_NE(server, INVALID_SOCKET);
    client->Shutdown(TCPSocket::ShutdownMode::Both);
    char byte = 0;
    EXPECT_EQ(recv(server, &byte, 1, 0), 0) << "the peer reads the end of the stream";
    try {
        client->Write("x", 1);
        ADD_FAILURE() << "writing after the shutdown succeeded";
    } catch (const quennic::util::Exception& e) {
        EXPECT_EQ(e.GetErrorCode(), WSAESHUTDOWN);
        EXPECT_EQ(e.GetMessage(), "send failed with error 10058.");
    }
    // The local address is still there to compare with adapters.
    EXPECT_EQ(client->GetHostAddress().ToNumericText(), "127.0.0.1");
}

// ::1 is fifteen zero bytes followed by 1, built here without the V6 helper.
TEST(WinsockTCPSocket, ConnectedIPv6_ReportsAnIPv6LocalAddress) {
    Listener listener(AF_INET6);
    if (!listener.usable) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    std::array<std::uint8_t, 16> loopback{};
    loopback[15] = 1;
    const auto client = WinsockTCPSocket::Connect(Address::IPv6(loopback, listener.Port()));
    ASSERT_NE(listener.Accept(), INVALID_SOCKET);
    const Address local = client->GetHostAddress();
    EXPECT_EQ(local.GetFamily(), Address::Family::IPv6);
    EXPECT_EQ(local.ToNumericText(), "::1");
}

// The inner listener closes at the end of its block, so nothing listens on that port and Connect
// sees WSAECONNREFUSED. An address of another family is rejected as an invalid parameter before
// any connection attempt.
TEST(WinsockTCPSocket, Connect_RefusedOrOtherFamily_Raises) {
    std::uint16_t closedPort = 0;
    {
        Listener listener(AF_INET);
        ASSERT_TRUE(listener.usable);
        closedPort = listener.Port();
    }
    try {
        WinsockTCPSocket::Connect(Address::IPv4({127, 0, 0, 1}, closedPort));
        ADD_FAILURE() << "connecting to a closed port succeeded";
    } catch (const quennic::util::Exception& e) {
        EXPECT_EQ(e.GetErrorCode(), WSAECONNREFUSED);
    }
    EXPECT_TRUE(quennic::testing::RaisesInvalidParameter(
        [] { WinsockTCPSocket::Connect(Address::OtherFamily(1)); }));
}

// Checks that Connect leaves SO_SNDTIMEO at DefaultSendTimeout, then lowers it to 300 ms. A peer
// that never reads must make Write fail with WSAETIMEDOUT, and the socket must then refuse further
// writes. A zero time-out is refused.
TEST(WinsockTCPSocket, APeerThatStopsReading_TimesTheWriteOutAndEndsTheStream) {
    using namespace std::chrono_literals;
    Listener listener(AF_INET);
    ASSERT_TRUE(listener.usable);
    const auto client = WinsockTCPSocket::Connect(Address::IPv4({127, 0, 0, 1}, listener.Port()));
    ASSERT_NE(listener.Accept(), INVALID_SOCKET);  // and never read from
    // Winsock reports SO_SNDTIMEO as a DWORD of milliseconds, so it is compared with the count of
    // DefaultSendTimeout.
    DWORD timeout = 0;
    int length = sizeof timeout;
    ASSERT_EQ(getsockopt(static_cast<SOCKET>(client->GetHandle()), SOL_SOCKET, SO_SNDTIMEO,
                         reinterpret_cast<char*>(&timeout), &length),
              0);
    EXPECT_EQ(timeout, static_cast<DWORD>(WinsockTCPSocket::DefaultSendTimeout.count()));
    client->SetSendTimeout(300ms);

    // Far more than both ends' buffers hold.
    const std::vector<char> data(64 << 20, 'x');
    // The lambda captures client and data by reference. The std::async future waits for the thread
    // in its destructor, so both outlive the write.
    auto written = std::async(std::launch::async, [&]() -> int {
        try {
            client->Write(data.data(), data.size());
            return 0;
        } catch (const quennic::util::Exception& e) {
            return e.GetErrorCode();
        }
    });
    // Twenty seconds is far above the 300 ms time-out, and is only a guard against a hang.
    if (written.wait_for(20s) != std::future_status::ready) {
        listener.CloseAccepted();  // ends the blocked send, so the test ends
        written.wait();
        FAIL() << "the write to a peer that stopped reading did not time out";
    }
    EXPECT_EQ(written.get(), WSAETIMEDOUT);
    try {
        client->Write("x", 1);
        ADD_FAILURE() << "writing after the time-out succeeded";
    } catch (const quennic::util::Exception& e) {
        // The first failed write shut the stream down, so this one fails with WSAESHUTDOWN rather
        // than timing out again.
        EXPECT_EQ(e.GetErrorCode(), WSAESHUTDOWN) << "the stream was not shut down";
    }
    EXPECT_TRUE(quennic::testing::RaisesInvalidParameter([&] { client->SetSendTimeout(0ms); }));
}

// Bytes that show where they stand: a prefix received intact is recognisable.
std::vector<char> Pattern(std::size_t size) {
    std::vector<char> data(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The pattern repeats every 251 bytes. That period divides neither the 8 KiB reads nor the
        // 64 KiB pieces, so a lost or repeated chunk shows up as a mismatch.
        data[i] = static_cast<char>(i % 251);
    }
    return data;
}

// The result of a Write on another thread: 0 or the kit exception's code.
std::future<int> WriteAsync(WinsockTCPSocket& socket, const std::vector<char>& data) {
    // socket and data are captured by reference, so the caller must keep both alive until the
    // future is ready.
    return std::async(std::launch::async, [&socket, &data]() -> int {
        try {
            socket.Write(data.data(), data.size());
            return 0;
        } catch (const quennic::util::Exception& e) {
            return e.GetErrorCode();
        }
    });
}

// A time-out applies to each blocked wait, not to the whole Write. Here the peer keeps draining
// the 2 MiB, so the write must succeed.
TEST(WinsockTCPSocket, APeerReadingSlowlyButSteadily_ReceivesALargeWriteWhole) {
    using namespace std::chrono_literals;
    // The peer takes 64 KiB of the 2 MiB, then pauses for an eighth of the
    // time-out: the whole takes nearly four time-outs, while each 64 KiB piece
    // of the write waits about one pause, which leaves the rest of the
    // time-out for a machine that is busy with other work.
    constexpr std::chrono::milliseconds timeout = 3s;
    // The pause is 3 s / 8 = 375 ms.
    constexpr auto pause = timeout / 8;
    constexpr std::size_t piece = 64 * 1024;
    Listener listener(AF_INET, true);
    ASSERT_TRUE(listener.usable);
    const auto client = WinsockTCPSocket::Connect(Address::IPv4({127, 0, 0, 1}, listener.Port()));
    // Small buffers on the client as well keep Write blocking in 64 KiB steps instead of taking
    // the whole 2 MiB at once.
    ASSERT_TRUE(SetSmallBuffers(static_cast<SOCKET>(client->GetHandle())));
    const SOCKET server = listener.Accept();
    ASSERT_NE(server, INVALID_SOCKET);
    client->SetSendTimeout(timeout);

    // 32 pieces of 64 KiB each, 2 MiB in total.
    const std::vector<char> data = Pattern(32 * piece);
    const auto started = std::chrono::steady_clock::now();
    auto written = WriteAsync(*client, data);
    std::vector<char> received;
    received.reserve(data.size());
    char buffer[8192];
    // next is the running total to reach before the next pause. Each recv takes up to 8 KiB, so
    // received can overshoot next slightly, and next still advances by a whole piece.
    for (std::size_t next = piece;; next += piece) {
        int count = 0;
        while (received.size() < next && (count = recv(server, buffer, sizeof buffer, 0)) > 0) {
            received.insert(received.end(), buffer, buffer + count);
        }
        // received.size() < next means recv returned 0 or an error. received.size() == data.size()
        // skips the pause after the last piece.
        if (received.size() < next || received.size() == data.size()) {
            break;  // the stream ended or broke, or everything is here
        }
        std::this_thread::sleep_for(pause);
    }
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(written.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(written.get(), 0) << "the write was cut off while the peer kept reading";
    EXPECT_EQ(received.size(), data.size());
    EXPECT_TRUE(received == data) << "the bytes arrived changed";
    // 32 pieces need 31 pauses of 375 ms, 11.625 s in all, which must exceed 3 × 3 s = 9 s for the
    // test to mean anything.
    EXPECT_GT(took, 3 * timeout) << "the reader was too fast to show anything";
}

// After the 300 ms time-out, the server reads an intact prefix of the 4 MiB and then an orderly
// end of stream. The client can still read the server's reply, so only the sending direction was
// shut.
TEST(WinsockTCPSocket, APeerThatStopsReading_GetsWhatWentOutThenTheEndAndCanStillAnswer) {
    using namespace std::chrono_literals;
    Listener listener(AF_INET, true);
    ASSERT_TRUE(listener.usable);
    const auto client = WinsockTCPSocket::Connect(Address::IPv4({127, 0, 0, 1}, listener.Port()));
    ASSERT_TRUE(SetSmallBuffers(static_cast<SOCKET>(client->GetHandle())));
    const SOCKET server = listener.Accept();
    ASSERT_NE(server, INVALID_SOCKET);
    client->SetSendTimeout(300ms);

    // 4 MiB is far more than the two 16 KiB buffers hold.
    const std::vector<char> data = Pattern(4 << 20);
    auto written = WriteAsync(*client, data);
    if (written.wait_for(20s) != std::future_status::ready) {
        listener.CloseAccepted();  // ends the blocked send, so the test ends
        written.wait();
        FAIL() << "the write to a peer that stopped reading did not time out";
    }
    EXPECT_EQ(written.get(), WSAETIMEDOUT);

    // The peer now reads what went out, intact, and then the end of the stream.
    std::vector<char> received;
    char buffer[8192];
    int count = 0;
    while ((count = recv(server, buffer, sizeof buffer, 0)) > 0) {
        received.insert(received.end(), buffer, buffer + count);
    }
    // A count of 0 is an orderly end. A count of -1 would mean the connection was reset, and
    // WSAGetLastError tells why.
    EXPECT_EQ(count, 0) << "the stream broke instead of ending, error " << WSAGetLastError();
    // A full delivery would mean the write never timed out.
    ASSERT_LT(received.size(), data.size());
    EXPECT_TRUE(std::equal(received.begin(), received.end(), data.begin()))
        << "what arrived is not the start of what was written";

    // Its answer still reaches the writer.
    EXPECT_EQ(send(server, "ok", 2, 0), 2);
    char answer[4] = {};
    // got stays 0 if Read throws, so the comparison below then fails as well.
    std::size_t got = 0;
    try {
        got = client->Read(answer, sizeof answer);
    } catch (const quennic::util::Exception& e) {
        ADD_FAILURE() << "reading after the time-out failed with " << e.GetErrorCode();
    }
    EXPECT_EQ(std::string(answer, got), "ok");
}

}  // namespace
