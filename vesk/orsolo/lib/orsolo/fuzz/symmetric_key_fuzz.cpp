// Reads key material from peer bytes in the byte form, the JSON form or the
// XML form, or an ID from its hex text; the first byte picks which. What
// reads successfully must write back to a form that reads the same.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <quennic/crypto/id.h>
#include <quennic/crypto/symmetric_key.h>
#include <quennic/util/buffer.h>
#include <quennic/util/default_allocator.h>
#include <quennic/util/exception.h>
#include <quennic/util/json_object.h>
#include <quennic/util/xml_element.h>

#include "fuzz_check.h"

using namespace quennic;

namespace {

util::Allocator* const Default = &util::DefaultAllocator::Instance();

// The key bytes are compared only after the length check, which aborts on a mismatch, so memcmp
// never reads past b's key.
void CheckSame(const crypto::SymmetricKey& a, const crypto::SymmetricKey& b) {
    FUZZ_CHECK(a.GetId() == b.GetId());
    FUZZ_CHECK(a.GetName() == b.GetName());
    FUZZ_CHECK(a.GetDescription() == b.GetDescription());
    FUZZ_CHECK(a.GetKeyLength() == b.GetKeyLength());
    FUZZ_CHECK(std::memcmp(a.GetKey(), b.GetKey(), a.GetKeyLength()) == 0);
}

void CheckKey(const crypto::SymmetricKey& key) {
    // Every key that reads successfully must hold 1 to 64 bytes, the range SymmetricKey allows.
    FUZZ_CHECK(key.GetKeyLength() >= 1 && key.GetKeyLength() <= 64);
}

void ReadBinary(std::uint32_t order, const std::uint8_t* data, std::size_t size) {
    // The caller picks the byte order, and the copy in again uses the same one.
    util::Buffer buffer(order, size, 0, 0, Default);
    if (size != 0) {
        buffer.Write(data, size);
    }
    crypto::SymmetricKey key;
    buffer >> key;
    CheckKey(key);
    // Sized to what the key reports for its byte form.
    util::Buffer again(order, key.GetSize(), 0, 0, Default);
    again << key;
    crypto::SymmetricKey back;
    again >> back;
    CheckSame(key, back);
}

void ReadJson(const std::string& text) {
    const util::JSONObject object = util::JSONObject::FromText(text);
    crypto::SymmetricKey key;
    key.Read(util::TextHeader{}, object);
    CheckKey(key);
    util::JSONObject written;
    key.Write(written);
    crypto::SymmetricKey back;
    // Reads back from the written text, so the text form is checked too.
    back.Read(util::TextHeader{}, util::JSONObject::FromText(written.ToText()));
    CheckSame(key, back);
}

// Attribute values separated by NUL bytes, in the order of the XML form;
// values past the last NUL are absent.
void ReadXml(const std::uint8_t* data, std::size_t size) {
    // Value i goes to names[i]; once the values run out, the later names get no attribute.
    static const char* const names[] = {"Type", "Version", "Id", "Name", "Description", "Key"};
    util::XMLElement element;
    std::size_t start = 0;
    for (const char* name : names) {
        // Example: size 2 holding "a" and a NUL gives Type "a", then an empty Version because
        // start equals size; start then becomes 3 and the loop stops before Id.
        if (start > size) {
            break;
        }
        // memchr runs only while bytes remain; otherwise the value reaches to the end of the
        // input.
        const void* end = size > start ? std::memchr(data + start, 0, size - start) : nullptr;
        const std::size_t stop =
            end != nullptr ? static_cast<const std::uint8_t*>(end) - data : size;
        element.SetAttribute(
            name, std::string(reinterpret_cast<const char*>(data) + start, stop - start));
        start = stop + 1;
    }
    crypto::SymmetricKey key;
    element >> key;
    CheckKey(key);
    util::XMLElement written;
    written << key;
    crypto::SymmetricKey back;
    written >> back;
    CheckSame(key, back);
}

void ReadId(const std::string& text) {
    // Either case is accepted but ToString gives lower case, so the input is lowered before
    // comparing; a text that is not 64 hex digits throws before the check.
    const crypto::ID id = crypto::ID::FromHexString(text);
    std::string lower = text;
    for (char& c : lower) {
        // The cast to unsigned char keeps bytes above 127 in the range tolower takes.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    FUZZ_CHECK(id.ToString() == lower);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the form, so empty input is skipped.
    if (size == 0) {
        return 0;
    }
    const std::uint8_t mode = data[0];
    const std::uint8_t* rest = data + 1;
    const std::size_t restSize = size - 1;
    const std::string text(reinterpret_cast<const char*>(rest), restSize);
    // Refused input ends in util::Exception; failed checks abort instead.
    try {
        // The low two bits pick the form and bit 2 picks the byte order of the byte form: mode 0
        // reads big-endian, mode 4 little-endian.
        switch (mode % 4) {
            case 0:
                ReadBinary((mode & 4) ? util::LittleEndian : util::BigEndian, rest, restSize);
                break;
            case 1:
                ReadJson(text);
                break;
            case 2:
                ReadXml(rest, restSize);
                break;
            default:
                ReadId(text);
                break;
        }
    } catch (const util::Exception&) {
    }
    return 0;
}
