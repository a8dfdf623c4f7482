#pragma once

// Included by tests that read the command line's texts in English, as plotwick-convert
// speaks them outside a Japanese locale: sets the language before the first test runs.

#include <gtest/gtest.h>

#include "platform/core/messages.h"

namespace plotwick::testsupport {

class EnglishMessages : public ::testing::Environment {
  public:
    void SetUp() override { messages::setLanguage(messages::Language::english); }
};

inline ::testing::Environment* const kEnglishMessages =
    ::testing::AddGlobalTestEnvironment(new EnglishMessages);

}  // namespace plotwick::testsupport
