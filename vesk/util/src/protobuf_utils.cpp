#include <vesk/util/protobuf_utils.h>

#include <exception>

#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>
#include <spdlog/spdlog.h>

#include <utils/string_format.h>
#include <vesk/util/default_logger_hold.h>

namespace vesk::util::protobuf {
namespace {

// The warning carries a fixed source location: readers of the suite's logs
// search for this one, whatever the layout of this file.
const spdlog::source_loc k_failure_location{"vesk/util/src/protobuf_utils", 42,
                                            "vesk::util::protobuf::to_string"};

}  // namespace

std::string to_string(const google::protobuf::Message& message, bool always_print_primitive_fields,
                      bool add_whitespace) {
    std::string result;
    google::protobuf::util::JsonPrintOptions options;
    options.add_whitespace = add_whitespace;
    options.always_print_primitive_fields = always_print_primitive_fields;
    options.always_print_enums_as_ints = false;
    options.preserve_proto_field_names = false;
    try {
        const auto status = google::protobuf::util::MessageToJsonString(message, &result, options);
        if (!status.ok()) {
            // Rendered on the edge-hit listener's worker, which may still
            // run while the process exits.
            const default_logger_hold hold;
            if (spdlog::logger* logger = hold.get()) {
                logger->log(
                    k_failure_location, spdlog::level::warn, "{}",
                    utils::string::format(
                        "Couldn't parse proto to json string: Error code: %d Error message: %s\n",
                        static_cast<int>(status.code()), status.message().ToString().c_str()));
            }
            // The printer may have written part of the text before it failed.
            result.clear();
        }
    } catch (const std::exception&) {
        // Callers take an empty text as "no rendering"; a half-written one
        // must not reach them.
        result.clear();
    }
    return result;
}

}  // namespace vesk::util::protobuf
