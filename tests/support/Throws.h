#pragma once
// Asserting what an exception says, not only that one was raised.
//
//   EXPECT_THROW_MSG(stream.Seek(-1, soBeginning), host::EFileError, "Seek before the start");
//   EXPECT_THROW_MSG(Load("x"), host::EZrApp, HasSubstr("cannot be read"));
//
// The statement must raise an exception of the given type (or a descendant)
// whose what() matches: a string means the whole text, a matcher
// (HasSubstr, StartsWith, AllOf...) whatever it says. A statement with a
// comma outside parentheses goes in parentheses or a lambda call.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#define EXPECT_THROW_MSG(statement, exception, message) \
  EXPECT_THAT([&] { statement; }, ::testing::ThrowsMessage<exception>(message))

#define ASSERT_THROW_MSG(statement, exception, message) \
  ASSERT_THAT([&] { statement; }, ::testing::ThrowsMessage<exception>(message))

namespace tests {

// The text of the AException that AAction raises, "" when it raises none;
// for tables of cases whose expected outcome is a message or nothing.
template <class AException, class AFunction>
std::string ThrownMessage(AFunction&& AAction) {
  try {
    AAction();
    return "";
  } catch (const AException& e) {
    return e.what();
  }
}

}  // namespace tests
