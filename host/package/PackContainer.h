#pragma once
// The ZIP container under a package: named entries in, named entries out.
// Reading is for untrusted bytes (consistency checks, size limits, no two
// entries of the same name); writing is deterministic, so that saving the
// same entries twice gives the same bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Limits.h"

namespace host::inline package {

struct TDeflatedEntry;

struct TPackEntry {
  std::string Name;  // "/"-separated, as stored in the archive
  std::vector<std::uint8_t> Data;
  // As read: the CRC-32 the archive records, which the data were checked
  // against (not used by the writer).
  std::uint32_t Crc = 0;
  // As read: a folder entry (its name ends in "/" or "\\"), which holds no data.
  bool Folder = false;
};

// The deflate level of written entries: level 6 writes about 2.5 times faster
// than libzip's default 9 for about 2 % more bytes.
inline constexpr std::uint32_t PackDeflateLevel = 6;

// The name under which two entries count as the same: ASCII lower case, "\"
// as "/", without "./" segments and leading "/".
std::string NormalisedEntryName(std::string_view AName);

// Every entry of the archive in AData, in archive order, folder entries
// included. Raises ENrpPackage naming the entry and what was wrong: not a
// ZIP archive, an inconsistent one, one whose directory could be read more
// ways than one or with bytes no entry covers (PackDirectory.h), a damaged
// or encrypted entry, a folder entry holding data, two entries of the same
// normalised name, or a limit exceeded.
std::vector<TPackEntry> ReadPackContainer(const std::vector<std::uint8_t>& AData);

// The archive of AEntries, in that order, deflated at PackDeflateLevel
// (entries larger than one piece in pieces on the worker threads,
// PackDeflate.h), every entry stamped with PackTimestamp(). Raises
// ENrpPackage for two entries of the same normalised name.
std::vector<std::uint8_t> WritePackContainer(const std::vector<TPackEntry>& AEntries);

// One entry to write: its name, its data, and that data deflated already
// (AddDeflateWork), or nullptr to deflate it here.
struct TPackEntryRef {
  std::string Name;
  const std::vector<std::uint8_t>* Data = nullptr;
  const TDeflatedEntry* Deflated = nullptr;
};
// The same for entries held elsewhere; what is not deflated yet is deflated
// on the worker threads first. The compressed bytes go into the archive as
// they are.
std::vector<std::uint8_t> WritePackContainerFrom(const std::vector<TPackEntryRef>& AEntries);

// The time written into every entry, in seconds since 1970 (UTC):
// the PackTimestamp setting when it holds a number (the program sets it from
// SOURCE_DATE_EPOCH), else 1980-01-01 00:00:00, the
// earliest time an archive entry can carry. Clamped to 1980..2107.
std::int64_t PackTimestamp();

}  // namespace host::package