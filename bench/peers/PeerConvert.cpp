// nestio-peer-convert SESSION ENTRIES OUTPUT: the floor of converting a
// session into a package: the session imported the command line's way (as
// nestio-open-only does), then the entries of the package that conversion
// writes, taken from ENTRIES (a zip of them stored, not compressed: the
// bytes as they stand), deflated by libzip at the host's level into OUTPUT.
// bench/commands.py times it beside `nestio convert SESSION OUT.nsds`.

#include <zip.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/peers/PeerImport.h"
#include "bench/peers/PeerZip.h"
#include "host/package/PackContainer.h"
#include "plugin/legacy/Registration.h"
#include "plugin/packages/Registration.h"

namespace {

void Deflate(const std::vector<bench::TZipEntry>& AEntries, const std::string& AOutput) {
  int error = 0;
  zip_t* archive = zip_open(AOutput.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("libzip cannot create " + AOutput);
  for (const bench::TZipEntry& e : AEntries) {
    zip_source_t* data = zip_source_buffer(archive, e.Data.data(), e.Data.size(), 0);
    const zip_int64_t index = data ? zip_file_add(archive, e.Name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                              host::PackDeflateLevel) != 0) {
      if (data && index < 0) zip_source_free(data);
      zip_discard(archive);
      throw std::runtime_error("libzip cannot add " + e.Name);
    }
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    throw std::runtime_error("libzip cannot write " + AOutput);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: nestio-peer-convert SESSION ENTRIES OUTPUT\n");
    return 2;
  }
  try {
    plugin::packages::Initialize();
    plugin::legacy::Initialize();
    host::TCADNestDocument doc;
    bench::ImportFile(argv[1], doc);
    std::vector<bench::TZipEntry> entries;
    bench::ForEachZipEntry(argv[2], [&entries](bench::TZipEntry AEntry) { entries.push_back(std::move(AEntry)); });
    Deflate(entries, argv[3]);
    std::printf("%d nest parts, %zu entries\n", doc.NestParts().GetCount(), entries.size());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nestio-peer-convert: %s\n", e.what());
    return 1;
  }
}
