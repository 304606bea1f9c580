// Splitting separated texts and converting their items.

#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/Exceptions.h"
#include "plugin/legacy/StringUtils.h"
#include "tests/support/Locale.h"
#include "tests/support/Throws.h"

namespace {

using plugin::legacy::TStringList;
using plugin::legacy::TStringUtils;

constexpr const char* NotEnoughItems = "[ERROR] TStringUtils.GetSplitItem: 没有足够的项数";

TEST(StringUtils, SplitTextAndGetSplitItem) {
  struct TCase {
    std::string Text;
    std::string Separator;
    TStringList Items;
    const char* Item1;  // nullptr: GetSplitItem raises
  };
  for (const TCase& c : std::vector<TCase>{{"a;b;c", ";", {"a", "b", "c"}, "b"},
                                           {"a;;b", ";", {"a", "b"}, "b"},
                                           {";a;", ";", {"a"}, nullptr},
                                           {"", ";", {}, nullptr},
                                           {"abc", "", {"abc"}, nullptr},
                                           {"1ab2ab", "ab", {"1", "2"}, "2"},
                                           {";;2", ";", {"2"}, nullptr},
                                           {"A;a", "a", {"A;"}, nullptr}}) {
    EXPECT_EQ(TStringUtils::SplitText(c.Text, c.Separator), c.Items) << c.Text;
    if (c.Item1) {
      EXPECT_EQ(TStringUtils::GetSplitItem(c.Text, c.Separator, 1), c.Item1) << c.Text;
    } else {
      EXPECT_THROW_MSG(TStringUtils::GetSplitItem(c.Text, c.Separator, 1), host::EParamError, NotEnoughItems) << c.Text;
    }
  }
  EXPECT_THROW(TStringUtils::GetSplitItem("a;b", ";", -1), host::EParamError);
}

TEST(StringUtils, ToIntDefTakesOnlyWholeIntegers) {
  struct TCase {
    const char* Text;
    int Expected;
  };
  for (const TCase& c : std::vector<TCase>{{"12", 12},
                                           {"-7", -7},
                                           {"+7", 7},
                                           {"2147483647", 2147483647},
                                           {"-2147483648", -2147483647 - 1},
                                           {"2147483648", -1},
                                           {"1.5", -1},
                                           {"abc", -1},
                                           {"", -1},
                                           {"12a", -1},
                                           {"+-1", -1},
                                           {"-", -1}}) {
    EXPECT_EQ(TStringUtils::ToIntDef(c.Text, -1), c.Expected) << c.Text;
  }
}

TEST(StringUtils, ToFloatDefUsesTheGivenDecimalSeparator) {
  EXPECT_DOUBLE_EQ(TStringUtils::ToFloatDef("2.5", -1, '.'), 2.5);
  EXPECT_DOUBLE_EQ(TStringUtils::ToFloatDef("-1e3", -1, '.'), -1000);
  EXPECT_DOUBLE_EQ(TStringUtils::ToFloatDef("10", -1, '.'), 10);
  EXPECT_DOUBLE_EQ(TStringUtils::ToFloatDef("2,5", -1, '.'), -1);
  EXPECT_DOUBLE_EQ(TStringUtils::ToFloatDef("2,5", -1, ','), 2.5);
  EXPECT_DOUBLE_EQ(TStringUtils::ToFloatDef("2.5", -1, ','), -1);
  for (const char* bad : {"", "abc", "2.5mm", "nan", "inf", "1e999"})
    EXPECT_DOUBLE_EQ(TStringUtils::ToFloatDef(bad, -1, '.'), -1) << bad;
}

// Both decimal separators read, and neither depends on the process locale:
// under a decimal-comma locale "100.5" must not become the default.
TEST(StringUtils, ToFloatDefReadsPointAndCommaInEveryLocale) {
  struct Case {
    const char* Text;
    double Expected;
  };
  const std::initializer_list<Case> cases = {{"2.5", 2.5},   {"2,5", 2.5},    {"-100,5", -100.5}, {"+1,5e1", 15},
                                             {"10", 10},     {"1.5,2", -1},   {"1,5,2", -1},      {"2,5mm", -1},
                                             {",", -1},      {"", -1}};
  const auto check = [&](const char* ALocale) {
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(TStringUtils::ToFloatDef(c.Text, -1), c.Expected) << c.Text << " in " << ALocale;
  };
  check("C");
  if (!tests::UseCommaLocale(NESTIO_TEST_BINARY_DIR)) GTEST_SKIP() << "no locale with a decimal comma can be had here";
  check("a decimal-comma locale");
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
