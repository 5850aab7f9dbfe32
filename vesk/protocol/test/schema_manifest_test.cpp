/*
 * Rebuilds a text manifest of every schema file from its compiled descriptors and compares it with
 * the golden k_schema_manifest line by line and in order. describe_file walks a file's messages
 * and enums, recursing through describe_message and describe_enum, and emits one line per file,
 * message, field, enum and enum value. Each field line also carries the tag bytes the runtime
 * actually writes, which written_tag finds by serializing a message. Two more tests pin that the
 * schemas declare no options, services, extensions or reserved ranges, and that each listed file
 * holds a fixed number of messages and enums.
 */
#include <cstdint>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include "schema_manifest.h"
#include "wire_helpers.h"

namespace {

namespace pb = google::protobuf;

// Joins name(item(i)) for i from 0 up to count with commas and no spaces, so two nested types A
// and B give "A,B". A count of zero gives an empty string, so a message with no nested types
// prints "nested=" with nothing after it.
template <typename Items, typename Name>
std::string comma_list(int count, Items item, Name name) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i != 0) {
            out += ',';
        }
        out += name(item(i));
    }
    return out;
}

// Messages and enums appear by full name with a kind prefix, so pointing a field at a same-named
// type in another package changes the line. Scalars use protobuf's lowercase type name, such as
// "string".
std::string type_of(const pb::FieldDescriptor* field) {
    if (field->message_type() != nullptr) {
        return "message:" + field->message_type()->full_name();
    }
    if (field->enum_type() != nullptr) {
        return "enum:" + field->enum_type()->full_name();
    }
    return field->type_name();
}

// The tag as the runtime writes it: the field given a value, serialised, and
// read back as a bare field set (a map entry always writes its key as well).
std::string written_tag(const pb::Descriptor* type, const pb::FieldDescriptor* field) {
    // The field needs a value the serializer actually emits; if set_written_value leaves it at
    // something that is not written, the field is absent from the parsed set and the result is
    // "not written".
    auto message = new_message(type);
    set_written_value(*message, field);
    pb::UnknownFieldSet wire;
    if (!wire.ParseFromString(message->SerializeAsString())) {
        return "unparsable";
    }
    // Only the first occurrence of the field number counts, so a repeated field that writes
    // several entries still yields a single tag.
    for (int i = 0; i < wire.field_count(); ++i) {
        const auto& written = wire.field(i);
        if (written.number() != field->number()) {
            continue;
        }
        // Maps the field set's own kinds back to wire-format numbers 0, 1, 2, 3 and 5, so that the
        // tag can be rebuilt as number << 3 | wire type.
        int wire_type = 0;
        switch (written.type()) {
            case pb::UnknownField::TYPE_VARINT:
                wire_type = 0;
                break;
            case pb::UnknownField::TYPE_FIXED64:
                wire_type = 1;
                break;
            case pb::UnknownField::TYPE_LENGTH_DELIMITED:
                wire_type = 2;
                break;
            case pb::UnknownField::TYPE_GROUP:
                wire_type = 3;
                break;
            case pb::UnknownField::TYPE_FIXED32:
                wire_type = 5;
                break;
        }
        // For field 1000 written as a varint the tag is 8000, and the loop emits "c03e": low seven
        // bits first, with the continuation bit set on every byte but the last. Field 1 as a
        // varint gives the single byte "08".
        std::uint64_t tag = static_cast<std::uint64_t>(field->number()) << 3 | wire_type;
        std::string out;
        // Two hex digits plus the terminating null.
        char buffer[3];
        do {
            const unsigned byte = (tag & 0x7F) | (tag > 0x7F ? 0x80 : 0);
            std::snprintf(buffer, sizeof buffer, "%02x", byte);
            out += buffer;
            tag >>= 7;
        } while (tag != 0);
        return out;
    }
    return "not written";
}

