#include "app/views/JsonWriter.h"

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

void TJsonWriter::Put(const std::string& AText) {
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
  Put("\n");
  Put(std::string(ADepth * Indent, ' '));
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
  Put(Dump(AName));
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
  for (const char c : text) {
    indented += c;
    if (c == '\n') indented += pad;
  }
  Put(indented);
}

}  // namespace app::views