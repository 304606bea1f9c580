#include "host/package/PackDirectory.h"

#include <algorithm>
#include <string_view>

#include "host/core/Exceptions.h"
#include "host/core/Limits.h"

namespace host::inline package {

namespace {

[[noreturn]] void Refuse(const std::string& AWhat) { throw ENrpPackage("Not a valid package: " + AWhat); }

// Little-endian reads that refuse to leave the buffer.
class TCursor {
 public:
  explicit TCursor(const std::vector<std::uint8_t>& AData) : FData(AData) {}
  bool Has(std::uint64_t AAt, std::uint64_t ACount) const {
    return AAt <= FData.size() && ACount <= FData.size() - AAt;
  }
  std::uint64_t Le(std::uint64_t AAt, int ABytes) const {
    if (!Has(AAt, static_cast<std::uint64_t>(ABytes))) Refuse("a record lies outside the file");
    const std::uint8_t* bytes = FData.data() + AAt;
    std::uint64_t v = 0;
    for (int i = ABytes - 1; i >= 0; --i) v = (v << 8) | bytes[i];
    return v;
  }
  std::string_view Text(std::uint64_t AAt, std::uint64_t ACount) const {
    if (!Has(AAt, ACount)) Refuse("a record lies outside the file");
    return {reinterpret_cast<const char*>(FData.data()) + AAt, static_cast<std::size_t>(ACount)};
  }
  std::uint64_t Size() const { return FData.size(); }

