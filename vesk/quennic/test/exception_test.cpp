/*
 * Checks that kit exceptions carry their formatted message, error code and a traceback naming the
 * raising function. It also checks that system error codes render in hexadecimal and decimal with
 * the system's text, and that unknown codes get a generic text.
 */
#include <quennic/util/exception.h>

#include <string>

#include <gtest/gtest.h>

namespace {

using quennic::util::Exception;

TEST(Exception, ThrowException_FormatsMessageAndNamesTheRaisingFunction) {
    try {
        quennic::util::ThrowException(QUENNIC_HERE, -1, "Read (&value, %zu) != %zu", size_t{2},
                                      size_t{2});
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetErrorCode(), -1);
        EXPECT_STREQ(e.what(), "Read (&value, 2) != 2");
        // The raising function shows in the traceback as the test's body together with its source
        // file.
        EXPECT_NE(e.GetTraceback().find("TestBody (exception_test.cpp:"), std::string::npos)
            << e.GetTraceback();
        EXPECT_EQ(e.GetDescription(), "Read (&value, 2) != 2\nTraceback:\n" + e.GetTraceback());
        return;
    }
    FAIL() << "nothing raised";
}

TEST(Exception, SystemErrorMessage_CarriesCodeInHexAndDecimalWithTheSystemText) {
    EXPECT_EQ(Exception::SystemErrorMessage(87), "[0x57:87 - The parameter is incorrect.]");
    EXPECT_EQ(Exception::SystemErrorMessage(8),
              "[0x8:8 - Not enough memory resources are available to process this command.]");
    // A code with no system text still gets both numeric forms.
    EXPECT_EQ(Exception::SystemErrorMessage(12345), "[0x3039:12345 - Unknown error.]");
}

TEST(Exception, ThrowSystemError_UsesTheCodeAndItsText) {
    try {
        quennic::util::ThrowSystemError(QUENNIC_HERE, 87);
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetErrorCode(), 87);
        EXPECT_EQ(e.GetMessage(), "[0x57:87 - The parameter is incorrect.]");
        return;
    }
    FAIL() << "nothing raised";
}

}  // namespace
