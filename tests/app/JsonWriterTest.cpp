// The streamed JSON writer gives the text nlohmann's dump(2) gives for the
// whole value, however the value is split into streamed pieces.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/views/JsonWriter.h"

namespace {

using TJson = nlohmann::ordered_json;

std::string Dumped(const TJson& AValue) {
  return AValue.dump(2, ' ', false, TJson::error_handler_t::replace);
}

// A scalar through the writer's own scalar calls, as the large lists write them.
void WriteScalar(app::TJsonWriter& AOut, const TJson& AValue) {
  switch (AValue.type()) {
    case TJson::value_t::null: AOut.Scalar(nullptr); break;
    case TJson::value_t::boolean: AOut.Scalar(AValue.get<bool>()); break;
    case TJson::value_t::number_integer: AOut.Scalar(AValue.get<std::int64_t>()); break;
    case TJson::value_t::number_unsigned: AOut.Scalar(AValue.get<std::uint64_t>()); break;
    case TJson::value_t::number_float: AOut.Scalar(AValue.get<double>()); break;
    case TJson::value_t::string: AOut.Scalar(AValue.get<std::string>()); break;
    default: AOut.Value(AValue);
  }
}

// Writes AValue with every object and array opened, named and closed through
// the writer, down to ADepth levels; below that, whole values (scalars through
// the scalar calls when AScalars).
void WriteSplit(app::TJsonWriter& AOut, const TJson& AValue, int ADepth, bool AScalars = false) {
  if (AScalars && !AValue.is_structured()) {
    WriteScalar(AOut, AValue);
    return;
  }
  if (ADepth == 0 || !AValue.is_structured()) {
    AOut.Value(AValue);
    return;
  }
  if (AValue.is_object()) {
    AOut.BeginObject();
    for (const auto& [name, member] : AValue.items()) {
      AOut.Key(name);
      WriteSplit(AOut, member, ADepth - 1, AScalars);
    }
  } else {
    AOut.BeginArray();
    for (const TJson& element : AValue) WriteSplit(AOut, element, ADepth - 1, AScalars);
  }
  AOut.End();
}

// Values that test the writer's forms: empty and nested containers, strings
// to escape and mend, numbers at the edges of their forms.
const std::vector<TJson>& Cases() {
  static const std::vector<TJson> cases = {
      TJson::object(),
      TJson::array(),
      TJson{{"empty object", TJson::object()}, {"empty array", TJson::array()}, {"null", nullptr}},
      TJson{{"schema", 1}, {"list", {1, 2.5, -0.0, 1e300, "x"}}, {"nested", {{"a", {{"b", {true, false}}}}}}},
      // line breaks, quotes and control characters inside strings and names
      TJson{{"multi\nline \"name\"", "a\nb\tc\x01"}, {"unicode", "\xc3\xa9\xe2\x82\xac"}},
      // invalid UTF-8 is replaced, in values and in names
      TJson{{"bad \xff name", "bad \xc3 value"}, {"list", {"\xfe", TJson::array({TJson::object()})}}},
      TJson::array({TJson::array({TJson::array({1})}), TJson{{"k", TJson::array()}}}),
      // numbers at the edges of their forms; what is not finite is null
      TJson{{"floats", {0.1, -1.5e-300, 1e-7, 123456789012345678.0, 3.0, -0.0, 2.5e15, 1e16}},
            {"not finite", {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}},
            {"integers", {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max(), 0}},
            {"strings", {"", "plain", "back\\slash", "/", "\x7f"}}},
  };
  return cases;
}

TEST(JsonWriter, StreamedPiecesGiveTheWholeValue_sDump) {
  for (const bool scalars : {false, true})
    for (const TJson& value : Cases())
      for (int depth = 0; depth <= 4; ++depth) {
        std::string text;
        {
          app::TJsonWriter out(text);
          WriteSplit(out, value, depth, scalars);
        }
        EXPECT_EQ(text, Dumped(value)) << "split to depth " << depth << (scalars ? ", scalars on their own" : "")
                                       << " of " << Dumped(value);
      }
}

// The container AValue into AOut, each of its elements or members written
// apart by a writer made at the depth where it is then placed.
void WritePlaced(app::TJsonWriter& AOut, const TJson& AValue) {
  AValue.is_object() ? AOut.BeginObject() : AOut.BeginArray();
  for (const auto& [name, member] : AValue.items()) {
    if (AValue.is_object()) AOut.Key(name);
    std::string apart;
    {
      app::TJsonWriter piece(apart, AOut.Depth());
      piece.Value(member);
    }
    AOut.Written(apart);
  }
  AOut.End();
}

// Elements and members written apart (on other threads, by `info --json`)
// and placed give the same text as written in place, at the top and deeper.
TEST(JsonWriter, ValuesWrittenApartAndPlacedGiveTheWholeValue_sDump) {
  for (const TJson& value : Cases()) {
    if (!value.is_structured()) continue;
    std::string top, deeper;
    {
      app::TJsonWriter out(top);
      WritePlaced(out, value);
    }
    EXPECT_EQ(top, Dumped(value));
    {
      app::TJsonWriter out(deeper);
      out.BeginObject();
      out.Key("wrapped");
      out.BeginArray();
      WritePlaced(out, value);
      out.End();
      out.End();
    }
    EXPECT_EQ(deeper, Dumped(TJson{{"wrapped", TJson::array({value})}}));
  }
}

// Numbers are written in the forms a whole value's dump writes, with the
// shortest digits that read back as the same number: the forms at their
// edges, and many numbers of every size drawn at random (where the dump's
// digits are not the shortest, or not the nearest of the shortest, ours
// differ from them: about 1 number in 700).
TEST(JsonWriter, NumbersAreTheShortestTextThatReadsBack) {
  const struct {
    double Value;
    const char* Text;
  } cases[] = {{0.0, "0.0"},       {-0.0, "-0.0"},       {1.0, "1.0"},           {0.1, "0.1"},
               {-2.5, "-2.5"},     {0.001, "0.001"},     {0.0001, "0.0001"},     {0.00001, "1e-05"},
               {1e14, "100000000000000.0"}, {1.5e15, "1.5e+15"}, {1e16, "1e+16"},
               {123456.789, "123456.789"},   {1e300, "1e+300"}, {-1.5e-300, "-1.5e-300"},
               {5e-324, "5e-324"},  {1.7976931348623157e308, "1.7976931348623157e+308"},
               {1e100, "1e+100"},   {0.3, "0.3"}};
  for (const auto& c : cases) {
    char text[64];
    EXPECT_EQ(std::string(text, app::NumberText(c.Value, text)), c.Text);
    EXPECT_EQ(Dumped(TJson(c.Value)), c.Text);
  }
  std::mt19937_64 random(2027);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 200000; ++i) {
    double value;
    const std::uint64_t b = bits(random);
    std::memcpy(&value, &b, sizeof value);
    if (i % 2 == 0) value = std::round(value * 1e6) / 1e6;  // the coordinates documents hold
    if (!std::isfinite(value)) continue;
    char text[64];
    const std::string ours(text, app::NumberText(value, text));
    ASSERT_EQ(std::strtod(ours.c_str(), nullptr), value) << ours;
    const std::string dumped = Dumped(TJson(value));
    ASSERT_LE(ours.size(), dumped.size()) << dumped;
    // the same form: a point where the dump has one, an exponent where it has one
    ASSERT_EQ(ours.find('e') == std::string::npos, dumped.find('e') == std::string::npos) << ours << " " << dumped;
  }
}

TEST(JsonWriter, AFileGetsWhatAStringGets) {
  const TJson value = {{"parts", {{{"index", 0}}, {{"index", 1}}}}, {"text", std::string(100000, 'x')}};
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    app::TJsonWriter out(file);
    WriteSplit(out, value, 3);
  }
  std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  EXPECT_EQ(text, Dumped(value));
}

TEST(JsonWriter, PiecesOutOfPlaceAreRefused) {
  std::string text;
  app::TJsonWriter out(text);
  EXPECT_THROW(out.Key("x"), std::logic_error);  // no object open
  out.BeginObject();
  EXPECT_THROW(out.Value(1), std::logic_error);  // a member without its name
  out.Key("x");
  EXPECT_THROW(out.Key("y"), std::logic_error);  // two names in a row
  EXPECT_THROW(out.End(), std::logic_error);     // a name without its value
}

}  // namespace
