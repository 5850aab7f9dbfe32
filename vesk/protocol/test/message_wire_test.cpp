/*
 * Pins the wire bytes of the common protocol messages (envelope, result, registration tokens and
 * routes). It also checks negative enum codes, packed and unpacked repeated fields, and the
 * rejection of invalid UTF-8 in a route path. The log capture lets a test see the error the
 * protobuf library reports while parsing.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <vesk/common_protocol/message.pb.h>

#include "protobuf_log_capture.h"
#include "wire_helpers.h"

namespace {

namespace vp = vesk::protocol;

TEST(MessageWire, Examples_SerialiseToTheirGoldenBytes) {
    const wire_case table[] = {
        {"empty envelope", [] { return wire_hex(vp::Message()); }, ""},
        {"envelope with GET",
         [] {
             vp::Message m;
             m.set_verb(vp::Message::GET);
             return wire_hex(m);
         },
         "10 01"},
        {"result ZOQ_ERROR",
         [] {
             vp::Result r;
             // A negative enum value is sign-extended to 64 bits, so its varint takes 10 bytes; F1
             // followed by the nine further bytes decodes to -15.
             r.set_code(vp::Result::ZOQ_ERROR);
             return wire_hex(r);
         },
         "08 F1 FF FF FF FF FF FF FF FF 01"},
        {"result SUCCESS",
         [] {
             vp::Result r;
             r.set_code(vp::Result::SUCCESS);
             return wire_hex(r);
         },
         "08 01"},
        {"tokens 1 2 3 packed",
         [] {
             // Repeated integers are written packed: field 1, length 3, then the three one-byte
             // values.
             vp::RegistrationTokens t;
             t.add_tokens(1);
             t.add_tokens(2);
             t.add_tokens(3);
             return wire_hex(t);
         },
         "0A 03 01 02 03"},
        {"route with verb and path",
         [] {
             vp::Routes routes;
             auto* route = routes.add_route();
             // The route's field 1 holds verb 5 and its field 2 the 2-byte path, 6 bytes in all
             // inside the outer field 1.
             route->set_verb(vp::Message::SUBSCRIBE);
             route->set_path("/a");
             return wire_hex(routes);
         },
         "0A 06 08 05 12 02 2F 61"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.wire(), row.expected) << row.name;
    }
}

TEST(MessageWire, NegativeResultCodes_TakeTenBytesAndReadBack) {
    for (int code = -15; code <= -1; ++code) {
        vp::Result r;
        r.set_code(static_cast<vp::Result::Code>(code));
        const std::string bytes = r.SerializeAsString();
        // Every code from -15 to -1 takes the 1-byte tag plus 10 bytes, and parsing brings the
        // same negative value back.
        EXPECT_EQ(bytes.size(), 11u) << code;
        vp::Result parsed;
        ASSERT_TRUE(parsed.ParseFromString(bytes));
        EXPECT_EQ(parsed.code(), code);
    }
}

TEST(MessageWire, TokensOneByOne_ParseLikeThePackedForm) {
    vp::RegistrationTokens parsed;
    // Three separate field-1 varints parse into the same list, which then serialises again in
    // packed form.
    ASSERT_TRUE(parsed.ParseFromString(from_hex("08 01 08 02 08 03")));
    ASSERT_EQ(parsed.tokens_size(), 3);
    EXPECT_EQ(parsed.tokens(0), 1u);
    EXPECT_EQ(parsed.tokens(1), 2u);
    EXPECT_EQ(parsed.tokens(2), 3u);
    EXPECT_EQ(wire_hex(parsed), "0A 03 01 02 03");
}

TEST(MessageWire, RoutePathWithInvalidUtf8_FailsTheWholeRoutes) {
    protobuf_log_capture log;
    vp::Routes parsed;
    // The route holds a path of the single byte FF, which is not valid UTF-8; the string check
    // fails the inner message and with it the whole parse, and the library logs the field's full
    // name.
    EXPECT_FALSE(parsed.ParseFromString(from_hex("0A 03 12 01 FF")));
    EXPECT_TRUE(log.mentions("vesk.protocol.Routes.Route.path"));
}

}  // namespace
