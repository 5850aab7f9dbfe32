/*
 * Tests protobuf to_string, which renders a message as JSON text. The default logger is swapped
 * for a recording sink, so each logged line's level, text and source location can be checked. The
 * cases cover printing default fields or not, JSON and enum names, and optional whitespace. A
 * printer error must give empty text and one warning. Of exceptions thrown from reflection, std
 * exceptions give empty text with no log line, while others propagate.
 */
#include <vesk/util/protobuf_utils.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <google/protobuf/message.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <vesk/common_protocol/message.pb.h>
#include <vesk/common_protocol/settings.pb.h>

namespace {

using vesk::util::protobuf::to_string;

struct logged_line {
    spdlog::level::level_enum level;
    std::string text;
    std::string file;
    int line;
    std::string function;
};

class recording_sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<logged_line> lines;

protected:
    // The payload is copied into a std::string because it is only a view into the message. A
    // missing source file or function name becomes an empty string.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size()),
                         msg.source.filename ? msg.source.filename : "", msg.source.line,
                         msg.source.funcname ? msg.source.funcname : ""});
    }
    void flush_() override {}
};

// Routes the default logger into a recording sink for the test's duration.
class ProtobufToString : public testing::Test {
protected:
    void SetUp() override {
        // The previous default logger is kept so TearDown can restore it. Trace level lets every
        // message reach the sink unfiltered.
        previous_ = spdlog::default_logger();
        sink_ = std::make_shared<recording_sink>();
        auto logger = std::make_shared<spdlog::logger>("recording", sink_);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    void TearDown() override { spdlog::set_default_logger(previous_); }

    const std::vector<logged_line>& logged() const { return sink_->lines; }

private:
    std::shared_ptr<spdlog::logger> previous_;
    std::shared_ptr<recording_sink> sink_;
};

// A message whose reflection throws, to stand for a printer that fails by
// exception (an allocation failure, say).
template <typename Thrown>
class throwing_message : public google::protobuf::Message {
public:
    explicit throwing_message(Thrown thrown) : thrown_(thrown) {}
    google::protobuf::Message* New(google::protobuf::Arena*) const override { return nullptr; }
    // Throwing from GetMetadata makes any reflection on the message throw; the other overrides
    // return inert values.
    google::protobuf::Metadata GetMetadata() const override { throw thrown_; }
    int GetCachedSize() const override { return 0; }

private:
    Thrown thrown_;
};

TEST_F(ProtobufToString, DefaultMessage_PrintsDefaultsOnlyWhenAsked) {
    const vesk::protocol::Message message;
    // The second argument prints fields left at their defaults; the enum default comes out by
    // name.
    EXPECT_EQ(to_string(message, true, false),
              R"({"msgId":"","verb":"INVALID","path":"","origin":""})");
    EXPECT_EQ(to_string(message, false, false), "{}");
    // The third argument adds indentation and a trailing line feed, even to an empty object.
    EXPECT_EQ(to_string(message, false, true), "{}\n");
    EXPECT_TRUE(logged().empty());
}

TEST_F(ProtobufToString, Fields_UseJsonNamesAndEnumNames) {
    vesk::protocol::Routes routes;
    auto* route = routes.add_route();
    route->set_verb(vesk::protocol::Message::SUBSCRIBE);
    route->set_example_json("{}");
    EXPECT_EQ(to_string(routes, false, false),
              R"({"route":[{"verb":"SUBSCRIBE","exampleJson":"{}"}]})");
}

TEST_F(ProtobufToString, Whitespace_OnlyWhenAsked) {
    vesk::protocol::settings::KeyValue value;
    value.set_key("k");
    value.set_int_value(-2);
    EXPECT_EQ(to_string(value, false, false), R"({"key":"k","intValue":"-2"})");
    EXPECT_EQ(to_string(value, false, true), "{\n \"key\": \"k\",\n \"intValue\": \"-2\"\n}\n");
}

TEST_F(ProtobufToString, PrinterFailure_GivesEmptyTextAndOneWarning) {
    vesk::protocol::Message message;
    message.set_msg_id("m");
    // A payload type URL that names no known type makes the JSON printer fail with an error
    // status, not an exception.
    message.mutable_payload()->set_type_url("type.googleapis.com/no.such.Type");
    message.mutable_payload()->set_value("\x08\x01");

    EXPECT_EQ(to_string(message, true, true), "");

    ASSERT_EQ(logged().size(), 1u);
    const auto& line = logged()[0];
    EXPECT_EQ(line.level, spdlog::level::warn);
    EXPECT_EQ(line.text,
              "Couldn't parse proto to json string: Error code: 13 Error message: Invalid type "
              "URL, unknown type: no.such.Type\n");
    // The warning's source location is checked as well: file, line and function.
    EXPECT_EQ(line.file, "vesk/util/src/protobuf_utils");
    EXPECT_EQ(line.line, 42);
    EXPECT_EQ(line.function, "vesk::util::protobuf::to_string");
}

TEST_F(ProtobufToString, StandardException_GivesEmptyTextWithoutLogging) {
    const throwing_message<std::runtime_error> message(std::runtime_error("no metadata"));
    EXPECT_EQ(to_string(message, true, true), "");
    EXPECT_TRUE(logged().empty());
}

TEST_F(ProtobufToString, OtherException_IsNotCaught) {
    const throwing_message<int> message(7);
    // Only std::exception-derived errors are absorbed; an int propagates, and nothing is logged.
    EXPECT_THROW(to_string(message, true, true), int);
    EXPECT_TRUE(logged().empty());
}

}  // namespace
