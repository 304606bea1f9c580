// nestio-peer-verify PACKAGE: the floor of checking a package: every entry
// inflated through libzip into memory, then the MD5 and the SHA-1 of each.
// The entries are held until the end, as a reader that goes on to parse
// them holds them. bench/commands.py times it beside `nestio verify`.

#include <openssl/evp.h>

#include <cstdio>
#include <exception>
#include <vector>

#include "bench/peers/PeerZip.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nestio-peer-verify PACKAGE\n");
    return 2;
  }
  try {
    std::vector<bench::TZipEntry> entries;
    bench::ForEachZipEntry(argv[1], [&entries](bench::TZipEntry AEntry) { entries.push_back(std::move(AEntry)); });
    unsigned folded = 0;
    for (const bench::TZipEntry& e : entries) {
      unsigned char digest[EVP_MAX_MD_SIZE];
      unsigned length = 0;
      EVP_Digest(e.Data.data(), e.Data.size(), digest, &length, EVP_md5(), nullptr);
      folded += digest[0];
      EVP_Digest(e.Data.data(), e.Data.size(), digest, &length, EVP_sha1(), nullptr);
      folded += digest[0];
    }
    std::printf("%zu entries (%u)\n", entries.size(), folded);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nestio-peer-verify: %s\n", e.what());
    return 1;
  }
}
