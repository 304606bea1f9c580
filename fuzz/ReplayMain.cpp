// Runs a fuzz target over files instead of generated inputs, so that builds
// without libFuzzer (g++) replay the seed and regression corpora under CTest.
// Every argument is a file or a folder (read recursively, dot files skipped);
// a folder that does not exist is skipped, so an empty corpus is no error.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

bool Hidden(const fs::path& APath) { return APath.filename().string().starts_with("."); }

void Collect(const fs::path& AArg, std::vector<fs::path>& AFiles) {
  std::error_code ec;
  if (fs::is_regular_file(AArg, ec)) {
    AFiles.push_back(AArg);
    return;
  }
  if (!fs::is_directory(AArg, ec)) return;
  for (auto it = fs::recursive_directory_iterator(AArg, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (Hidden(it->path())) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) AFiles.push_back(it->path());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) Collect(argv[i], files);
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replay %s (%zu bytes)\n", file.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("replayed %zu inputs\n", files.size());
  return 0;
}
