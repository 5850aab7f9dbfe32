/*
 * Frames a Serializable object for the binary serializer and for XML. The binary frame is the
 * magic, the type name as length-prefixed text, the version and a SizeT body size, followed by the
 * object's own Write output. Reading checks the magic and the type name before handing the stream
 * to the object's Read. XML carries only Type and Version attributes next to the object's own.
 */
#include <quennic/util/serializable.h>

#include <cstring>

#include <quennic/util/decimal.h>
#include <quennic/util/exception.h>

namespace quennic::util {
namespace {

[[noreturn]] void ThrowCorruptHeader(const SourceLocation& where, const std::string& got,
                                     const char* expecting) {
    ThrowException(where, ErrorGeneric, "Corrupt serializable header. Got %s, expecting %s.",
                   got.c_str(), expecting);
}

}  // namespace

std::size_t Serializable::GetSize() const {
    const std::size_t typeLength = std::strlen(Type());
    const std::size_t bodySize = Size();
    // The 4 and the 2 are the widths counted for the magic and the version; the total must equal
    // the bytes operator<< writes, because Packet::Serialize sizes its buffer from it.
    return 4 + SizeT::EncodedSize(typeLength) + typeLength + 2 + SizeT::EncodedSize(bodySize) +
           bodySize;
}

Serializer& operator<<(Serializer& serializer, const Serializable& object) {
    const char* type = object.Type();
    serializer << BinHeaderMagic;
    serializer.WriteText(type, std::strlen(type));
    serializer << object.Version() << SizeT{object.Size()};
    object.Write(serializer);
    return serializer;
}

Serializer& operator>>(Serializer& serializer, Serializable& object) {
    BinHeader header;
    SizeT size;
    serializer >> header.magic >> header.type >> header.version >> size;
    header.size = size.value;
    // A wrong magic or type throws before the object's Read consumes anything further.
    if (header.magic != BinHeaderMagic || header.type != object.Type()) {
        ThrowCorruptHeader(QUENNIC_HERE, header.type, object.Type());
    }
    object.Read(header, serializer);
    return serializer;
}

XMLElement& operator<<(XMLElement& element, const Serializable& object) {
    element.SetAttribute("Type", object.Type());
    element.SetAttribute("Version", std::to_string(object.Version()));
    object.Write(element);
    return element;
}

const XMLElement& operator>>(const XMLElement& element, Serializable& object) {
    TextHeader header;
    header.type = element.GetAttribute("Type");
    header.version = DecimalToUI16(element.GetAttribute("Version"));
    if (header.type != object.Type()) {
        ThrowCorruptHeader(QUENNIC_HERE, header.type, object.Type());
    }
    object.Read(header, element);
    return element;
}

}  // namespace quennic::util
