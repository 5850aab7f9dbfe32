/*
 * Sweeps every message of the schema files through reflection to check behavior they share.
 * Invalid UTF-8 in any string field must be written with a logged error and then refused on parse.
 * An enum number the enum does not declare must survive a parse and reserialize. An unknown field
 * read before the declared ones must be kept and written after them. every_string_field and
 * put_invalid_utf8 build the targets for the first check, string keys and values inside map
 * entries included. Each test also pins how many fields or types it visited, so a schema change
 * that alters those counts fails here.
 */
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include "protobuf_log_capture.h"
#include "wire_helpers.h"

namespace {

namespace pb = google::protobuf;

// A message type with its string field, reached from a top-level message:
// for a map, the field of the map entry.
struct string_field {
    const pb::Descriptor* owner;
    const pb::FieldDescriptor* field;        // in owner
    const pb::FieldDescriptor* entry_field;  // in the map entry, or null
    // The name the protobuf log is expected to mention: the entry field's full name for a map,
    // otherwise the field's own full name.
    std::string reported_name;
};

// Collects one target per string field of every message that is not a map entry, plus one per
// string key or value of each map field's entry type. A map with a string key and a string value
// therefore yields two targets.
std::vector<string_field> every_string_field() {
    std::vector<string_field> out;
    for (const auto& name : schema_file_names()) {
        for (const auto* type : all_messages(schema_file(name))) {
            if (type->options().map_entry()) {
                continue;  // reached through its map field
            }
            for (int i = 0; i < type->field_count(); ++i) {
                const auto* field = type->field(i);
                if (field->is_map()) {
                    const auto* entry = field->message_type();
                    for (int j = 0; j < entry->field_count(); ++j) {
                        if (entry->field(j)->type() == pb::FieldDescriptor::TYPE_STRING) {
                            out.push_back(
                                {type, field, entry->field(j), entry->field(j)->full_name()});
                        }
                    }
                } else if (field->type() == pb::FieldDescriptor::TYPE_STRING) {
                    out.push_back({type, field, nullptr, field->full_name()});
                }
            }
        }
    }
    return out;
}

// Because 0xFF never occurs in valid UTF-8, "a\xFF" is invalid for every field. For a map, the
// string goes into a newly added entry, and the entry's other field stays at its default.
void put_invalid_utf8(pb::Message& message, const string_field& target) {
    const std::string invalid = "a\xFF";
    const auto* reflection = message.GetReflection();
    if (target.entry_field != nullptr) {
        pb::Message* entry = reflection->AddMessage(&message, target.field);
        entry->GetReflection()->SetString(entry, target.entry_field, invalid);
    } else if (target.field->is_repeated()) {
        reflection->AddString(&message, target.field, invalid);
    } else {
        reflection->SetString(&message, target.field, invalid);
    }
}

// Each target gets a fresh message holding only the invalid string. Serializing must still write
// the byte and log the field name, and parsing those bytes must fail and log the name again.
TEST(SchemaReflection, InvalidUtf8InAnyStringField_WrittenWithErrorAndRefusedOnParse) {
    const auto fields = every_string_field();
    // Sanity: the sweep reaches the fields it must, map entries included.
    ASSERT_EQ(fields.size(), 115u);
    // Confirms that the map-value path of every_string_field was taken, not only plain fields or
    // map keys.
    bool saw_map_value = false;
    for (const auto& target : fields) {
        SCOPED_TRACE(target.reported_name);
        saw_map_value |=
            target.reported_name == "vesk.protocol.updates.Depot.Reinstall.CustomTagsEntry.value";
        auto message = new_message(target.owner);
        put_invalid_utf8(*message, target);

        // A separate capture for each step keeps the serializing and parsing log checks apart.
        protobuf_log_capture written_log;
        const std::string bytes = message->SerializeAsString();
        EXPECT_NE(bytes.find('\xFF'), std::string::npos) << "the bytes are written anyway";
        EXPECT_TRUE(written_log.mentions(target.reported_name));
        EXPECT_TRUE(written_log.mentions("serializing"));

        protobuf_log_capture parse_log;
        auto parsed = new_message(target.owner);
        EXPECT_FALSE(parsed->ParseFromString(bytes));
        EXPECT_TRUE(parse_log.mentions(target.reported_name));
        EXPECT_TRUE(parse_log.mentions("parsing"));
    }
    EXPECT_TRUE(saw_map_value);
}

// For each enum-typed field, sets 99, a number the enum must not declare. The parsed message must
// return that same number and reserialize to identical bytes.
TEST(SchemaReflection, UndeclaredEnumNumber_SurvivesARoundTrip) {
    int enum_fields = 0;
    for (const auto& name : schema_file_names()) {
        for (const auto* type : all_messages(schema_file(name))) {
            for (int i = 0; i < type->field_count(); ++i) {
                const auto* field = type->field(i);
                if (field->enum_type() == nullptr) {
                    continue;
                }
                SCOPED_TRACE(field->full_name());
                ++enum_fields;
                constexpr int undeclared = 99;
                // Stops the test if a schema ever declares 99, since the check would then prove
                // nothing.
                ASSERT_EQ(field->enum_type()->FindValueByNumber(undeclared), nullptr);
                auto message = new_message(type);
                const auto* reflection = message->GetReflection();
                if (field->is_repeated()) {
                    reflection->AddEnumValue(message.get(), field, undeclared);
                } else {
                    reflection->SetEnumValue(message.get(), field, undeclared);
                }
                const std::string bytes = message->SerializeAsString();
                auto parsed = new_message(type);
                ASSERT_TRUE(parsed->ParseFromString(bytes));
                const auto* parsed_reflection = parsed->GetReflection();
                EXPECT_EQ(field->is_repeated()
                              ? parsed_reflection->GetRepeatedEnumValue(*parsed, field, 0)
                              : parsed_reflection->GetEnumValue(*parsed, field),
                          undeclared);
                EXPECT_EQ(parsed->SerializeAsString(), bytes);
            }
        }
    }
    // Pinned count of enum-typed fields visited, repeated ones included.
    EXPECT_EQ(enum_fields, 26);
}

TEST(SchemaReflection, UnknownField_IsKeptAndWrittenAfterTheDeclaredOnes) {
    // Field 1000, varint 7: a number no schema of the suite declares.
    const std::string unknown = from_hex("C0 3E 07");
    // Every message type except map entries gets all its declared fields given values, then parses
    // the unknown field placed ahead of them.
    int types = 0;
    for (const auto& name : schema_file_names()) {
        for (const auto* type : all_messages(schema_file(name))) {
            if (type->options().map_entry()) {
                continue;
            }
            SCOPED_TRACE(type->full_name());
            ++types;
            auto message = new_message(type);
            for (int i = 0; i < type->field_count(); ++i) {
                // A field inside a oneof is set only when it is field 0, because setting a second
                // member of the same oneof clears the first. Every other field gets a value.
                if (type->field(i)->containing_oneof() == nullptr || i == 0) {
                    set_written_value(*message, type->field(i));
                }
            }
            const std::string declared = message->SerializeAsString();
            auto parsed = new_message(type);
            // Unknown field first on input, to show it moves behind the rest.
            ASSERT_TRUE(parsed->ParseFromString(unknown + declared));
            const auto& kept = parsed->GetReflection()->GetUnknownFields(*parsed);
            // Exactly one unknown field means every declared byte was recognised by the parser.
            ASSERT_EQ(kept.field_count(), 1);
            EXPECT_EQ(kept.field(0).number(), 1000);
            EXPECT_EQ(kept.field(0).varint(), 7u);
            // Comparing hex strings keeps a failure readable, and the order of the pieces shows
            // the unknown field written last.
            EXPECT_EQ(to_hex(parsed->SerializeAsString()), to_hex(declared + unknown));
        }
    }
    // Pinned count of non-map-entry message types visited.
    EXPECT_EQ(types, 90);
}

}  // namespace
