#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

// Bytes as spaced upper-case hex ("0A 03 61") and back, for golden bytes.
std::string to_hex(const std::string& bytes);
std::string from_hex(const std::string& hex);

// Serialises the message and returns the bytes as hex.
std::string wire_hex(const google::protobuf::Message& message);

// The seven schema files of the suite, in the order they register.
const std::vector<std::string>& schema_file_names();
const google::protobuf::FileDescriptor* schema_file(const std::string& name);

// Every message type of a file, nested ones included, depth first in
// declaration order.
std::vector<const google::protobuf::Descriptor*> all_messages(
    const google::protobuf::FileDescriptor* file);

// A fresh instance of a registered message type.
std::unique_ptr<google::protobuf::Message> new_message(const google::protobuf::Descriptor* type);

// Gives the field a value that is written on the wire (a non-default scalar,
// a set sub-message, one element or one map entry).
void set_written_value(google::protobuf::Message& message,
                       const google::protobuf::FieldDescriptor* field);

// One row of a golden-bytes table: a name, how to build the bytes, the
// expected bytes as hex.
struct wire_case {
    const char* name;
    std::function<std::string()> wire;
    const char* expected;
};

// The hex bytes of a message of type T filled by `fill`.
template <typename T, typename Fill>
std::function<std::string()> built(Fill fill) {
    return [fill] {
        T message;
        fill(message);
        return wire_hex(message);
    };
}
