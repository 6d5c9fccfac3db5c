/*
 * Checks that an InternalError's text starts with its fixed prefix.
 */
#include <gtest/gtest.h>

#include "ast/error.h"

TEST(Errors, InternalErrorsAreMarked) {
  EXPECT_STREQ(lumbra::InternalError("x").what(), "internal error: x");
}