// Emits a header with the value count, then one line per value with its declaration index, name
// and number. Reordering, renaming or renumbering a value therefore changes the manifest.
void describe_enum(const pb::EnumDescriptor* type, std::vector<std::string>& out) {
    out.push_back("enum " + type->full_name() + " values=" + std::to_string(type->value_count()));
    for (int i = 0; i < type->value_count(); ++i) {
        const auto* value = type->value(i);
        out.push_back("value " + type->full_name() + " " + std::to_string(i) + " " + value->name() +
                      " " + std::to_string(value->number()));
    }
}

// Emits the message header, then one line per field in declaration order, then recurses into
// nested messages and after them nested enums. The golden manifest must follow this depth-first
// order because the test ends with an exact vector comparison.
void describe_message(const pb::Descriptor* type, std::vector<std::string>& out) {
    out.push_back("message " + type->full_name() + " nested=" +
                  comma_list(
                      type->nested_type_count(), [&](int i) { return type->nested_type(i); },
                      [](const pb::Descriptor* d) { return d->name(); }) +
                  " enums=" +
                  comma_list(
                      type->enum_type_count(), [&](int i) { return type->enum_type(i); },
                      [](const pb::EnumDescriptor* d) { return d->name(); }) +
                  // Every oneof, synthetic ones too: a stray proto3 `optional` shows.
                  " oneofs=" +
                  comma_list(
                      type->oneof_decl_count(), [&](int i) { return type->oneof_decl(i); },
                      [](const pb::OneofDescriptor* d) { return d->name(); }) +
                  " map_entry=" + (type->options().map_entry() ? "1" : "0"));
    for (int i = 0; i < type->field_count(); ++i) {
        const auto* field = type->field(i);
        // is_map is tested first because a map field also reports itself as repeated.
        const char* label = field->is_map()        ? "map"
                            : field->is_repeated() ? "repeated"
                                                   : "singular";
        const auto* oneof = field->containing_oneof();
        // Each field line holds the owner, the field's index, its number, name, type and label,
        // its oneof name or "-", its packed flag, and the tag it writes.
        out.push_back("field " + type->full_name() + " " + std::to_string(i) + " " +
                      std::to_string(field->number()) + " " + field->name() + " " + type_of(field) +
                      " " + label + " " + (oneof ? oneof->name() : "-") + " " +
                      (field->is_packed() ? "1" : "0") + " " + written_tag(type, field));
    }
    for (int i = 0; i < type->nested_type_count(); ++i) {
        describe_message(type->nested_type(i), out);
    }
    for (int i = 0; i < type->enum_type_count(); ++i) {
        describe_enum(type->enum_type(i), out);
    }
}

// Starts with a line for the file's syntax, package, imports and top-level names, then describes
// the top-level messages and after them the top-level enums.
std::vector<std::string> describe_file(const pb::FileDescriptor* file) {
    std::vector<std::string> out;
    out.push_back("file " + file->name() +
                  " syntax=" + pb::FileDescriptor::SyntaxName(file->syntax()) +
                  " package=" + file->package() + " imports=" +
                  comma_list(
                      file->dependency_count(), [&](int i) { return file->dependency(i); },
                      [](const pb::FileDescriptor* d) { return d->name(); }) +
                  " messages=" +
                  comma_list(
                      file->message_type_count(), [&](int i) { return file->message_type(i); },
                      [](const pb::Descriptor* d) { return d->name(); }) +
                  " enums=" +
                  comma_list(
                      file->enum_type_count(), [&](int i) { return file->enum_type(i); },
                      [](const pb::EnumDescriptor* d) { return d->name(); }));
    for (int i = 0; i < file->message_type_count(); ++i) {
        describe_message(file->message_type(i), out);
    }
    for (int i = 0; i < file->enum_type_count(); ++i) {
        describe_enum(file->enum_type(i), out);
    }
    return out;
}

