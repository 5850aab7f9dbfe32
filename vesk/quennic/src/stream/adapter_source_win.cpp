/*
 * Reads the system's network adapters with GetAdaptersAddresses and turns each into a name, an
 * index and its IPv4 and IPv6 unicast addresses. Watch registers for IP interface changes, and the
 * given callback then runs on a system thread for each change after the initial notification. The
 * destructor cancels that registration. A source can watch at most once, while ReadAdapters can be
 * called at any time.
 */
#include <quennic/stream/adapter_source.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

// In this order: winsock2 before windows.h, and iphlpapi after both.
#include <winsock2.h>

#include <ws2ipdef.h>

#include <windows.h>

#include <iphlpapi.h>

#include <netioapi.h>

#include <quennic/util/exception.h>

#include "sockaddr_win.h"

namespace quennic::stream {
namespace {

// GetAdaptersAddresses may report a larger size on every try while adapters
// come and go; a few tries are enough in practice.
constexpr int ReadTries = 4;
// This is the first buffer size. On ERROR_BUFFER_OVERFLOW the call writes the size it needs into
// size, and the next try allocates that.
constexpr ULONG InitialBufferSize = 16 * 1024;

// Frees the malloc'd block that holds the adapter list.
struct FreeDeleter {
    void operator()(void* block) const noexcept { std::free(block); }
};

// Collects the unicast addresses of one family in list order; entries without a socket address or
// of another family are skipped.
std::vector<Address> AddressesOf(const IP_ADAPTER_UNICAST_ADDRESS* first, int family) {
    std::vector<Address> addresses;
    for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = first; unicast != nullptr;
         unicast = unicast->Next) {
        const SOCKET_ADDRESS& socketAddress = unicast->Address;
        if (socketAddress.lpSockaddr != nullptr && socketAddress.lpSockaddr->sa_family == family) {
            addresses.push_back(
                detail::FromSockAddr(socketAddress.lpSockaddr, socketAddress.iSockaddrLength));
        }
    }
    return addresses;
}

class SystemAdapterSource : public AdapterSource {
public:
    SystemAdapterSource() = default;
    SystemAdapterSource(const SystemAdapterSource&) = delete;
    SystemAdapterSource& operator=(const SystemAdapterSource&) = delete;

    ~SystemAdapterSource() override {
        if (notification != nullptr) {
            // Waits for a callback in progress: the caller must not hold
            // anything that callback needs.
            CancelMibChangeNotify2(notification);
        }
    }

    std::vector<AdapterAddresses> ReadAdapters() override {
        // Anycast, multicast and DNS server entries are left out, so only unicast addresses are
        // read.
        const ULONG flags =
            GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
        ULONG size = InitialBufferSize;
        std::unique_ptr<void, FreeDeleter> block;
        ULONG result = ERROR_BUFFER_OVERFLOW;
        // Each try frees the previous buffer and allocates the size the last call asked for. After
        // four overflows the result is still ERROR_BUFFER_OVERFLOW, and it is thrown below.
        for (int attempt = 0; attempt < ReadTries && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
            block.reset(std::malloc(size));
            if (!block) {
                util::ThrowSystemError(QUENNIC_HERE, util::ErrorNotEnoughMemory);
            }
            result = GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                          static_cast<IP_ADAPTER_ADDRESSES*>(block.get()), &size);
        }
        // No adapters at all is an empty list, not an error.
        if (result == ERROR_NO_DATA) {
            return {};
        }
        if (result != NO_ERROR) {
            util::ThrowException(QUENNIC_HERE, static_cast<std::int32_t>(result),
                                 "GetAdaptersAddresses failed with error %lu.", result);
        }
        std::vector<AdapterAddresses> adapters;
        // The records point into block, so their contents are copied out before the block is freed
        // on return.
        for (const IP_ADAPTER_ADDRESSES* adapter =
                 static_cast<const IP_ADAPTER_ADDRESSES*>(block.get());
             adapter != nullptr; adapter = adapter->Next) {
            AdapterAddresses record;
            // A null adapter name becomes empty; CompareAdapters matches adapters on this name.
            record.name = adapter->AdapterName != nullptr ? adapter->AdapterName : "";
            // An adapter without IPv4 has no IPv4 index.
            record.index = adapter->IfIndex != 0 ? adapter->IfIndex : adapter->Ipv6IfIndex;
            record.ipv4 = AddressesOf(adapter->FirstUnicastAddress, AF_INET);
            record.ipv6 = AddressesOf(adapter->FirstUnicastAddress, AF_INET6);
            adapters.push_back(std::move(record));
        }
        return adapters;
    }

    void Watch(std::function<void()> onChange) override {
        // Only one registration is allowed per source; a second call throws before changed is
        // replaced.
        if (watching) {
            util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
        }
        changed = std::move(onChange);
        // This object is handed over as the context, so it must stay alive while it is registered;
        // the destructor cancels the registration.
        const DWORD result = NotifyIpInterfaceChange(AF_UNSPEC, &SystemAdapterSource::OnChange,
                                                     this, FALSE, &notification);
        if (result != NO_ERROR) {
            // The handle is reset so that the destructor does not cancel a registration that never
            // happened.
            notification = nullptr;
            util::ThrowException(QUENNIC_HERE, static_cast<std::int32_t>(result),
                                 "NotifyIpInterfaceChange failed with error %lu.", result);
        }
        watching = true;
    }

private:
    // Runs on a system thread: nothing may escape (changed catches).
    static VOID NETIOAPI_API_ OnChange(PVOID context, PMIB_IPINTERFACE_ROW /*row*/,
                                       MIB_NOTIFICATION_TYPE type) {
        // The initial notification reports no change and is ignored.
        if (type == MibInitialNotification) {
            return;
        }
        auto* self = static_cast<SystemAdapterSource*>(context);
        try {
            self->changed();
        } catch (...) {
        }
    }

    std::function<void()> changed;
    // Wine registers without handing out a handle (and never calls back);
    // the flag, not the handle, says whether Watch ran.
    bool watching = false;
    HANDLE notification = nullptr;
};

}  // namespace

std::unique_ptr<AdapterSource> CreateSystemAdapterSource() {
    return std::make_unique<SystemAdapterSource>();
}

}  // namespace quennic::stream
