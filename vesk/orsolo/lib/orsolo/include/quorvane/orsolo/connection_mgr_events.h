#pragma once

#include <string>

#include <quennic/util/ref_counted.h>

namespace quorvane::orsolo {

// Events of the connection manager. Nothing in this program produces them.
struct ConnectionMgrEvents : virtual quennic::util::RefCounted {
    using ObjectPtr = quennic::util::RefCounted::SharedPtr<quennic::util::RefCounted>;

    // For the link code that adds and removes tunnels (not in this
    // program): each carries one shared object, released on return.
    virtual void OnConnectionMgrTunnelAdded(ObjectPtr /*object*/) {}
    virtual void OnConnectionMgrTunnelRemoved(ObjectPtr /*object*/) {}
    // The peer link to the host of this id went away.
    virtual void OnConnectionMgrHostDisconnected(const std::string& /*hostId*/) {}
};

}  // namespace quorvane::orsolo
