#pragma once

#include <string>

namespace google::protobuf {
class Message;
}  // namespace google::protobuf

namespace vesk::util::protobuf {

// The message as JSON text: enum values by name, field names in their
// lowerCamelCase JSON form; fields at their default values printed when
// always_print_primitive_fields is set, line breaks and indentation when
// add_whitespace is set. Never fails toward the caller: a rendering that the
// JSON printer refuses is logged as a warning and gives an empty text, and a
// standard exception from the printer gives an empty text without a log line.
std::string to_string(const google::protobuf::Message& message, bool always_print_primitive_fields,
                      bool add_whitespace);

}  // namespace vesk::util::protobuf
