/*
 * Holds the ID, name and description shared by serialisable crypto objects, and moves them to and
 * from JSON, XML and a binary serializer. Each Read overwrites all three fields, and derived
 * classes such as SymmetricKey call these methods before handling their own fields. The text forms
 * store the ID as hex; the binary form stores the raw ID bytes followed by the two strings.
 */
#include <quennic/crypto/serializable.h>

#include <utility>

#include <quennic/util/exception.h>

namespace quennic::crypto {
namespace {

// A missing member reads as an empty string instead of failing here.
std::string MemberOrEmpty(const util::JSONObject& object, const char* member) {
    const std::string* value = object.FindString(member);
    return value != nullptr ? *value : std::string();
}

}  // namespace

Serializable::Serializable(const ID& id, std::string name, std::string description)
    : id(id), name(std::move(name)), description(std::move(description)) {}

std::size_t Serializable::Size() const {
    // Each string counts as a SizeT-encoded length plus its bytes, and this must stay in step with
    // what Write emits.
    return ID::Size + util::SizeT::EncodedSize(name.size()) + name.size() +
           util::SizeT::EncodedSize(description.size()) + description.size();
}

void Serializable::Read(const util::TextHeader&, const util::JSONObject& object) {
    // A missing Id becomes an empty string and still goes through FromHexString's length check.
    id = ID::FromHexString(MemberOrEmpty(object, "Id"));
    name = MemberOrEmpty(object, "Name");
    description = MemberOrEmpty(object, "Description");
}

void Serializable::Read(const util::TextHeader&, const util::XMLElement& element) {
    id = ID::FromHexString(element.GetAttribute("Id"));
    name = element.GetAttribute("Name");
    description = element.GetAttribute("Description");
}

void Serializable::Read(const util::BinHeader&, util::Serializer& serializer) {
    // The ID bytes are read straight into id, before the two strings.
    if (serializer.Read(id.GetData(), ID::Size) != ID::Size) {
        util::ThrowException(QUENNIC_HERE, util::ErrorGeneric,
                             "Unable to read %u bytes from the serializer.",
                             static_cast<unsigned>(ID::Size));
    }
    serializer >> name >> description;
}

void Serializable::Write(util::JSONObject& object) const {
    object.SetString("Id", id.ToString());
    object.SetString("Name", name);
    object.SetString("Description", description);
}

void Serializable::Write(util::XMLElement& element) const {
    element.SetAttribute("Id", id.ToString());
    element.SetAttribute("Name", name);
    element.SetAttribute("Description", description);
}

void Serializable::Write(util::Serializer& serializer) const {
    // Writes the raw ID bytes and then the two strings, the order in which Read expects them.
    if (serializer.Write(id.GetData(), ID::Size) != ID::Size) {
        util::ThrowException(QUENNIC_HERE, util::ErrorGeneric,
                             "Unable to write %u bytes to the serializer.",
                             static_cast<unsigned>(ID::Size));
    }
    serializer << name << description;
}

}  // namespace quennic::crypto
