/*
 * Snapshots the system's processes through a supplied query with the NtQuerySystemInformation
 * signature. While the query reports a length mismatch, it retries with a larger buffer, then
 * walks the returned records into entries. A negative final status leaves the list empty. holds
 * matches a process by id, then by name, session and creation time.
 */
#include "process_list.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace vesk::util::platform {
namespace {

constexpr NTSTATUS info_length_mismatch = static_cast<NTSTATUS>(0xC0000004L);
// Room for a few hundred processes with their threads; the list grows
// between two calls on a busy machine, so a larger buffer gets a margin.
constexpr std::size_t first_buffer_bytes = 512 * 1024;
constexpr std::size_t growth_margin_bytes = 64 * 1024;
constexpr int max_attempts = 8;

}  // namespace

process_list process_list::take(system_information_query query) {
    process_list list;
    // 64-bit units: the entries are aligned for their 64-bit fields.
    std::vector<std::uint64_t> buffer(first_buffer_bytes / sizeof(std::uint64_t));
    ULONG filled = 0;
    NTSTATUS status = info_length_mismatch;
    // There are at most eight queries; if all of them report a mismatch, that status is kept and
    // the list stays empty.
    for (int attempt = 0; attempt < max_attempts && status == info_length_mismatch; ++attempt) {
        const std::size_t bytes = buffer.size() * sizeof(std::uint64_t);
        ULONG needed = 0;
        status = query(SystemProcessInformation, buffer.data(), static_cast<ULONG>(bytes), &needed);
        if (status == info_length_mismatch) {
            // The buffer grows to the reported need, or doubles when the query reports no larger
            // need, plus the margin. For example, a need of 600000 bytes gives 665536, which
            // becomes 83193 eight-byte units.
            const std::size_t next = (needed > bytes ? needed : 2 * bytes) + growth_margin_bytes;
            buffer.assign(next / sizeof(std::uint64_t) + 1, 0);
        } else {
            filled = needed;
        }
    }
    list.status_ = status;
    if (status < 0) {
        return list;
    }
    const auto* base = reinterpret_cast<const unsigned char*>(buffer.data());
    const std::size_t size = buffer.size() * sizeof(std::uint64_t);
    // The returned length is trusted only when it is nonzero and smaller than the buffer;
    // otherwise the whole buffer is walked.
    const std::size_t end = filled != 0 && filled < size ? filled : size;
    for (std::size_t offset = 0; offset + sizeof(SYSTEM_PROCESS_INFORMATION) <= end;) {
        SYSTEM_PROCESS_INFORMATION process;
        std::memcpy(&process, base + offset, sizeof process);
        entry listed;
        listed.id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(process.UniqueProcessId));
        listed.session = process.SessionId;
        listed.created = process.CreateTime.QuadPart;
        if (process.ImageName.Buffer != nullptr) {
            // Length counts bytes, so it is divided by the WCHAR size to get characters.
            listed.name.assign(process.ImageName.Buffer, process.ImageName.Length / sizeof(WCHAR));
        }
        list.entries_.push_back(std::move(listed));
        if (process.NextEntryOffset == 0) {
            break;
        }
        offset += process.NextEntryOffset;
    }
    return list;
}

bool process_list::holds(const entry& process) const {
    for (const entry& listed : entries_) {
        if (listed.id == process.id) {
            return listed.name == process.name && listed.session == process.session &&
                   listed.created == process.created;
        }
    }
    return false;
}

}  // namespace vesk::util::platform
