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

// The model and the text it is read from: what a load makes (shapes,
// polyline vertices, placed parts, parts, plates, sheet layouts, blocks,
// layers, infos) and the parsed XML elements, attributes and JSON values it
// reads them from are charged by the bytes of memory they take
// (host/core/ModelBudget.h). A load may take ModelBytesPerInputByte bytes
// per byte of its input (a ticket, whose JSON tree takes more than XML's
// does for the same text, TicketBytesPerInputByte), at least MinModelBytes
// and never more than MaxModelBytes. Sound sessions take about 7 bytes per
// byte, sound tickets 11 to 14 (docs/hardening.md).
inline constexpr std::uint64_t ModelBytesPerInputByte = 16;
inline constexpr std::uint64_t TicketBytesPerInputByte = 24;
inline constexpr std::uint64_t MinModelBytes = 16 * MiB;
inline constexpr std::uint64_t MaxModelBytes = 4096 * MiB;

// Part templates of one ticket: the bytes of the distinct template files it
// may open (each is opened once and kept for the ticket, however many), and
// the shapes and polyline vertices the templates may hold and put into its
// parts in all.
inline constexpr std::uint64_t MaxTemplateBytes = 256 * MiB;
inline constexpr std::uint64_t MaxTemplateItems = 4'000'000;

}  // namespace host::core