/*
 * Pins down two forms of the edge-hit message: the indented text that
 * vesk::util::protobuf::to_string gives, checked byte for byte against literal texts, and the
 * protobuf wire bytes, checked as hex. full_hit builds a hit from a hit_values row with all of its
 * sub-messages present, and edge_hit_text turns it into the text form used by most checks. The
 * last test shows that invalid UTF-8 in the keyboard id is written with a logged report but
 * refused on parse.
 */
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include <vesk/protocol/strell.pb.h>
#include <vesk/util/protobuf_utils.h>

#include "protobuf_log_capture.h"
#include "wire_helpers.h"

namespace {

namespace vs = vesk::protocol::strell;

// Plain inputs for full_hit; table rows fill it by position, so the member order here is the order
// of every brace list below.
struct hit_values {
    vs::EdgeHit::Edge::Type type;
    std::int32_t edge_position;
    std::int32_t min;
    std::int32_t max;
    std::int32_t monitor_x;
    std::int32_t monitor_y;
    std::uint32_t width;
    std::uint32_t height;
    std::int32_t x;
    std::int32_t y;
    bool ctrl;
};

// An edge hit with all five sub-messages set, as the edge-hit path builds it.
vs::EdgeHit full_hit(const hit_values& v) {
    vs::EdgeHit hit;
    // Each mutable call creates its sub-message, so even an all-zero row writes and prints edge,
    // range, monitor, point and position.
    auto* edge = hit.mutable_edge();
    edge->set_type(v.type);
    edge->set_position(v.edge_position);
    edge->mutable_range()->set_min(v.min);
    edge->mutable_range()->set_max(v.max);
    edge->mutable_monitor()->mutable_point()->set_x(v.monitor_x);
    edge->mutable_monitor()->mutable_point()->set_y(v.monitor_y);
    edge->mutable_monitor()->set_width(v.width);
    edge->mutable_monitor()->set_height(v.height);
    hit.mutable_position()->set_x(v.x);
    hit.mutable_position()->set_y(v.y);
    hit.set_is_ctrl_key_down(v.ctrl);
    return hit;
}

std::string edge_hit_text(const vs::EdgeHit& hit) {
    // With true, true the text is indented one space per level, ends in a newline and lists fields
    // at their default values, as k_defaults_text shows; the compact false, false form below
    // leaves defaults out.
    return vesk::util::protobuf::to_string(hit, true, true);
}

// A hit on the right edge of a 1920 by 1080 monitor at the origin: the edge sits at x 1919, spans
// rows 0 to 1079 and is hit halfway down at y 540.
const hit_values k_example = {
    vs::EdgeHit::Edge::RIGHT, 1919, 0, 1079, 0, 0, 1920, 1080, 1919, 540, false};

// Field names appear in their camelCase JSON form and the edge type by its enum name.
const char* const k_example_text = R"({
 "edge": {
  "type": "RIGHT",
  "position": 1919,
  "range": {
   "min": 0,
   "max": 1079
  },
  "monitor": {
   "point": {
    "x": 0,
    "y": 0
   },
   "width": 1920,
   "height": 1080
  }
 },
 "position": {
  "x": 1919,
  "y": 540
 },
 "isCtrlKeyDown": false
}
)";

const char* const k_defaults_text = R"({
 "edge": {
  "type": "LEFT",
  "position": 0,
  "range": {
   "min": 0,
   "max": 0
  },
  "monitor": {
   "point": {
    "x": 0,
    "y": 0
   },
   "width": 0,
   "height": 0
  }
 },
 "position": {
  "x": 0,
  "y": 0
 },
 "isCtrlKeyDown": false
}
)";

// The extremes of each field type: the int32 minimum and the uint32 maximum both print as bare
// numbers.
const char* const k_widest_text = R"({
 "edge": {
  "type": "BOTTOM",
  "position": -2147483648,
  "range": {
   "min": -2147483648,
   "max": -2147483648
  },
  "monitor": {
   "point": {
    "x": -2147483648,
    "y": -2147483648
   },
   "width": 4294967295,
   "height": 4294967295
  }
 },
 "position": {
  "x": -2147483648,
  "y": -2147483648
 },
 "isCtrlKeyDown": false
}
)";

