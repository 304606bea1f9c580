#include "host/package/PackageDigests.h"

#include <cstring>

namespace host::inline package {

std::string HexText(const std::vector<std::uint8_t>& ABytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (std::uint8_t b : ABytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

std::optional<std::vector<std::uint8_t>> FromHexText(const char* AText) {
  const std::size_t n = std::strlen(AText);
  if (n % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < n; i += 2) {
    const auto nibble = [](char c) {
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    const int hi = nibble(AText[i]), lo = nibble(AText[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return bytes;
}

void RecordPartDigest(pugi::xml_node& ARoot, const std::string& APartName, const std::vector<std::uint8_t>& ADigest) {
  pugi::xml_node digests = ARoot.child(PartDigestsElement);
  if (!digests) digests = ARoot.append_child(PartDigestsElement);
  pugi::xml_node part = digests.append_child("Part");
  part.append_attribute("Name").set_value(APartName.c_str());
  part.append_attribute("MD5").set_value(HexText(ADigest).c_str());
}

std::vector<std::string> DigestedParts(const pugi::xml_node& ARoot) {
  std::vector<std::string> names;
  for (const pugi::xml_node& part : ARoot.child(PartDigestsElement).children("Part"))
    names.emplace_back(part.attribute("Name").as_string());
  return names;
}

std::optional<std::vector<std::uint8_t>> RecordedDigest(const pugi::xml_node& ARoot, const std::string& APartName) {
  for (const pugi::xml_node& part : ARoot.child(PartDigestsElement).children("Part"))
    if (APartName == part.attribute("Name").as_string()) return FromHexText(part.attribute("MD5").as_string());
  return std::nullopt;
}

}  // namespace host::package