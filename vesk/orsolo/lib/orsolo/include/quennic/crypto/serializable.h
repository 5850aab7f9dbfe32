#pragma once

#include <cstddef>
#include <string>

#include <quennic/crypto/id.h>
#include <quennic/util/serializable.h>

namespace quennic::crypto {

// The base of the cryptographic objects: an ID, a name and a description,
// with their byte, JSON and XML forms. Subclasses name the type and version
// and add their own fields after these.
class Serializable : public util::Serializable {
public:
    const ID& GetId() const noexcept { return id; }
    const std::string& GetName() const noexcept { return name; }
    const std::string& GetDescription() const noexcept { return description; }

    // 32 ID bytes, then the name and the description as strings.
    std::size_t Size() const override;
    void Read(const util::TextHeader& header, const util::JSONObject& object) override;
    void Read(const util::TextHeader& header, const util::XMLElement& element) override;
    void Read(const util::BinHeader& header, util::Serializer& serializer) override;
    void Write(util::JSONObject& object) const override;
    void Write(util::XMLElement& element) const override;
    void Write(util::Serializer& serializer) const override;

protected:
    // A fresh random ID and empty texts.
    Serializable() = default;
    Serializable(const ID& id, std::string name, std::string description);

private:
    ID id;
    std::string name;
    std::string description;
};

}  // namespace quennic::crypto