TEST(StrellWire, EdgeHitTexts_AreByteForByteTheSuiteForm) {
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::uint32_t>::max();
    const struct {
        const char* name;
        hit_values values;
        const char* text;
        // The expected length is checked on its own, so a whitespace difference that is hard to
        // see in a text diff still fails with plain numbers.
        std::size_t size;
    } table[] = {
        {"example", k_example, k_example_text, 269},
        {"defaults",
         {vs::EdgeHit::Edge::LEFT, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},
         k_defaults_text,
         251},
        {"widest",
         {vs::EdgeHit::Edge::BOTTOM, low, low, low, low, low, high, high, low, low, false},
         k_widest_text,
         341},
    };
    for (const auto& row : table) {
        const std::string text = edge_hit_text(full_hit(row.values));
        EXPECT_EQ(text, row.text) << row.name;
        EXPECT_EQ(text.size(), row.size) << row.name;
        // Lines must end in a bare newline and carry no trailing space.
        EXPECT_EQ(text.find('\r'), std::string::npos) << row.name;
        EXPECT_EQ(text.find(" \n"), std::string::npos) << row.name << ": trailing space";
    }
}

TEST(StrellWire, EdgeHitWireForms_AreTheGoldenBytes) {
    vs::EdgeHit negative;
    // A negative int32 is sign-extended to ten varint bytes, so this position sub-message is 11
    // bytes long, tag included.
    negative.mutable_position()->set_x(-1);
    vs::EdgeHit ctrl = full_hit(k_example);
    // The ctrl flag is written last, as 18 01, after the two sub-messages.
    ctrl.set_is_ctrl_key_down(true);
    const struct {
        const char* name;
        vs::EdgeHit hit;
        const char* expected;
    } table[] = {
        {"nothing set", vs::EdgeHit(), ""},
        {"all set at defaults",
         full_hit({vs::EdgeHit::Edge::LEFT, 0, 0, 0, 0, 0, 0, 0, 0, 0, false}),
         "0A 06 1A 00 22 02 0A 00 12 00"},
        {"example", full_hit(k_example),
         "0A 14 08 01 10 FF 0E 1A 03 10 B7 08 22 08 0A 00 10 80 0F 18 B8 08 12 06 08 FF 0E 10 9C "
         "04"},
        {"x -1", negative, "12 0B 08 FF FF FF FF FF FF FF FF FF 01"},
        {"ctrl down", ctrl,
         "0A 14 08 01 10 FF 0E 1A 03 10 B7 08 22 08 0A 00 10 80 0F 18 B8 08 12 06 08 FF 0E 10 9C "
         "04 "
         "18 01"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(wire_hex(row.hit), row.expected) << row.name;
    }
    // 30 bytes: the edge sub-message is a 2-byte header plus 20 bytes (0A 14), and the position is
    // a 2-byte header plus 6 (12 06).
    EXPECT_EQ(full_hit(k_example).ByteSizeLong(), 30u);
}

TEST(StrellWire, EdgeHitWithoutSubMessages_PrintsOnlyTheBool) {
    // Unset sub-messages are left out even though default scalars are printed.
    EXPECT_EQ(edge_hit_text(vs::EdgeHit()), "{\n \"isCtrlKeyDown\": false\n}\n");
}

TEST(StrellWire, NegativeAndTrueValues_RenderAsJsonLiterals) {
    vs::EdgeHit hit;
    hit.mutable_position()->set_x(-1);
    hit.set_is_ctrl_key_down(true);
    // Setting x creates position, so its y prints as 0.
    EXPECT_EQ(edge_hit_text(hit),
              "{\n \"position\": {\n  \"x\": -1,\n  \"y\": 0\n },\n \"isCtrlKeyDown\": true\n}\n");
}

TEST(StrellWire, UndeclaredEdgeType_RendersAsANumber) {
    vs::EdgeHit hit;
    // 7 is no declared type; the open enum keeps it, and the text prints the number instead of a
    // name.
    hit.mutable_edge()->set_type(static_cast<vs::EdgeHit::Edge::Type>(7));
    // With false, false the text is one line and leaves out fields at their defaults, even
    // isCtrlKeyDown.
    EXPECT_EQ(vesk::util::protobuf::to_string(hit, false, false), R"({"edge":{"type":7}})");
}

TEST(StrellWire, KeyboardIdWithInvalidUtf8_RefusedOnParseButWritten) {
    vs::Config config;
    // The raw byte is written and logged; parsing the same bytes fails and logs the field name.
    config.set_keyboard_id("\xFF");
    protobuf_log_capture write_log;
    const std::string bytes = config.SerializeAsString();
    EXPECT_EQ(to_hex(bytes), "3A 01 FF");
    EXPECT_TRUE(write_log.mentions("vesk.protocol.strell.Config.keyboard_id"));

    protobuf_log_capture parse_log;
    vs::Config parsed;
    EXPECT_FALSE(parsed.ParseFromString(bytes));
    EXPECT_TRUE(parse_log.mentions("vesk.protocol.strell.Config.keyboard_id"));
}

}  // namespace
