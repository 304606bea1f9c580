// The streamed JSON writer gives the text nlohmann's dump(2) gives for the
// whole value, however the value is split into streamed pieces.

#include <gtest/gtest.h>

#include <string>

#include "app/views/JsonWriter.h"

namespace {

using TJson = nlohmann::ordered_json;

std::string Dumped(const TJson& AValue) {
  return AValue.dump(2, ' ', false, TJson::error_handler_t::replace);
}

// Writes AValue with every object and array opened, named and closed through
// the writer, down to ADepth levels; below that, whole values.
void WriteSplit(app::TJsonWriter& AOut, const TJson& AValue, int ADepth) {
  if (ADepth == 0 || !AValue.is_structured()) {
    AOut.Value(AValue);
    return;
  }
  if (AValue.is_object()) {
    AOut.BeginObject();
    for (const auto& [name, member] : AValue.items()) {
      AOut.Key(name);
      WriteSplit(AOut, member, ADepth - 1);
    }
  } else {
    AOut.BeginArray();
    for (const TJson& element : AValue) WriteSplit(AOut, element, ADepth - 1);
  }
  AOut.End();
}

TEST(JsonWriter, StreamedPiecesGiveTheWholeValue_sDump) {
  const TJson cases[] = {
      TJson::object(),
      TJson::array(),
      TJson{{"empty object", TJson::object()}, {"empty array", TJson::array()}, {"null", nullptr}},
      TJson{{"schema", 1}, {"list", {1, 2.5, -0.0, 1e300, "x"}}, {"nested", {{"a", {{"b", {true, false}}}}}}},
      // line breaks, quotes and control characters inside strings and names
      TJson{{"multi\nline \"name\"", "a\nb\tc\x01"}, {"unicode", "\xc3\xa9\xe2\x82\xac"}},
      // invalid UTF-8 is replaced, in values and in names
      TJson{{"bad \xff name", "bad \xc3 value"}, {"list", {"\xfe", TJson::array({TJson::object()})}}},
      TJson::array({TJson::array({TJson::array({1})}), TJson{{"k", TJson::array()}}}),
  };
  for (const TJson& value : cases)
    for (int depth = 0; depth <= 4; ++depth) {
      std::string text;
      {
        app::TJsonWriter out(text);
        WriteSplit(out, value, depth);
      }
      EXPECT_EQ(text, Dumped(value)) << "split to depth " << depth << " of " << Dumped(value);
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
