#pragma once
// The directory of a package's ZIP archive, read from the archive's bytes by
// this host itself. A package is read only when its bytes can be read one
// way: one end record that every ZIP reader finds (the last one in the file,
// ending it), the entries laid end to end from the first byte of the file to
// the central directory, and the directory reaching the end record. Then no
// reader (the archive library, a tool that searches from the end, one that
// walks the local headers from the start) can be shown entries other than
// the ones the package's checks saw.

#include <cstdint>
#include <string>
#include <vector>

namespace host::inline package {

// One entry as the central directory records it, and where it lies.
struct TDirEntry {
  std::string Name;  // as stored in its central record
  std::uint16_t Flags = 0, Method = 0;
  std::uint32_t Crc = 0;
  std::uint64_t CompressedSize = 0, Size = 0;
  std::uint64_t Local = 0;  // offset of its local header
  std::uint64_t Data = 0;   // where its stored data start; they end at Data + CompressedSize
  std::uint64_t End = 0;    // where the entry ends: after its data and its data descriptor, if any
};

// Every entry of the archive in AData, in central directory order. Raises
// ENrpPackage ("Not a valid package: ...") for an archive whose end record is
// not the one and only, whose directory does not fit the file, whose entries
// overlap each other or the directory, or that holds bytes no entry covers
// (before the first entry, between two, after the last, between the
// directory and the end record). More than MaxPackEntries are refused before
// the directory is walked.
std::vector<TDirEntry> ReadPackDirectory(const std::vector<std::uint8_t>& AData);

}  // namespace host::package
