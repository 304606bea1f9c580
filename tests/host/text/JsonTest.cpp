// JSON values: members in the order of the text, conversions that never
// throw, shared lifetime, and the parser on a public JSON test suite.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "host/text/Json.h"
#include "tests/support/JsonSuiteFiles.h"

namespace host {
namespace {

TEST(JsonTest, ConversionsNeverThrow) {
  struct Case {
    const char* Value;
    int Integer;
    double Double;
    std::string String;
  };
  const int maxInt = std::numeric_limits<int>::max(), minInt = std::numeric_limits<int>::min();
  const Case cases[] = {
      {"42", 42, 42, "42"},
      {"-7", -7, -7, "-7"},
      {"2.9", 2, 2.9, "2.9"},       // a fraction read as an integer truncates
      {"-2.9", -2, -2.9, "-2.9"},   // towards zero
      {"1e3", 1000, 1000, "1000.0"},
      {"\"12\"", 12, 12, "12"},     // a number given as a string converts
      {"\" 3.5 \"", 3, 3.5, " 3.5 "},
      {"\"12abc\"", 0, 0, "12abc"},
      {"\"0x10\"", 0, 0, "0x10"},
      {"\"inf\"", 0, 0, "inf"},
      {"\"\"", 0, 0, ""},
      {"true", 0, 0, ""},
      {"null", 0, 0, ""},
      {"[1]", 0, 0, ""},
      {"{\"a\": 1}", 0, 0, ""},
      {"1e300", maxInt, 1e300, "1e+300"},  // saturates
      {"-5000000000", minInt, -5e9, "-5000000000"},
      {"18446744073709551615", maxInt, 18446744073709551615.0, "18446744073709551615"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    const ISuperObjectPtr v = Json(c.Value);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->AsInteger(), c.Integer);
    EXPECT_DOUBLE_EQ(v->AsDouble(), c.Double);
    EXPECT_EQ(v->AsString(), c.String);
  }
}

TEST(JsonTest, MembersByNameAndInTextOrder) {
  const ISuperObjectPtr root = Json(R"({"z": 1, "a": {"n": "x"}, "m": [1, 2], "a2": null, "z": 3})");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->IsObject());
  std::vector<std::string> names;
  root->ForEachMember([&](const std::string& AName, const ISuperObjectPtr& AValue) {
    names.push_back(AName);
    EXPECT_NE(AValue, nullptr);
  });
  EXPECT_EQ(names, (std::vector<std::string>{"z", "a", "m", "a2"}));
  EXPECT_EQ(root->I("z"), 3);  // a repeated name: the last value counts
  EXPECT_EQ(root->O("a")->S("n"), "x");
  EXPECT_EQ(root->O("missing"), nullptr);
  EXPECT_EQ(root->I("missing"), 0);
  EXPECT_EQ(root->S("missing"), "");
  EXPECT_EQ(root->O("a2"), nullptr);  // null reads as a missing member
  EXPECT_EQ(root->I("a2"), 0);
  EXPECT_EQ(root->O("m")->DataType(), TSuperType::stArray);
  EXPECT_EQ(root->O("m")->Count(), 2u);
  EXPECT_EQ(root->O("m")->O("0"), nullptr);  // members only of objects
  EXPECT_EQ(root->Count(), 4u);
  EXPECT_EQ(root->AsJson(), R"({"z":3,"a":{"n":"x"},"m":[1,2],"a2":null})");
}

// Objects large enough to be looked up through an index answer as small ones
// do: file order, and a repeated name keeps its first place with its last
// value, also when the values it replaces are objects themselves.
TEST(JsonTest, LargeObjectsKeepOrderAndTheLastValueAtTheFirstPlace) {
  std::string text = "{";
  for (int i = 0; i < 1000; ++i) text += "\"m" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  text += R"("m7": {"inner": {"x": 1}}, "m3": 30, "m7": [7], "m999": {"again": 1}, "last": {"n": 2}})";
  const ISuperObjectPtr root = Json(text);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Count(), 1001u);
  EXPECT_EQ(root->I("m0"), 0);
  EXPECT_EQ(root->I("m3"), 30);
  EXPECT_EQ(root->O("m7")->DataType(), TSuperType::stArray);
  EXPECT_EQ(root->O("m999")->I("again"), 1);
  EXPECT_EQ(root->O("last")->I("n"), 2);
  EXPECT_EQ(root->O("m1000"), nullptr);
  std::vector<std::string> names;
  root->ForEachMember([&](const std::string& AName, const ISuperObjectPtr&) { names.push_back(AName); });
  ASSERT_EQ(names.size(), 1001u);
  EXPECT_EQ(names[3], "m3");
  EXPECT_EQ(names[7], "m7");
  EXPECT_EQ(names[999], "m999");
  EXPECT_EQ(names[1000], "last");
  const std::string json = root->AsJson();
  EXPECT_NE(json.find(R"("m6":6,"m7":[7],"m8":8)"), std::string::npos);
  EXPECT_NE(json.find(R"("m999":{"again":1},"last":{"n":2}})"), std::string::npos);
}

