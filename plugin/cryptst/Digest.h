#pragma once

#include <cstdint>

#include "plugin/cryptst/Md2.h"
#include "plugin/cryptst/Md5.h"
#include "plugin/cryptst/Sha1.h"
#include "plugin/cryptst/Status.h"

namespace plugin::cryptst {

// Digest selectors.
inline constexpr std::int32_t SelectorMd2 = 3;
inline constexpr std::int32_t SelectorMd5 = 5;
inline constexpr std::int32_t SelectorSha1 = 26;

// The longest digest of the three (SHA-1).
inline constexpr std::uint32_t MaxDigestLength = 20;

// A digest computation of any of the three kinds: the selector, then the state of the
// selected digest; the three states share one storage.
struct DigestContext {
  std::int32_t Selector;
  union {
    Md2Context Md2;
    Md5Context Md5;
    Sha1Context Sha1;
  } Algorithm;
};

// Stores the selector, then starts the selected digest. ErrSelector for a selector other than
// 3, 5 or 26; the refused selector stays stored, so later calls on the context refuse too.
// ErrNullArgument for a null context.
Status DigestStart(DigestContext* context, std::int32_t selector) noexcept;
// Feeds length bytes (data may be null only when length is 0).
// ErrSelector when the stored selector is none of 3, 5, 26.
Status DigestUpdate(DigestContext* context, const std::uint8_t* data, std::uint32_t length) noexcept;
// Writes the digest (16 bytes for MD2 and MD5, 20 for SHA-1; the buffer must hold 20) and its
// length, and leaves the context finished: it must be started again before further use.
Status DigestFinish(DigestContext* context, std::uint8_t* digest, std::uint32_t* digestLength) noexcept;

}  // namespace plugin::cryptst
