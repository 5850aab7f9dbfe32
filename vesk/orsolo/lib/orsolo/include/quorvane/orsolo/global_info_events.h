#pragma once

#include <quennic/packet/packet.h>
#include <quennic/util/ref_counted.h>

namespace quorvane::orsolo {

class Tunnel;

// Global events of the peer-link layer. Nothing in this program produces
// them.
struct GlobalInfoEvents : virtual quennic::util::RefCounted {
    using TunnelPtr = quennic::util::RefCounted::SharedPtr<Tunnel>;
    using PacketPtr = quennic::util::RefCounted::SharedPtr<quennic::packet::Packet>;

    // For the link code (not in this program): the peer-link layer started,
    // and its settings changed.
    virtual void OnGlobalInfoStarted() {}
    virtual void OnGlobalInfoSettingsChanged() {}
    // A global packet arrived on tunnel (which may be empty). The receiver
    // keeps the packet only as long as it holds the reference; by default
    // it is released at once.
    virtual void OnGlobalInfoGlobalPacket(TunnelPtr /*tunnel*/, PacketPtr /*packet*/) {}
    // For the link code (not in this program): the peer-link layer stopped.
    virtual void OnGlobalInfoStopped() {}
};

}  // namespace quorvane::orsolo