// Splits the golden text on newlines and drops empty lines, so blank lines in the manifest are
// ignored. Every other line must match exactly, spaces included.
std::vector<std::string> manifest_lines() {
    std::vector<std::string> lines;
    std::istringstream in(k_schema_manifest);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(SchemaManifest, GeneratedDescriptors_MatchTheGoldenManifest) {
    std::vector<std::string> generated;
    // Files are concatenated in the order schema_file_names yields them, so the manifest has to
    // list them in that order.
    for (const auto& name : schema_file_names()) {
        const auto* file = schema_file(name);
        ASSERT_NE(file, nullptr) << name;
        const auto lines = describe_file(file);
        generated.insert(generated.end(), lines.begin(), lines.end());
    }
    const auto expected = manifest_lines();
    // The two set lookups report each missing or extra line separately. They cannot see order or
    // duplicates; the final vector comparison catches those.
    const std::set<std::string> generated_set(generated.begin(), generated.end());
    const std::set<std::string> expected_set(expected.begin(), expected.end());
    for (const auto& line : expected) {
        EXPECT_EQ(generated_set.count(line), 1u) << "not in the schemas: " << line;
    }
    for (const auto& line : generated) {
        EXPECT_EQ(expected_set.count(line), 1u) << "not in the manifest: " << line;
    }
    // Same lines in the same order: declaration order of messages and enums.
    EXPECT_EQ(generated, expected);
}

// A serialized options message of zero bytes means no option of any kind is set on the file, the
// message or the field.
TEST(SchemaManifest, Schemas_CarryNoOptionsServicesOrExtensions) {
    for (const auto& name : schema_file_names()) {
        const auto* file = schema_file(name);
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(file->options().ByteSizeLong(), 0u) << name;
        EXPECT_EQ(file->service_count(), 0) << name;
        EXPECT_EQ(file->extension_count(), 0) << name;
        for (const auto* type : all_messages(file)) {
            EXPECT_EQ(type->extension_count(), 0) << type->full_name();
            EXPECT_EQ(type->extension_range_count(), 0) << type->full_name();
            EXPECT_EQ(type->reserved_range_count(), 0) << type->full_name();
            EXPECT_EQ(type->reserved_name_count(), 0) << type->full_name();
            // Map entry types are exempt, because the map_entry option is always set on them.
            if (!type->options().map_entry()) {
                EXPECT_EQ(type->options().ByteSizeLong(), 0u) << type->full_name();
            }
            for (int i = 0; i < type->field_count(); ++i) {
                EXPECT_EQ(type->field(i)->options().ByteSizeLong(), 0u)
                    << type->field(i)->full_name();
            }
        }
    }
}

// Expected totals for one schema file: messages counted over all_messages, and enums over the file
// plus each of those messages.
struct file_counts {
    const char* name;
    int messages;
    int enums;
};

// Adds the file's top-level enums to the enums declared inside each message that all_messages
// returns.
int count_enums(const pb::FileDescriptor* file) {
    int count = file->enum_type_count();
    for (const auto* type : all_messages(file)) {
        count += type->enum_type_count();
    }
    return count;
}

// These counts are pinned, so adding or removing a message or enum in a listed file means updating
// this table as well as the manifest.
TEST(SchemaManifest, Files_HaveTheirMessageAndEnumCounts) {
    const file_counts table[] = {
        {"vesk/protocol/strell.proto", 13, 3},
        {"vesk/protocol/util.proto", 25, 1},
        {"vesk/protocol/application.proto", 2, 0},
        {"vesk/common_protocol/crash_reporting.proto", 3, 1},
        {"vesk/common_protocol/settings.proto", 3, 2},
        {"vesk/common_protocol/updates.proto", 40, 14},
        {"vesk/common_protocol/message.proto", 5, 2},
    };
    for (const auto& row : table) {
        const auto* file = schema_file(row.name);
        ASSERT_NE(file, nullptr) << row.name;
        EXPECT_EQ(static_cast<int>(all_messages(file).size()), row.messages) << row.name;
        EXPECT_EQ(count_enums(file), row.enums) << row.name;
    }
}

}  // namespace
