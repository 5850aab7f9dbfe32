// Reads serialisable objects (header and body) from peer bytes until the
// bytes run out or a read is refused. The first byte picks the byte order.
#include <cstddef>
#include <cstdint>
#include <string>

#include <quennic/util/buffer.h>
#include <quennic/util/default_allocator.h>
#include <quennic/util/exception.h>
#include <quennic/util/serializable.h>

#include "fuzz_check.h"

namespace {

using namespace quennic::util;

// An object with a number as body.
class Probe : public Serializable {
public:
    std::size_t Size() const override { return 4; }
    const char* Type() const override { return "TestObject"; }
    std::uint16_t Version() const override { return 3; }
    void Read(const TextHeader&, const JSONObject&) override {}
    void Read(const TextHeader&, const XMLElement&) override {}
    void Read(const BinHeader& header, Serializer& serializer) override {
        FUZZ_CHECK(header.magic == BinHeaderMagic && header.type == "TestObject");
        serializer >> number;
    }
    void Write(JSONObject&) const override {}
    void Write(XMLElement&) const override {}
    void Write(Serializer& serializer) const override { serializer << number; }

    std::uint32_t number = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint32_t order = (data[0] & 1) ? LittleEndian : BigEndian;
    Buffer buffer(order, size - 1, 0, 0, &DefaultAllocator::Instance());
    if (size > 1) {
        buffer.Write(data + 1, size - 1);
    }
    try {
        while (buffer.ReadableSize() > 0) {
            Probe probe;
            buffer >> probe;
            // What was read writes back to a form that reads the same.
            Buffer again(order, probe.GetSize(), 0, 0, &DefaultAllocator::Instance());
            again << probe;
            Probe back;
            again >> back;
            FUZZ_CHECK(back.number == probe.number && again.ReadableSize() == 0);
        }
    } catch (const Exception&) {
    }
    return 0;
}
