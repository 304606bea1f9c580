// A host of a few lines that loads the module with plain dlopen/dlclose, not
// through the host library's loader: after dlclose the registry must still
// work, and loading again must not register anything twice.
//
//   plain_dlopen_host MODULE DOCUMENT     exit 0 when all holds

#include <dlfcn.h>

#include <cstdio>
#include <memory>

#include "host/core/IO.h"
#include "host/model/Document.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  void* module = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) return std::fprintf(stderr, "%s\n", ::dlerror()), 1;
  const std::size_t registered = host::CADReaders().Entries().size();
  ::dlclose(module);

  // the classes the registry points to must still be there
  host::TCADNestDocument document;
  const host::TCADReaderClass* cls = host::CADReaders().FindClass(host::FileExtension(argv[2]));
  if (!cls) return std::fprintf(stderr, "no reader after dlclose\n"), 1;
  cls->Create(&document)->LoadFromFile(argv[2]);

  module = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) return std::fprintf(stderr, "%s\n", ::dlerror()), 1;
  const std::size_t again = host::CADReaders().Entries().size();
  ::dlclose(module);
  std::printf("%zu readers registered, %zu after loading again, %d parts read\n", registered, again,
              document.NestParts().GetCount());
  return registered > 0 && again == registered && document.NestParts().GetCount() > 0 ? 0 : 1;
}
