#include "app/views/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace app::inline views {

namespace {

constexpr int Indent = 2;
constexpr std::size_t FlushAt = 1 << 16;

std::string Dump(const nlohmann::ordered_json& AValue) {
  return AValue.dump(Indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

TJsonWriter::~TJsonWriter() {
  try {
    Flush();
  } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor reports nothing
  }
}

void TJsonWriter::Put(std::string_view AText) {
  if (FText) {
    *FText += AText;
    return;
  }
  FBuffer += AText;
  if (FBuffer.size() >= FlushAt) Flush();
}

void TJsonWriter::Flush() {
  if (!FOut || FBuffer.empty()) return;
  if (std::fwrite(FBuffer.data(), 1, FBuffer.size(), FOut) != FBuffer.size())
    throw std::runtime_error("cannot write the JSON output");
  FBuffer.clear();
}

void TJsonWriter::NewLine(std::size_t ADepth) {
  std::string& to = FText ? *FText : FBuffer;
  to += '\n';
  to.append(ADepth * Indent, ' ');
  if (!FText && FBuffer.size() >= FlushAt) Flush();
}

void TJsonWriter::PutString(const std::string& AText) {
  // the common case, printable ASCII that needs no escape, as it stands; the
  // rest (escapes, UTF-8 checked and mended) as nlohmann writes it
  const bool plain = std::all_of(AText.begin(), AText.end(), [](const char c) {
    return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\';
  });
  if (!plain) {
    Put(Dump(AText));
    return;
  }
  Put("\"");
  Put(AText);
  Put("\"");
}

void TJsonWriter::Scalar(std::nullptr_t) {
  Place();
  Put("null");
}

void TJsonWriter::Scalar(bool AValue) {
  Place();
  Put(AValue ? "true" : "false");
}

void TJsonWriter::Scalar(const std::string& AText) {
  Place();
  PutString(AText);
}

void TJsonWriter::Integer(std::int64_t AValue) {
  Place();
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, AValue).ptr;
  Put(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void TJsonWriter::Unsigned(std::uint64_t AValue) {
  Place();
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, AValue).ptr;
  Put(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void TJsonWriter::Double(double AValue) {
  Place();
  if (!std::isfinite(AValue)) {
    Put("null");
    return;
  }
  // the shortest text that reads back as the same number, as dump writes it
  char text[64];
  const char* end = nlohmann::detail::to_chars(text, text + sizeof text, AValue);
  Put(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void TJsonWriter::Place() {
  if (FAfterKey) {
    FAfterKey = false;
    return;
  }
  if (FLevels.empty()) return;
  TLevel& level = FLevels.back();
  if (level.Object) throw std::logic_error("a member of a JSON object needs its name first");
  if (!level.Empty) Put(",");
  level.Empty = false;
  NewLine(FLevels.size());
}

void TJsonWriter::Key(const std::string& AName) {
  if (FLevels.empty() || !FLevels.back().Object || FAfterKey) throw std::logic_error("a JSON name out of place");
  TLevel& level = FLevels.back();
  if (!level.Empty) Put(",");
  level.Empty = false;
  NewLine(FLevels.size());
  PutString(AName);
  Put(": ");
  FAfterKey = true;
}

void TJsonWriter::BeginObject() {
  Place();
  Put("{");
  FLevels.push_back({true});
}

void TJsonWriter::BeginArray() {
  Place();
  Put("[");
  FLevels.push_back({false});
}

void TJsonWriter::End() {
  if (FLevels.empty() || FAfterKey) throw std::logic_error("a JSON value ended out of place");
  const TLevel level = FLevels.back();
  FLevels.pop_back();
  if (!level.Empty) NewLine(FLevels.size());
  Put(level.Object ? "}" : "]");
}

void TJsonWriter::Value(const nlohmann::ordered_json& AValue) {
  Place();
  const std::string text = Dump(AValue);
  if (FLevels.empty() || text.find('\n') == std::string::npos) {
    Put(text);
    return;
  }
  // the value's own lines, indented to its depth: a line break in the dump is
  // always layout (a string's line break is written as \n)
  const std::string pad(FLevels.size() * Indent, ' ');
  std::string indented;
  indented.reserve(text.size() + text.size() / 8);
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find('\n', from);
    if (end == std::string::npos) {
      indented.append(text, from, std::string::npos);
      break;
    }
    indented.append(text, from, end + 1 - from);
    indented += pad;
    from = end + 1;
  }
  Put(indented);
}

}  // namespace app::views