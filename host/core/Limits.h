#pragma once
// What one document may cost the host: the size of each reader's input and
// what the model built from it may hold. Everything larger is refused with a
// message naming the limit; docs/hardening.md lists the limits and the
// memory and time they keep a load within.

#include <cstddef>
#include <cstdint>

namespace host::inline core {

inline constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// Input files, in bytes as stored.
inline constexpr std::uint64_t MaxNsdFileSize = 256 * MiB;        // a legacy nest session (XML)
inline constexpr std::uint64_t MaxJobTicketSize = 64 * MiB;       // a job ticket (JSON)
inline constexpr std::uint64_t MaxPackageFileSize = 512 * MiB;    // a package (ZIP)

// What a package's ZIP container may claim.
inline constexpr std::size_t MaxPackEntries = 4096;
inline constexpr std::uint64_t MaxPackEntrySize = 256 * MiB;  // uncompressed bytes of one entry
inline constexpr std::uint64_t MaxPackTotalSize = 512 * MiB;  // uncompressed bytes of all entries

// A package's entries may inflate to at most this multiple of the package's
// own size (deflated XML shrinks by 5 to 20 times; deflate can reach 1000),
// or to PackInflationFloor for small packages, and never beyond the
// container's own limits (host/package/PackContainer.h).
inline constexpr std::uint64_t MaxPackInflation = 64;
inline constexpr std::uint64_t PackInflationFloor = 64 * MiB;

// The model: every shape, polyline vertex and placed part a load makes, and
// every part and plate of a ticket, is one item. A load may make one item
// per InputBytesPerModelItem bytes of its input, at least MinModelItems and
// never more than MaxModelItems.
inline constexpr std::uint64_t InputBytesPerModelItem = 4;
inline constexpr std::uint64_t MinModelItems = 100'000;
inline constexpr std::uint64_t MaxModelItems = 2'000'000;

// Part templates of one ticket: distinct template files it may open (each
// is opened once and kept for the ticket), and shapes the templates may put
// into its parts in all.
inline constexpr int MaxTemplateFiles = 256;
inline constexpr std::uint64_t MaxTemplateShapes = 2'000'000;

}  // namespace host::core