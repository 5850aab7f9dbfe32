#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <quennic/util/exception.h>

namespace quennic::testing {

// Success when action raises the kit exception with this code and message.
template <class Action>
::testing::AssertionResult RaisesKitError(Action&& action, std::int32_t code,
                                          const std::string& message) {
    try {
        std::forward<Action>(action)();
    } catch (const util::Exception& e) {
        if (e.GetErrorCode() == code && e.GetMessage() == message) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "raised code " << e.GetErrorCode() << " \"" << e.GetMessage()
               << "\", expected code " << code << " \"" << message << "\"";
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "raised another exception: " << e.what();
    }
    return ::testing::AssertionFailure() << "raised nothing";
}

// Success when action raises the kit's invalid-parameter error.
template <class Action>
::testing::AssertionResult RaisesInvalidParameter(Action&& action) {
    return RaisesKitError(std::forward<Action>(action), util::ErrorInvalidParameter,
                          util::Exception::SystemErrorMessage(util::ErrorInvalidParameter));
}

// Success when action raises a kit format error (code -1) with this message.
template <class Action>
::testing::AssertionResult RaisesFormatError(Action&& action, const std::string& message) {
    return RaisesKitError(std::forward<Action>(action), util::ErrorGeneric, message);
}

}  // namespace quennic::testing
