#include "host/text/Xml.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

namespace host::inline text {

namespace {

const char* SkipBlanks(const char* AText) {
  while (*AText == ' ' || *AText == '\t' || *AText == '\r' || *AText == '\n') ++AText;
  return AText;
}

// The end of the run of characters a decimal number can hold. from_chars
// reads no further than the number itself, so handing it this end instead of
// the text's full length gives the same value without measuring the text
// (infinities and NaNs, which start with a letter, are refused either way).
const char* NumberEnd(const char* AText) {
  const char* p = AText;
  while ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' || *p == '-' || *p == '+') ++p;
  return p;
}

// The end of the run of hexadecimal digits at AText, for the same reason: the
// integer reads stop at the first character that is no digit of their base.
const char* DigitsEnd(const char* AText) {
  const char* p = AText;
  while ((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F')) ++p;
  return p;
}

// True when only blanks follow AText: a number must be the whole value.
bool OnlyBlanksLeft(const char* AText) { return *SkipBlanks(AText) == '\0'; }

// The number of [AText, AEnd) written with a decimal comma, read as if the
// comma were a point; false when it holds a point as well, or does not read.
bool CommaDouble(const char* AText, const char* AEnd, double& AValue) {
  char buffer[64];
  const std::size_t length = static_cast<std::size_t>(AEnd - AText);
  if (length >= sizeof buffer) return false;
  int commas = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (AText[i] == '.') return false;
    commas += AText[i] == ',';
    buffer[i] = AText[i] == ',' ? '.' : AText[i];
  }
  if (commas != 1) return false;
  const auto [stop, ec] = std::from_chars(buffer, buffer + length, AValue);
  return ec == std::errc() && stop == buffer + length;
}

// The end of the run of characters a decimal number written with a point or
// a comma can hold.
const char* CommaNumberEnd(const char* AText) {
  const char* p = AText;
  while ((*p >= '0' && *p <= '9') || *p == '.' || *p == ',' || *p == 'e' || *p == 'E' || *p == '-' || *p == '+') ++p;
  return p;
}

}  // namespace

int TXmlNodeHelper::ToInt(const char* AText, int ADefault) {
  if (!AText) return ADefault;
  const char* p = SkipBlanks(AText);
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  std::uint64_t magnitude = 0;
  const auto [stop, ec] = std::from_chars(p, DigitsEnd(p), magnitude, base);
  if (stop == p || !OnlyBlanksLeft(stop)) return ADefault;
  constexpr std::uint64_t limit = static_cast<std::uint64_t>(INT_MAX) + 1;
  if (ec == std::errc::result_out_of_range || magnitude >= limit)
    return negative ? INT_MIN : INT_MAX;
  const auto value = static_cast<int>(magnitude);
  return negative ? -value : value;
}

double TXmlNodeHelper::ToDouble(const char* AText, double ADefault) {
  if (!AText) return ADefault;
  const char* p = SkipBlanks(AText);
  if (*p == '+') ++p;
  double value = 0.0;
  const auto [stop, ec] = std::from_chars(p, NumberEnd(p), value);
  if (*stop == ',') {
    // a decimal comma, as some programs write whatever the locale: the
    // value as written, never the part before the comma
    const char* end = CommaNumberEnd(p);
    if (!CommaDouble(p, end, value) || !OnlyBlanksLeft(end) || !std::isfinite(value)) return ADefault;
    return value;
  }
  if (stop == p || ec != std::errc() || !std::isfinite(value) || !OnlyBlanksLeft(stop)) return ADefault;
  return value;
}

std::string TXmlNodeHelper::FormatDouble(double AValue) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, AValue);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

void TXmlNodeHelper::WriteDouble(pugi::xml_node& ANode, const char* AName, double AValue) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, AValue);
  pugi::xml_attribute attr = ANode.attribute(AName);
  if (!attr) attr = ANode.append_attribute(AName);
  // the length is known: pugixml need not measure the text
  attr.set_value(buffer, ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
}

TPoint2D TXmlNodeHelper::ReadPoint2D(const pugi::xml_node& ANode, const char* AName,
                                     const TPoint2D& ADefault) {
  const pugi::xml_node point = ANode.child(AName);
  if (!point) return ADefault;
  return {ReadDouble(point, "X", ADefault.X), ReadDouble(point, "Y", ADefault.Y)};
}

void TXmlNodeHelper::WritePoint2D(pugi::xml_node& ANode, const char* AName, const TPoint2D& APoint) {
  pugi::xml_node point = ANode.append_child(AName);
  WriteDouble(point, "X", APoint.X);
  WriteDouble(point, "Y", APoint.Y);
}

int TXmlNodeHelper::ReadInt(const pugi::xml_node& ANode, const char* AName, int ADefault) {
  const pugi::xml_attribute attr = ANode.attribute(AName);
  return attr ? ToInt(attr.value(), ADefault) : ADefault;
}

double TXmlNodeHelper::ReadDouble(const pugi::xml_node& ANode, const char* AName, double ADefault) {
  const pugi::xml_attribute attr = ANode.attribute(AName);
  return attr ? ToDouble(attr.value(), ADefault) : ADefault;
}

bool TXmlNodeHelper::ReadBool(const pugi::xml_node& ANode, const char* AName, bool ADefault) {
  return ANode.attribute(AName).as_bool(ADefault);
}

std::string TXmlNodeHelper::ReadString(const pugi::xml_node& ANode, const char* AName,
                                       const std::string& ADefault) {
  const pugi::xml_attribute attr = ANode.attribute(AName);
  return attr ? std::string(attr.value()) : ADefault;
}

std::string TXmlNodeHelper::ElementText(const pugi::xml_node& ANode, const char* AName,
                                        const std::string& ADefault) {
  const pugi::xml_text text = ANode.child(AName).text();
  return text ? std::string(text.get()) : ADefault;
}

void TXmlNodeHelper::WriteElementText(pugi::xml_node& ANode, const char* AName,
                                      const std::string& AText) {
  ANode.append_child(AName).text().set(AText.c_str());
}

}  // namespace host::text