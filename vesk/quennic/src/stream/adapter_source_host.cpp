#include <quennic/stream/adapter_source.h>

namespace quennic::stream {
namespace {

// This program runs on Windows; the Linux build serves the tests of the
// portable code, which bring their own sources.
class NoAdapterSource : public AdapterSource {
public:
    std::vector<AdapterAddresses> ReadAdapters() override { return {}; }
    void Watch(std::function<void()> /*changed*/) override {}
};

}  // namespace

std::unique_ptr<AdapterSource> CreateSystemAdapterSource() {
    return std::make_unique<NoAdapterSource>();
}

}  // namespace quennic::stream
