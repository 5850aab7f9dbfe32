/*
 * Diffs two adapter readings by name. Adapters found only in the first reading are deleted and
 * those only in the second are added. Those in both that are unequal are changed, kept as an old
 * and new pair.
 */
#include <quennic/stream/adapter_changes.h>

#include <algorithm>

namespace quennic::stream {
namespace {

// Linear search that returns the first match; when names repeat, the later adapters are never
// found.
const AdapterAddresses* FindByName(const std::vector<AdapterAddresses>& adapters,
                                   const std::string& name) {
    const auto found = std::find_if(adapters.begin(), adapters.end(),
                                    [&](const AdapterAddresses& a) { return a.name == name; });
    return found != adapters.end() ? &*found : nullptr;
}

}  // namespace

AdapterChanges CompareAdapters(const std::vector<AdapterAddresses>& before,
                               const std::vector<AdapterAddresses>& after) {
    AdapterChanges changes;
    for (const AdapterAddresses& old : before) {
        const AdapterAddresses* now = FindByName(after, old.name);
        if (now == nullptr) {
            changes.deleted.push_back(old);
        } else if (*now != old) {
            changes.changed.emplace_back(old, *now);
        }
    }
    // A second pass is needed because additions cannot show up while walking the old list.
    for (const AdapterAddresses& now : after) {
        if (FindByName(before, now.name) == nullptr) {
            changes.added.push_back(now);
        }
    }
    return changes;
}

}  // namespace quennic::stream
