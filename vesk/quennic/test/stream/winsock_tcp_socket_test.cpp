#include <quennic/stream/winsock_tcp_socket.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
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

// A listening socket of the test's own, on a free loopback port.
class Listener {
public:
    explicit Listener(int family) {
        WSADATA data;
        EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        handle = socket(family, SOCK_STREAM, IPPROTO_TCP);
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
        usable = handle != INVALID_SOCKET &&
                 bind(handle, reinterpret_cast<sockaddr*>(&local), length) == 0 &&
                 listen(handle, 4) == 0;
        if (usable) {
            int boundLength = sizeof bound;
            getsockname(handle, reinterpret_cast<sockaddr*>(&bound), &boundLength);
        }
    }
    ~Listener() {
        if (accepted != INVALID_SOCKET) {
            closesocket(accepted);
        }
        if (handle != INVALID_SOCKET) {
            closesocket(handle);
        }
        WSACleanup();
    }

    std::uint16_t Port() const {
        return ntohs(bound.ss_family == AF_INET
                         ? reinterpret_cast<const sockaddr_in*>(&bound)->sin_port
                         : reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port);
    }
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

    bool usable = false;

private:
    SOCKET handle = INVALID_SOCKET;
    SOCKET accepted = INVALID_SOCKET;
    sockaddr_storage bound{};
};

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
    EXPECT_EQ(recv(server, received, sizeof received, 0), 5);
    EXPECT_EQ(std::string(received, 5), "frame");
    EXPECT_EQ(send(server, "ok", 2, 0), 2);
    char answer[4] = {};
    EXPECT_EQ(client->Read(answer, sizeof answer), 2u);
    EXPECT_EQ(std::string(answer, 2), "ok");
}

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

TEST(WinsockTCPSocket, APeerThatStopsReading_TimesTheWriteOutAndEndsTheStream) {
    using namespace std::chrono_literals;
    Listener listener(AF_INET);
    ASSERT_TRUE(listener.usable);
    const auto client = WinsockTCPSocket::Connect(Address::IPv4({127, 0, 0, 1}, listener.Port()));
    ASSERT_NE(listener.Accept(), INVALID_SOCKET);  // and never read from
    DWORD timeout = 0;
    int length = sizeof timeout;
    ASSERT_EQ(getsockopt(static_cast<SOCKET>(client->GetHandle()), SOL_SOCKET, SO_SNDTIMEO,
                         reinterpret_cast<char*>(&timeout), &length),
              0);
    EXPECT_EQ(timeout, static_cast<DWORD>(WinsockTCPSocket::DefaultSendTimeout.count()));
    client->SetSendTimeout(300ms);

    // Far more than both ends' buffers hold.
    const std::vector<char> data(64 << 20, 'x');
    auto written = std::async(std::launch::async, [&]() -> int {
        try {
            client->Write(data.data(), data.size());
            return 0;
        } catch (const quennic::util::Exception& e) {
            return e.GetErrorCode();
        }
    });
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
        EXPECT_EQ(e.GetErrorCode(), WSAESHUTDOWN) << "the stream was not shut down";
    }
    EXPECT_TRUE(quennic::testing::RaisesInvalidParameter([&] { client->SetSendTimeout(0ms); }));
}

}  // namespace