 private:
  const std::vector<std::uint8_t>& FData;
};

constexpr std::uint64_t EndSignature = 0x06054b50, End64Locator = 0x07064b50, End64Signature = 0x06064b50;
constexpr std::uint64_t CentralSignature = 0x02014b50, LocalSignature = 0x04034b50, DescriptorSignature = 0x08074b50;
constexpr std::uint64_t Escape16 = 0xffff, Escape32 = 0xffffffff;
constexpr std::uint64_t EndRecordSize = 22, LocatorSize = 20, MaxCommentSize = 0xffff;

// A name for a message: in quotes, up to a NUL byte it may hold.
std::string Quoted(const std::string& AName) {
  std::string quoted(1, '"');
  quoted.append(AName, 0, AName.find('\0'));
  quoted.push_back('"');
  return quoted;
}

// The offset of the end record. Readers that search from the end take the
// last end-record signature of the file; readers that try every candidate
// take any whose comment reaches the end of the file. So the last signature
// must end the file with its comment, and no other record may: an archive
// with two, or whose last signature sits inside its comment, shows one
// directory to some readers and another to the rest.
std::uint64_t EndRecord(const TCursor& AAt) {
  const std::uint64_t size = AAt.Size();
  if (size < EndRecordSize) Refuse("no end of central directory");
  const std::uint64_t lowest = size > EndRecordSize + MaxCommentSize ? size - EndRecordSize - MaxCommentSize : 0;
  const auto endsTheFile = [&](std::uint64_t AAtOffset) {
    return AAt.Has(AAtOffset, EndRecordSize) && AAtOffset + EndRecordSize + AAt.Le(AAtOffset + 20, 2) == size;
  };
  std::uint64_t last = size;  // none yet
  for (std::uint64_t p = size - 4 + 1; p-- > lowest;) {
    if (AAt.Le(p, 4) != EndSignature) continue;
    if (last == size) {
      last = p;
      if (!endsTheFile(p))
        Refuse("the last end record (at offset " + std::to_string(p) + ") does not end the file");
    } else if (endsTheFile(p)) {
      Refuse("the archive has two end records (at offsets " + std::to_string(p) + " and " + std::to_string(last) +
             "), which readers choose between differently");
    }
  }
  if (last == size) Refuse("no end of central directory");
  return last;
}

// Where the central directory lies and where it must end, as the end record
// at AEnd gives it (through the ZIP64 end record when its locator precedes
// the end record, as every reader takes it then).
struct TCentral {
  std::uint64_t Offset = 0, Size = 0, Count = 0;
  std::uint64_t End = 0;  // the record that follows the directory
};

TCentral CentralOf(const TCursor& AAt, std::uint64_t AEnd) {
  const TCentral plain{AAt.Le(AEnd + 16, 4), AAt.Le(AEnd + 12, 4), AAt.Le(AEnd + 10, 2), AEnd};
  if (AEnd < LocatorSize || AAt.Le(AEnd - LocatorSize, 4) != End64Locator) return plain;
  const std::uint64_t end64 = AAt.Le(AEnd - LocatorSize + 8, 8);
  if (AAt.Le(end64, 4) != End64Signature) Refuse("the ZIP64 end record is damaged");
  const std::uint64_t length = AAt.Le(end64 + 4, 8);
  if (length > AAt.Size() || end64 + 12 + length != AEnd - LocatorSize)
    Refuse("the ZIP64 end record does not reach its locator");
  const TCentral zip64{AAt.Le(end64 + 48, 8), AAt.Le(end64 + 40, 8), AAt.Le(end64 + 32, 8), end64};
  if ((plain.Count != Escape16 && plain.Count != zip64.Count) || (plain.Size != Escape32 && plain.Size != zip64.Size) ||
      (plain.Offset != Escape32 && plain.Offset != zip64.Offset))
    Refuse("the end record and the ZIP64 end record disagree");
  return zip64;
}

// The size of AEntry's data descriptor, which follows its data when bit 3 of
// its flags is set: the form (with or without its signature, sizes of 4 or 8
// bytes) whose values are the entry's; 0 for none.
std::uint64_t DescriptorSize(const TCursor& AAt, const TDirEntry& AEntry) {
  if (!(AEntry.Flags & 8)) return 0;
  const std::uint64_t at = AEntry.Data + AEntry.CompressedSize;
  for (const bool withSignature : {true, false})
    for (const int width : {4, 8}) {
      const std::uint64_t fields = withSignature ? at + 4 : at;
      const std::uint64_t size = fields - at + 4 + 2 * static_cast<std::uint64_t>(width);
      const std::uint64_t sizes = fields + 4, uncompressed = sizes + static_cast<std::uint64_t>(width);
      if (!AAt.Has(at, size) || (withSignature && AAt.Le(at, 4) != DescriptorSignature)) continue;
      if (AAt.Le(fields, 4) == AEntry.Crc && AAt.Le(sizes, width) == AEntry.CompressedSize &&
          AAt.Le(uncompressed, width) == AEntry.Size)
        return size;
    }
  return 0;
}

// The entry whose central record starts at AAtOffset; AAtOffset moves past it.
TDirEntry CentralEntry(const TCursor& AAt, std::uint64_t& AAtOffset) {
  const std::uint64_t p = AAtOffset;
  if (AAt.Le(p, 4) != CentralSignature) Refuse("the central directory is damaged");
  TDirEntry e;
  e.Flags = static_cast<std::uint16_t>(AAt.Le(p + 8, 2));
  e.Method = static_cast<std::uint16_t>(AAt.Le(p + 10, 2));
  e.Crc = static_cast<std::uint32_t>(AAt.Le(p + 16, 4));
  e.CompressedSize = AAt.Le(p + 20, 4);
  e.Size = AAt.Le(p + 24, 4);
  e.Local = AAt.Le(p + 42, 4);
  const std::uint64_t nameLength = AAt.Le(p + 28, 2), extraLength = AAt.Le(p + 30, 2);
  e.Name = std::string(AAt.Text(p + 46, nameLength));
  // ZIP64 sizes and offset replace the escaped fields, in this order.
  const std::uint64_t extraEnd = p + 46 + nameLength + extraLength;
  for (std::uint64_t x = p + 46 + nameLength; x + 4 <= extraEnd;) {
    const std::uint64_t id = AAt.Le(x, 2), length = AAt.Le(x + 2, 2);
    if (id == 1) {
      std::uint64_t f = x + 4;
      for (std::uint64_t* field : {&e.Size, &e.CompressedSize, &e.Local})
        if (*field == Escape32 && f + 8 <= x + 4 + length) *field = AAt.Le(f, 8), f += 8;
    }
    x += 4 + length;
  }
  AAtOffset = extraEnd + AAt.Le(p + 32, 2);
  if (AAt.Le(e.Local, 4) != LocalSignature) Refuse("entry " + Quoted(e.Name) + " has no local header");
  e.Data = e.Local + 30 + AAt.Le(e.Local + 26, 2) + AAt.Le(e.Local + 28, 2);
  if (!AAt.Has(e.Data, e.CompressedSize)) Refuse("entry " + Quoted(e.Name) + " lies outside the file");
  e.End = e.Data + e.CompressedSize + DescriptorSize(AAt, e);
  return e;
}

// Refuses entries that do not lie end to end from the start of the file to
// the central directory: a second entry over the same bytes inflates them
// again, and bytes that belong to no entry are what another reader may be
// shown (a script before the archive, a hidden entry between two).
void CheckTiling(const std::vector<TDirEntry>& AEntries, const TCentral& ACentral) {
  std::vector<const TDirEntry*> byOffset;
  for (const TDirEntry& e : AEntries) byOffset.push_back(&e);
  std::sort(byOffset.begin(), byOffset.end(), [](const TDirEntry* A, const TDirEntry* B) { return A->Local < B->Local; });
  std::uint64_t at = 0;
  const TDirEntry* previous = nullptr;
  const auto loose = [&](std::uint64_t ABytes, const std::string& AWhere) {
    Refuse(std::to_string(ABytes) + " bytes " + AWhere + " belong to no entry");
  };
  for (const TDirEntry* e : byOffset) {
    if (e->Local < at) Refuse("entry " + Quoted(previous->Name) + " overlaps entry " + Quoted(e->Name));
    if (e->Local > at)
      loose(e->Local - at, previous ? "between entry " + Quoted(previous->Name) + " and entry " + Quoted(e->Name)
                                    : "before the first entry, " + Quoted(e->Name) + ",");
    at = e->End;
    previous = e;
  }
  if (at > ACentral.Offset) Refuse("entry " + Quoted(previous->Name) + " overlaps the central directory");
  if (at < ACentral.Offset)
    loose(ACentral.Offset - at, previous ? "after the last entry, " + Quoted(previous->Name) + ","
                                         : "before the central directory");
}

}  // namespace

std::vector<TDirEntry> ReadPackDirectory(const std::vector<std::uint8_t>& AData) {
  const TCursor at(AData);
  const TCentral central = CentralOf(at, EndRecord(at));
  if (central.Count > MaxPackEntries) Refuse("more than " + std::to_string(MaxPackEntries) + " entries");
  std::vector<TDirEntry> entries;
  std::uint64_t p = central.Offset;
  for (std::uint64_t i = 0; i < central.Count; ++i) entries.push_back(CentralEntry(at, p));
  if (p != central.Offset + central.Size) Refuse("the central directory is not of its recorded size");
  if (p > central.End) Refuse("the central directory overlaps the end record");
  if (p < central.End) Refuse(std::to_string(central.End - p) + " bytes after the central directory belong to no entry");
  CheckTiling(entries, central);
  return entries;
}

}  // namespace host::package
