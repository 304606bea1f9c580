// nestio-gensession: writes a generated legacy nest session of a chosen size.
//
//   nestio-gensession [--seed N] SIZE_MB OUTPUT
//
// Prints what the session holds, one "name=value" per line.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/gen-session/SessionGenerator.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: nestio-gensession [--seed N] SIZE_MB OUTPUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  int arg = 1;
  if (arg + 1 < argc && std::string_view(argv[arg]) == "--seed") {
    seed = std::strtoull(argv[arg + 1], nullptr, 10);
    arg += 2;
  }
  if (argc - arg != 2) return Usage();
  const double megabytes = std::strtod(argv[arg], nullptr);
  if (!(megabytes > 0 && megabytes <= 4096)) return Usage();

  std::string text;
  const gensession::TSessionCounts counts =
      gensession::GenerateSession(static_cast<std::size_t>(megabytes * 1024 * 1024), seed, text);
  std::FILE* out = std::fopen(argv[arg + 1], "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::perror(argv[arg + 1]);
    return 1;
  }
  std::printf("bytes=%zu\nparts=%d\nblock_parts=%d\nplates=%d\nresults=%d\nblocks=%d\nlone_parts=%d\n"
              "groups=%d\ngroup_members=%d\nplain_shapes=%d\n",
              counts.Bytes, counts.Parts, counts.BlockParts, counts.Plates, counts.Results, counts.Blocks,
              counts.LoneParts, counts.Groups, counts.GroupMembers, counts.PlainShapes);
  return 0;
}
