#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/cryptst/Digest.h"

// Small helpers shared by the CryptST tests: hex, tab-separated vector files, digests.
namespace CryptSTTest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes FromHex(std::string_view hex) {
  auto nibble = [](char c) -> std::uint8_t {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    throw std::invalid_argument("not a hex digit");
  };
  Bytes out;
  std::size_t i = 0;
  if (hex.size() % 2 != 0) out.push_back(nibble(hex[i++]));  // odd length: a leading 0 left out
  for (; i < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  return out;
}

inline std::string ToHex(const std::uint8_t* data, std::size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

inline std::string ToHex(const Bytes& data) { return ToHex(data.data(), data.size()); }

// The folder of the shared vectors: the environment's NESTIO_VECTORS_DIR, else the built-in one.
inline std::filesystem::path VectorsDir() {
  const char* fromEnvironment = std::getenv("NESTIO_VECTORS_DIR");
  return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : NESTIO_VECTORS_DIR;
}

// The rows of a tab-separated file, without comment lines (#) and blank lines; empty fields kept.
inline std::vector<std::vector<std::string>> ReadTsv(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    rows.push_back(std::move(fields));
  }
  return rows;
}

inline std::int32_t SelectorOf(std::string_view algorithm) {
  if (algorithm == "md2") return plugin::cryptst::SelectorMd2;
  if (algorithm == "md5") return plugin::cryptst::SelectorMd5;
  if (algorithm == "sha1") return plugin::cryptst::SelectorSha1;
  throw std::invalid_argument("unknown algorithm");
}

// The digest of data through the common interface, fed in one update.
inline Bytes Digest(std::int32_t selector, const std::uint8_t* data, std::size_t length) {
  plugin::cryptst::DigestContext context;
  std::uint8_t digest[plugin::cryptst::MaxDigestLength];
  std::uint32_t digestLength = 0;
  if (plugin::cryptst::DigestStart(&context, selector) != 0 ||
      plugin::cryptst::DigestUpdate(&context, data, static_cast<std::uint32_t>(length)) != 0 ||
      plugin::cryptst::DigestFinish(&context, digest, &digestLength) != 0) {
    throw std::runtime_error("digest refused");
  }
  return Bytes(digest, digest + digestLength);
}

inline Bytes Digest(std::int32_t selector, const Bytes& data) { return Digest(selector, data.data(), data.size()); }

}  // namespace CryptSTTest
