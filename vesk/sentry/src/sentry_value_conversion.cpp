/*
 * Converts an nlohmann::json value into a Sentry value, recursing so that nested object members
 * and array elements convert the same way. Strings, booleans and doubles map directly, while both
 * integer kinds keep only their low 32 bits. Null, binary and discarded values become a string
 * that names the type and holds the value's dump.
 */
#include <vesk/sentry/sentry_value_conversion.h>

#include <cstdint>
#include <string>

namespace vesk::crash_reporting::sentry {
namespace {

std::int32_t low_32_bits(std::uint64_t value) {
    // Two's-complement wrap of the low half; the conversion of an unsigned
    // value above INT32_MAX is defined this way since C++20 and by GCC always.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

sentry_value_t to_sentry_value(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::object: {
            sentry_value_t object = sentry_value_new_object();
            for (const auto& member : value.items()) {
                sentry_value_set_by_key(object, member.key().c_str(),
                                        to_sentry_value(member.value()));
            }
            return object;
        }
        case nlohmann::json::value_t::array: {
            sentry_value_t list = sentry_value_new_list();
            for (const auto& element : value) {
                sentry_value_append(list, to_sentry_value(element));
            }
            return list;
        }
        case nlohmann::json::value_t::string:
            return sentry_value_new_string(value.get_ref<const std::string&>().c_str());
        case nlohmann::json::value_t::boolean:
            return sentry_value_new_bool(value.get<bool>() ? 1 : 0);
        case nlohmann::json::value_t::number_integer:
            // A negative value survives the trip through uint64: -1 becomes all ones, and its low
            // half wraps back to -1. A value past 32 bits is cut, so 5000000000 becomes 705032704.
            return sentry_value_new_int32(
                low_32_bits(static_cast<std::uint64_t>(value.get<std::int64_t>())));
        case nlohmann::json::value_t::number_unsigned:
            return sentry_value_new_int32(low_32_bits(value.get<std::uint64_t>()));
        case nlohmann::json::value_t::number_float:
            return sentry_value_new_double(value.get<double>());
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded:
        default:
            break;
    }
    // Indent -1 gives a compact one-line dump, and the replace handler substitutes invalid UTF-8
    // instead of throwing.
    const std::string text = std::string("unsupported type '") + value.type_name() + "': " +
                             value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return sentry_value_new_string(text.c_str());
}

}  // namespace vesk::crash_reporting::sentry
