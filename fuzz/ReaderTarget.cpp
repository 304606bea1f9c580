// A reader fed arbitrary bytes through the host's registry. One source serves
// every reader target; the build names the extension (NESTIO_FUZZ_EXTENSION).

#include "fuzz/ReaderFuzz.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  // tickets reach the template files, themselves among them
  if (std::strcmp(NESTIO_FUZZ_EXTENSION, ".qxjob") == 0) nestio_fuzz::OfferTemplateFolder(NESTIO_FUZZ_TEMPLATES, AData, ASize);
  if (std::strcmp(NESTIO_FUZZ_EXTENSION, ".nsds") == 0) nestio_fuzz::CompareContainerReads(AData, ASize);
  nestio_fuzz::LoadThroughRegistry(NESTIO_FUZZ_EXTENSION, AData, ASize);
  return 0;
}
