#include "plugin/cryptst/Md2.h"

#include <cstring>

#include "plugin/cryptst/BlockBuffer.h"
#include "plugin/cryptst/Wipe.h"

namespace plugin::cryptst {

namespace {

// Permutation of 0..255 built from the digits of pi (RFC 1319).
constexpr std::uint8_t kSubst[256] = {
    41,  46,  67,  201, 162, 216, 124, 1,   61,  54,  84,  161, 236, 240, 6,   19,  98,  167, 5,   243,
    192, 199, 115, 140, 152, 147, 43,  217, 188, 76,  130, 202, 30,  155, 87,  60,  253, 212, 224, 22,
    103, 66,  111, 24,  138, 23,  229, 18,  190, 78,  196, 214, 218, 158, 222, 73,  160, 251, 245, 142,
    187, 47,  238, 122, 169, 104, 121, 145, 21,  178, 7,   63,  148, 194, 16,  137, 11,  34,  95,  33,
    128, 127, 93,  154, 90,  144, 50,  39,  53,  62,  204, 231, 191, 247, 151, 3,   255, 25,  48,  179,
    72,  165, 181, 209, 215, 94,  146, 42,  172, 86,  170, 198, 79,  184, 56,  210, 150, 164, 125, 182,
    118, 252, 107, 226, 156, 116, 4,   241, 69,  157, 112, 89,  100, 113, 135, 32,  134, 91,  207, 101,
    230, 45,  168, 2,   27,  96,  37,  173, 174, 176, 185, 246, 28,  70,  97,  105, 52,  64,  126, 15,
    85,  71,  163, 35,  221, 81,  175, 58,  195, 92,  249, 206, 186, 197, 234, 38,  44,  83,  13,  110,
    133, 40,  132, 9,   211, 223, 205, 244, 65,  129, 77,  82,  106, 220, 55,  200, 108, 193, 171, 250,
    36,  225, 123, 8,   12,  189, 177, 74,  120, 136, 149, 139, 227, 99,  232, 109, 233, 203, 213, 254,
    59,  0,   29,  57,  242, 239, 183, 14,  102, 88,  208, 228, 166, 119, 114, 248, 235, 117, 75,  10,
    49,  68,  80,  180, 143, 237, 31,  26,  219, 153, 141, 51,  159, 17,  131, 20,
};

}  // namespace

void Md2Start(Md2Context* context) noexcept { std::memset(context, 0, sizeof *context); }

void Md2Compress(std::uint8_t state[16], std::uint8_t checksum[16], const std::uint8_t block[16]) noexcept {
  std::uint8_t x[48];
  for (int i = 0; i < 16; ++i) {
    x[i] = state[i];
    x[i + 16] = block[i];
    x[i + 32] = static_cast<std::uint8_t>(state[i] ^ block[i]);
  }
  unsigned t = 0;
  for (unsigned pass = 0; pass < 18; ++pass) {
    for (int k = 0; k < 48; ++k) {
      x[k] = static_cast<std::uint8_t>(x[k] ^ kSubst[t]);
      t = x[k];
    }
    t = (t + pass) & 0xFFu;
  }
  std::memcpy(state, x, 16);
  unsigned last = checksum[15];
  for (int i = 0; i < 16; ++i) {
    checksum[i] = static_cast<std::uint8_t>(checksum[i] ^ kSubst[block[i] ^ last]);
    last = checksum[i];
  }
  WipeObject(x);
}

void Md2Update(Md2Context* context, const std::uint8_t* data, std::uint32_t length) noexcept {
  const std::uint32_t waiting = context->Count;
  context->Count = (waiting + length) & 0xFu;
  BufferedUpdate(context->Buffer, waiting, data, length,
                 [context](const std::uint8_t* block) { Md2Compress(context->State, context->Checksum, block); });
}

void Md2Finish(std::uint8_t digest[16], Md2Context* context) noexcept {
  std::uint8_t padding[16];
  const std::uint32_t n = 16 - context->Count;
  std::memset(padding, static_cast<int>(n), n);
  Md2Update(context, padding, n);
  // The update copies the checksum into Buffer before the block function changes it.
  Md2Update(context, context->Checksum, 16);
  std::memcpy(digest, context->State, 16);
  WipeObject(*context);
  WipeObject(padding);
}

}  // namespace plugin::cryptst
