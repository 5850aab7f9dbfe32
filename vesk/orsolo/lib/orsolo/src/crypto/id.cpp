/*
 * Fixed-size identifiers. A new ID is filled with random bytes; other IDs are built from raw bytes
 * or from hex text, the same form ToString produces.
 */
#include <quennic/crypto/id.h>

#include <quennic/util/exception.h>
#include <quennic/util/hex.h>
#include <quennic/util/random_source.h>

namespace quennic::crypto {

ID::ID() {
    const std::size_t got = util::RandomSource::Get().GetBytes(bytes.data(), Size);
    if (got != Size) {
        util::ThrowException(QUENNIC_HERE, util::ErrorGeneric, "Unable to get %u random bytes.",
                             static_cast<unsigned>(Size));
    }
}

ID ID::FromBytes(const std::uint8_t* source) {
    if (source == nullptr) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    // The Unset tag avoids the default constructor's random draw, whose bytes would be overwritten
    // anyway.
    ID id{Unset{}};
    // Copies exactly Size bytes, so the source must hold at least that many.
    std::memcpy(id.bytes.data(), source, Size);
    return id;
}

ID ID::FromHexString(const std::string& text) {
    // Hex uses two characters per byte, so the text must be exactly twice Size long.
    if (text.size() != 2 * Size) {
        util::ThrowSystemError(QUENNIC_HERE, util::ErrorInvalidParameter);
    }
    ID id{Unset{}};
    util::HexDecode(text.data(), text.size(), id.bytes.data(), Size);
    return id;
}

std::string ID::ToString() const {
    return util::HexEncode(bytes.data(), Size);
}

}  // namespace quennic::crypto
