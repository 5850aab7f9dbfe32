/*
 * Helpers for the wire tests: conversion between bytes and the spaced hex used by golden strings,
 * serialising a message straight to hex, and reflection tools for walking the generated schema.
 * schema_file looks a file up in the generated pool, all_messages lists every message type in it,
 * and new_message makes an empty instance of one. set_written_value gives one field a value that
 * proto3 will put on the wire, so a caller can combine these to exercise every field of every
 * type.
 */
#include "wire_helpers.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <google/protobuf/reflection.h>

namespace pb = google::protobuf;

std::string to_hex(const std::string& bytes) {
    std::string out;
    // Room for two hex digits and the terminating NUL.
    char buffer[4];
    // Each byte is taken as unsigned, so bytes from 80 up print as two digits; a signed char would
    // widen to a negative int and print as more digits.
    for (unsigned char byte : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X", byte);
        // A space goes before every byte but the first, so there is no trailing space, and empty
        // input gives an empty string.
        if (!out.empty()) {
            out += ' ';
        }
        out += buffer;
    }
    return out;
}

std::string from_hex(const std::string& hex) {
    std::string out;
    std::size_t i = 0;
    while (i < hex.size()) {
        // Spaces are skipped wherever they fall.
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        // A final digit with no partner is refused, as in 0A 3.
        if (i + 1 >= hex.size()) {
            throw std::invalid_argument("odd hex text: " + hex);
        }
        // Two characters at a time are read as base 16, so 3F becomes byte 63.
        out += static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
        i += 2;
    }
    return out;
}

std::string wire_hex(const pb::Message& message) {
    return to_hex(message.SerializeAsString());
}

const std::vector<std::string>& schema_file_names() {
    // Built once on the first call and shared by every later one.
    static const std::vector<std::string> names = {
        "vesk/protocol/strell.proto",          "vesk/protocol/util.proto",
        "vesk/protocol/application.proto",     "vesk/common_protocol/crash_reporting.proto",
        "vesk/common_protocol/settings.proto", "vesk/common_protocol/updates.proto",
        "vesk/common_protocol/message.proto",
    };
    return names;
}

const pb::FileDescriptor* schema_file(const std::string& name) {
    // The generated pool holds the files whose generated code is linked in; an unknown name gives
    // null.
    return pb::DescriptorPool::generated_pool()->FindFileByName(name);
}

namespace {

// Depth first: each type is pushed before its nested types, map entry types among them, which
// follow it recursively in declaration order.
void collect(const pb::Descriptor* type, std::vector<const pb::Descriptor*>& out) {
    out.push_back(type);
    for (int i = 0; i < type->nested_type_count(); ++i) {
        collect(type->nested_type(i), out);
    }
}

}  // namespace

std::vector<const pb::Descriptor*> all_messages(const pb::FileDescriptor* file) {
    std::vector<const pb::Descriptor*> out;
    for (int i = 0; i < file->message_type_count(); ++i) {
        collect(file->message_type(i), out);
    }
    return out;
}

std::unique_ptr<pb::Message> new_message(const pb::Descriptor* type) {
    // The generated factory gives the shared default instance, or null when the type has no
    // generated class.
    const pb::Message* prototype = pb::MessageFactory::generated_factory()->GetPrototype(type);
    if (prototype == nullptr) {
        throw std::runtime_error("no generated class for " + type->full_name());
    }
    // New makes a separate empty instance owned by the caller, so the prototype itself is never
    // changed.
    return std::unique_ptr<pb::Message>(prototype->New());
}

// 1, true and a are non-zero values, so proto3 writes them, while 0, false or an empty string
// would leave nothing on the wire.
void set_written_value(pb::Message& message, const pb::FieldDescriptor* field) {
    const pb::Reflection* reflection = message.GetReflection();
    using cpp = pb::FieldDescriptor::CppType;
    // Repeated fields, map fields included, get one appended element; a map field takes the
    // message branch and gains one default entry.
    if (field->is_repeated()) {
        switch (field->cpp_type()) {
            case cpp::CPPTYPE_INT32:
                reflection->AddInt32(&message, field, 1);
                break;
            case cpp::CPPTYPE_INT64:
                reflection->AddInt64(&message, field, 1);
                break;
            case cpp::CPPTYPE_UINT32:
                reflection->AddUInt32(&message, field, 1);
                break;
            case cpp::CPPTYPE_UINT64:
                reflection->AddUInt64(&message, field, 1);
                break;
            case cpp::CPPTYPE_DOUBLE:
                reflection->AddDouble(&message, field, 1.0);
                break;
            case cpp::CPPTYPE_FLOAT:
                reflection->AddFloat(&message, field, 1.0f);
                break;
            case cpp::CPPTYPE_BOOL:
                reflection->AddBool(&message, field, true);
                break;
            case cpp::CPPTYPE_ENUM:
                reflection->AddEnumValue(&message, field, 1);
                break;
            case cpp::CPPTYPE_STRING:
                reflection->AddString(&message, field, "a");
                break;
            case cpp::CPPTYPE_MESSAGE:
                // AddMessage appends a default-constructed element, which is written as an empty
                // record.
                reflection->AddMessage(&message, field);
                break;
        }
        // Return here, since the singular setters below must not be used on a repeated field.
        return;
    }
    switch (field->cpp_type()) {
        case cpp::CPPTYPE_INT32:
            reflection->SetInt32(&message, field, 1);
            break;
        case cpp::CPPTYPE_INT64:
            reflection->SetInt64(&message, field, 1);
            break;
        case cpp::CPPTYPE_UINT32:
            reflection->SetUInt32(&message, field, 1);
            break;
        case cpp::CPPTYPE_UINT64:
            reflection->SetUInt64(&message, field, 1);
            break;
        case cpp::CPPTYPE_DOUBLE:
            reflection->SetDouble(&message, field, 1.0);
            break;
        case cpp::CPPTYPE_FLOAT:
            reflection->SetFloat(&message, field, 1.0f);
            break;
        case cpp::CPPTYPE_BOOL:
            reflection->SetBool(&message, field, true);
            break;
        case cpp::CPPTYPE_ENUM:
            reflection->SetEnumValue(&message, field, 1);
            break;
        case cpp::CPPTYPE_STRING:
            reflection->SetString(&message, field, "a");
            break;
        case cpp::CPPTYPE_MESSAGE:
            // Asking for the mutable sub-message makes it present, so it is written even with no
            // fields set; for a oneof member, any setter here also makes it the set member.
            reflection->MutableMessage(&message, field);
            break;
    }
}
