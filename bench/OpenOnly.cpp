// nestio-open-only [--threads N] FILE: opens FILE through the reader registered for its
// extension, the way the command line does (the file opened as a stream,
// refused by its size, and read by the reader as far as it needs), and ends. bench/commands.py times it and takes its peak
// RSS as the import alone, beside whole commands of the command line.

#include <cstdlib>
#include <cstdio>
#include <exception>
#include <string>

#include "bench/peers/PeerImport.h"
#include "host/core/Parallel.h"
#include "plugin/legacy/Registration.h"
#include "plugin/packages/Registration.h"

int main(int argc, char** argv) {
  const bool threads = argc == 4 && std::string(argv[1]) == "--threads";
  if (argc != 2 && !threads) {
    std::fprintf(stderr, "usage: nestio-open-only [--threads N] FILE\n");
    return 2;
  }
  try {
    plugin::packages::Initialize();
    plugin::legacy::Initialize();
    if (threads) host::SetWorkerThreads(std::atoi(argv[2]));
    host::TCADNestDocument doc;
    bench::ImportFile(argv[argc - 1], doc);
    std::printf("%d nest parts, %d sheet layouts\n", doc.NestParts().GetCount(), doc.NestResults().GetCount());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nestio-open-only: %s\n", e.what());
    return 1;
  }
}