TEST(JsonTest, AValueKeepsItsTreeAlive) {
  ISuperObjectPtr inner;
  {
    const ISuperObjectPtr root = Json(R"({"UserData": {"Order": "4711", "Lines": [1, 2]}})");
    inner = root->O("UserData");
  }
  EXPECT_EQ(inner->S("Order"), "4711");
  EXPECT_EQ(inner->AsJson(), R"({"Order":"4711","Lines":[1,2]})");
}

TEST(JsonTest, TextsThatAreNotOneValueGiveNothing) {
  for (const char* text : {"", " ", "{", "{} {}", "{\"a\":1,}", "[1,]", "nul", "{'a': 1}", "\"\xFF\""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Json(text), nullptr);
  }
  EXPECT_EQ(Json(std::string_view("{}\0x", 4)), nullptr);  // a NUL ends nothing
  EXPECT_NE(Json(" \n{}\t"), nullptr);
}

// An escaped lone surrogate reads as U+FFFD (an escape of the same length,
// so offsets are kept); pairs, escaped backslashes and other escapes stay.
TEST(JsonTest, LoneSurrogatesReadAsReplacementCharacters) {
  struct Case {
    const char* Text;
    const char* Expected;
  };
  for (const Case& c : std::initializer_list<Case>{{R"("\ud800")", "\xEF\xBF\xBD"},
                                                   {R"("\uDC00x")", "\xEF\xBF\xBDx"},
                                                   {R"("\ud800\ud800")", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                                                   {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
                                                   {R"("\\ud800")", "\\ud800"},
                                                   {R"("\\\ud800")", "\\\xEF\xBF\xBD"},
                                                   {R"("\n\ud800\u00e9")", "\n\xEF\xBF\xBD\xC3\xA9"},
                                                   {R"("\ud800\u0041")", "\xEF\xBF\xBD" "A"}}) {
    SCOPED_TRACE(c.Text);
    const ISuperObjectPtr value = Json(c.Text);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->AsString(), c.Expected);
  }
  EXPECT_EQ(Json(R"("\ud800)"), nullptr);  // still not a string
  EXPECT_EQ(Json("1e400"), nullptr);       // beyond a double: no value
}

TEST(JsonTest, NestingIsLimited) {
  const auto nested = [](int ADepth) { return std::string(static_cast<std::size_t>(ADepth), '[') +
                                              std::string(static_cast<std::size_t>(ADepth), ']'); };
  EXPECT_NE(Json(nested(MaxJsonDepth)), nullptr);
  EXPECT_EQ(Json(nested(MaxJsonDepth + 1)), nullptr);
  EXPECT_EQ(Json(nested(1000000)), nullptr);
  EXPECT_EQ(Json(std::string(1000000, '[')), nullptr);
}

// "y_" files must parse, "n_" files must not, "i_" files may do either; none
// may crash or hang.
TEST(JsonTest, PublicParsingSuite) {
  const auto files = tests::JsonSuiteFiles();
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const ISuperObjectPtr value = Json(bytes);
    if (name[0] == 'y') {
      EXPECT_NE(value, nullptr);
    } else if (name[0] == 'n') {
      EXPECT_EQ(value, nullptr);
    }
    if (value) {
      EXPECT_FALSE(value->AsJson().empty());
    }
  }
  EXPECT_GT(files.size(), 300u);
}

}  // namespace
}  // namespace host
