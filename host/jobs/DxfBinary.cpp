#include "host/jobs/DxfBinary.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/core/Exceptions.h"

namespace host::inline jobs {

namespace {

constexpr std::string_view Sentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

enum class TKind { Text, Double, Int16, Int32, Int64, Byte, Chunk };

bool In(int ACode, int AFrom, int ATo) { return ACode >= AFrom && ACode <= ATo; }

// How the value of a group of code ACode is stored.
TKind KindOf(int ACode) {
  if (In(ACode, 310, 319) || ACode == 1004) return TKind::Chunk;
  if (In(ACode, 290, 299)) return TKind::Byte;
  if (In(ACode, 60, 79) || In(ACode, 170, 179) || In(ACode, 270, 289) || In(ACode, 370, 389) ||
      In(ACode, 400, 409) || In(ACode, 1060, 1070))
    return TKind::Int16;
  if (In(ACode, 90, 99) || In(ACode, 420, 459) || ACode == 1071) return TKind::Int32;
  if (In(ACode, 160, 169)) return TKind::Int64;
  if (In(ACode, 10, 59) || In(ACode, 110, 149) || In(ACode, 210, 239) || In(ACode, 460, 469) ||
      In(ACode, 1010, 1059))
    return TKind::Double;
  return TKind::Text;
}

class TBinaryReader {
 public:
  explicit TBinaryReader(std::string_view AData) : FData(AData), FAt(Sentinel.size()) {
    // the first group is (0, "SECTION"): its code takes one byte or two
    FShortCodes = FData.size() > FAt + 1 && FData[FAt] == 0 && FData[FAt + 1] == 'S';
  }

  bool AtEnd() const { return FAt >= FData.size(); }

  int Code() {
    if (!FShortCodes) return static_cast<int>(Unsigned(2));
    const int code = static_cast<int>(Unsigned(1));
    return code == 255 ? static_cast<int>(Unsigned(2)) : code;
  }

  std::string Value(int ACode) {
    switch (KindOf(ACode)) {
      case TKind::Text: {
        const std::size_t end = FData.find('\0', FAt);
        if (end == std::string_view::npos) Short();
        std::string text(FData.substr(FAt, end - FAt));
        FAt = end + 1;
        return text;
      }
      case TKind::Double: {
        const std::uint64_t bits = Unsigned(8);
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        char text[32];
        return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
      }
      case TKind::Int16: return std::to_string(static_cast<std::int16_t>(Unsigned(2)));
      case TKind::Int32: return std::to_string(static_cast<std::int32_t>(Unsigned(4)));
      case TKind::Int64: return std::to_string(static_cast<std::int64_t>(Unsigned(8)));
      case TKind::Byte: return std::to_string(Unsigned(1));
      case TKind::Chunk: {
        const std::size_t length = static_cast<std::size_t>(Unsigned(1));
        Need(length);
        static constexpr char Hex[] = "0123456789ABCDEF";
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
          const auto b = static_cast<unsigned char>(FData[FAt + i]);
          text += Hex[b >> 4];
          text += Hex[b & 15];
        }
        FAt += length;
        return text;
      }
    }
    return {};
  }

  std::size_t At() const { return FAt; }

 private:
  [[noreturn]] void Short() const {
    throw EReadError("binary DXF byte " + std::to_string(FAt) + ": the file ends inside a group");
  }
  void Need(std::size_t ABytes) const {
    if (FData.size() - FAt < ABytes) Short();
  }
  // ABytes bytes, little-endian
  std::uint64_t Unsigned(std::size_t ABytes) {
    Need(ABytes);
    std::uint64_t value = 0;
    for (std::size_t i = ABytes; i-- > 0;) value = value << 8 | static_cast<unsigned char>(FData[FAt + i]);
    FAt += ABytes;
    return value;
  }

  std::string_view FData;
  std::size_t FAt;
  bool FShortCodes = false;
};

}  // namespace

bool IsBinaryDxf(std::string_view AData) { return AData.substr(0, Sentinel.size()) == Sentinel; }

std::vector<TDxfLineGroup> BinaryDxfGroups(std::string_view AData) {
  std::vector<TDxfLineGroup> out;
  TBinaryReader reader(AData);
  while (!reader.AtEnd()) {
    if (out.size() >= MaxDxfGroups)
      throw EReadError("binary DXF byte " + std::to_string(reader.At()) + ": more groups than a part template may hold");
    const int code = reader.Code();
    std::string value = reader.Value(code);
    const bool end = code == 0 && value == "EOF";
    out.push_back({{code, std::move(value)}, static_cast<int>(out.size() + 1)});
    if (end) break;
  }
  return out;
}

}  // namespace host::jobs
