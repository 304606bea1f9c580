#include <gtest/gtest.h>

#include "host/core/Guid.h"

namespace {

TEST(Guid, ParsesOnlyTheBracedFormAndRoundTrips) {
  const auto g = host::TGUID::Parse("{310cc14b-D4E4-4F0C-9340-2199EDE9736C}");
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->ToString(), "{310CC14B-D4E4-4F0C-9340-2199EDE9736C}");
  EXPECT_EQ(*g, host::TGUID::FromLiteral("{310CC14B-D4E4-4F0C-9340-2199EDE9736C}"));
  EXPECT_TRUE(host::TGUID::Parse("{00000000-0000-0000-0000-000000000000}")->IsZero());

  for (const char* bad : {"", "310CC14B-D4E4-4F0C-9340-2199EDE9736C", "{310CC14B-D4E4-4F0C-9340-2199EDE9736}",
                          "{310CC14B-D4E4-4F0C-9340-2199EDE9736CC}", "{310CC14B+D4E4-4F0C-9340-2199EDE9736C}",
                          "{310CC14B-D4E4-4F0C-9340-2199EDE9736G}", "(310CC14B-D4E4-4F0C-9340-2199EDE9736C)"})
    EXPECT_FALSE(host::TGUID::Parse(bad).has_value()) << bad;
}

TEST(Guid, NewGuidsDiffer) {
  const auto a = host::TGUID::New(), b = host::TGUID::New();
  EXPECT_NE(a, b);
  EXPECT_FALSE(a.IsZero());
}

}  // namespace
