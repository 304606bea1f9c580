#include "app/views/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace app::inline views {

namespace {

constexpr int Indent = 2;
constexpr std::size_t FlushAt = 1 << 16;

std::string Dump(const nlohmann::ordered_json& AValue) {
  return AValue.dump(Indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The shortest digits that read back as AValue (finite, not zero), as
// std::to_chars finds them, and the power of ten of the first one.
std::string_view ShortestDigits(double AValue, char (&ADigits)[32], int& AExponent) {
  char text[32];
  const char* end = std::to_chars(text, text + sizeof text, std::fabs(AValue), std::chars_format::scientific).ptr;
  // d[.ddd]e±XX
  const char* e = std::find(static_cast<const char*>(text), end, 'e');
  std::size_t count = 0;
  for (const char* c = text; c < e; ++c)
    if (*c != '.') ADigits[count++] = *c;
  AExponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, AExponent);
  return {ADigits, count};
}

}  // namespace

std::size_t NumberText(double AValue, char (&AText)[64]) {
  char* out = AText;
  if (std::signbit(AValue)) *out++ = '-';
  if (AValue == 0.0) {
    std::memcpy(out, "0.0", 3);
    return static_cast<std::size_t>(out + 3 - AText);
  }
  char buffer[32];
  int exponent = 0;
  const std::string_view digits = ShortestDigits(AValue, buffer, exponent);
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // where the decimal point goes, counted from the first digit
  const auto put = [&out](std::string_view APiece) {
    std::memcpy(out, APiece.data(), APiece.size());
    out += APiece.size();
  };
  const auto zeros = [&out](int ACount) {
    for (int i = 0; i < ACount; ++i) *out++ = '0';
  };
  if (k <= n && n <= JsonMaxPointPlace) {  // digits[000].0
    put(digits);
    zeros(n - k);
    put(".0");
  } else if (0 < n && n <= JsonMaxPointPlace) {  // dig.its
    put(digits.substr(0, static_cast<std::size_t>(n)));
    put(".");
    put(digits.substr(static_cast<std::size_t>(n)));
  } else if (JsonMinPointPlace < n && n <= 0) {  // 0.[000]digits
    put("0.");
    zeros(-n);
    put(digits);
  } else {  // d[.igits]e±XX, at least two digits in the exponent
    put(digits.substr(0, 1));
    if (k > 1) {
      put(".");
      put(digits.substr(1));
    }
    *out++ = 'e';
    *out++ = n - 1 < 0 ? '-' : '+';
    const int e = std::abs(n - 1);
    if (e >= 100) *out++ = static_cast<char>('0' + e / 100);
    *out++ = static_cast<char>('0' + e / 10 % 10);
    *out++ = static_cast<char>('0' + e % 10);
  }
  return static_cast<std::size_t>(out - AText);
}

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
  to.append((FBaseDepth + ADepth) * Indent, ' ');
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
  char text[64];
  Put(std::string_view(text, NumberText(AValue, text)));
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
  // walked rather than dumped, so that its numbers are written as Double
  // writes them (the dump's own digits are not always the shortest)
  using TType = nlohmann::ordered_json::value_t;
  switch (AValue.type()) {
    case TType::object:
      BeginObject();
      for (const auto& [name, member] : AValue.items()) Member(name, member);
      End();
      return;
    case TType::array:
      BeginArray();
      for (const auto& element : AValue) Value(element);
      End();
      return;
    case TType::string:
      return Scalar(AValue.get_ref<const std::string&>());
    case TType::boolean:
      return Scalar(AValue.get<bool>());
    case TType::number_integer:
      return Integer(AValue.get<std::int64_t>());
    case TType::number_unsigned:
      return Unsigned(AValue.get<std::uint64_t>());
    case TType::number_float:
      return Double(AValue.get<double>());
    default:
      return Scalar(nullptr);
  }
}

}  // namespace app::views