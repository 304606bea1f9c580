#pragma once
// MD5 digests (OpenSSL) of whole streams and of byte ranges.

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/core/Streams.h"
#include "nesthost/Api.h"

namespace host::inline package {

using TMd5Digest = std::array<std::uint8_t, 16>;

// The digest of everything from AStream's current position to its end; the
// stream is left at its end.
NESTHOST_API TMd5Digest Md5OfStream(TStream& AStream);
NESTHOST_API TMd5Digest Md5OfBytes(const void* AData, std::size_t ASize);

}  // namespace host::package