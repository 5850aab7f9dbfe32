/*
 * Builds addresses of the IPv4, IPv6 or another family and prints them as numeric text. IPv4
 * prints as dotted decimal. IPv6 prints as lowercase hex groups with the longest zero run
 * shortened, an IPv4-mapped tail kept dotted, and a nonzero scope appended after a percent sign.
 * The port is stored but never printed.
 */
#include <quennic/stream/address.h>

#include <utils/string_format.h>

namespace quennic::stream {
namespace {

// The caller must supply four readable bytes; each prints as 0 to 255.
std::string DottedDecimal(const std::uint8_t* bytes) {
    return utils::string::format("%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string IPv6Text(const std::array<std::uint8_t, 16>& bytes) {
    std::uint16_t groups[8];
    for (int i = 0; i < 8; ++i) {
        // Groups are big-endian: the bytes 0x20 and 0x01 make the group 0x2001.
        groups[i] = static_cast<std::uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    }
    // ::ffff:a.b.c.d
    if (groups[0] == 0 && groups[1] == 0 && groups[2] == 0 && groups[3] == 0 && groups[4] == 0 &&
        groups[5] == 0xFFFF) {
        return "::ffff:" + DottedDecimal(&bytes[12]);
    }
    // The longest run of zero groups, the first of equal ones; a single
    // zero group is not shortened.
    int bestStart = -1;
    // Starting at 1 lets only runs of two or more qualify, and the strict greater-than keeps the
    // first of equal runs.
    int bestLength = 1;
    for (int i = 0; i < 8;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        int end = i;
        while (end < 8 && groups[end] == 0) {
            ++end;
        }
        if (end - i > bestLength) {
            bestStart = i;
            bestLength = end - i;
        }
        i = end;
    }
    // Example: 2001:db8:0:0:1:0:0:1 has two runs of two zero groups; the first wins, giving
    // 2001:db8::1:0:0:1. All zeros give just ::.
    std::string text;
    for (int i = 0; i < 8; ++i) {
        if (i == bestStart) {
            text += "::";
            i += bestLength - 1;
            continue;
        }
        // No separator is added at the start or right after ::.
        if (!text.empty() && text.back() != ':') {
            text += ':';
        }
        text += utils::string::format("%x", static_cast<unsigned>(groups[i]));
    }
    return text;
}

}  // namespace

Address Address::IPv4(const std::array<std::uint8_t, 4>& bytes, std::uint16_t port) {
    Address address;
    address.family = Family::IPv4;
    address.port = port;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        address.bytes[i] = bytes[i];
    }
    return address;
}

Address Address::IPv6(const std::array<std::uint8_t, 16>& bytes, std::uint16_t port,
                      std::uint32_t scopeId) {
    Address address;
    address.family = Family::IPv6;
    address.port = port;
    address.scopeId = scopeId;
    address.bytes = bytes;
    return address;
}

Address Address::OtherFamily(int systemFamily) {
    Address address;
    address.family = Family::Other;
    address.systemFamily = systemFamily;
    return address;
}

std::string Address::ToNumericText() const {
    switch (family) {
        case Family::IPv4:
            return DottedDecimal(bytes.data());
        case Family::IPv6: {
            std::string text = IPv6Text(bytes);
            // A scope of 0 is not printed; fe80::1 with scope 3 prints as fe80::1%3.
            if (scopeId != 0) {
                text += utils::string::format("%%%u", static_cast<unsigned>(scopeId));
            }
            return text;
        }
        case Family::Other:
            return utils::string::format("(address family %d)", systemFamily);
        // An unspecified address prints as the empty string.
        case Family::Unspecified:
            break;
    }
    return std::string();
}

}  // namespace quennic::stream
