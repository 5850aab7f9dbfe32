#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <quennic/util/json_object.h>
#include <quennic/util/ref_counted.h>
#include <quennic/util/serializer.h>
#include <quennic/util/xml_element.h>

namespace quennic::util {

// The first field of every object in the byte form; "FARS" in big-endian.
constexpr std::uint32_t BinHeaderMagic = 0x46415253;

// The header in front of an object's body in the byte form.
struct BinHeader {
    std::uint32_t magic = 0;
    std::string type;
    std::uint16_t version = 0;
    std::uint64_t size = 0;
};

// The header of the XML and JSON forms.
struct TextHeader {
    std::string type;
    std::uint16_t version = 0;
};

// An object with a byte form (a header and a body) and JSON and XML forms.
class Serializable : public virtual RefCounted {
public:
    // Bytes of the body in the byte form, without the header.
    virtual std::size_t Size() const = 0;
    // The type name on the wire.
    virtual const char* Type() const = 0;
    virtual std::uint16_t Version() const = 0;

    virtual void Read(const TextHeader& header, const JSONObject& object) = 0;
    virtual void Read(const TextHeader& header, const XMLElement& element) = 0;
    virtual void Read(const BinHeader& header, Serializer& serializer) = 0;
    virtual void Write(JSONObject& object) const = 0;
    virtual void Write(XMLElement& element) const = 0;
    virtual void Write(Serializer& serializer) const = 0;

    // Bytes of the whole byte form, header and body.
    std::size_t GetSize() const;
};

// The byte form: header, then body.
Serializer& operator<<(Serializer& serializer, const Serializable& object);
// Reads a header and, when its magic and type are the object's, the body.
// Anything else raises "Corrupt serializable header. Got %s, expecting %s."
// after the whole header was read; version and size go to the object.
Serializer& operator>>(Serializer& serializer, Serializable& object);

// The XML form: the "Type" and "Version" attributes, then the object's own.
XMLElement& operator<<(XMLElement& element, const Serializable& object);
// Reads the XML form when its "Type" is the object's; raises the corrupt-
// header error otherwise.
const XMLElement& operator>>(const XMLElement& element, Serializable& object);

}  // namespace quennic::util
