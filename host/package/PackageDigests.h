#pragma once
// The part digests a package's document XML records: <PartDigests> with one
// <Part Name="Nest2D\Parts" MD5="32 hex digits"/> per digested part.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "nesthost/Api.h"

namespace host::inline package {

inline constexpr const char* PartDigestsElement = "PartDigests";

// Appends the digest of APartName to ARoot's <PartDigests>, creating it.
NESTHOST_API void RecordPartDigest(pugi::xml_node& ARoot, const std::string& APartName,
                                   const std::vector<std::uint8_t>& ADigest);
// ABytes as lower-case hex digits.
NESTHOST_API std::string HexText(const std::vector<std::uint8_t>& ABytes);
// The bytes AText spells in hex digits (either case), or nothing.
NESTHOST_API std::optional<std::vector<std::uint8_t>> FromHexText(const char* AText);

// The names of every part with a recorded digest, in document order.
NESTHOST_API std::vector<std::string> DigestedParts(const pugi::xml_node& ARoot);
// The digest recorded for APartName, or nothing (also for text that is not hex).
NESTHOST_API std::optional<std::vector<std::uint8_t>> RecordedDigest(const pugi::xml_node& ARoot,
                                                                  const std::string& APartName);

}  // namespace host::package