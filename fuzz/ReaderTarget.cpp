// A reader fed arbitrary bytes through the host's registry. One source serves
// every reader target; the build names the extension (NESTIO_FUZZ_EXTENSION).

#include "fuzz/ReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  nestio_fuzz::LoadThroughRegistry(NESTIO_FUZZ_EXTENSION, AData, ASize);
  return 0;
}
