#pragma once
// The entries of a zip archive read whole through libzip, for the peers of
// bench/commands.py.

#include <zip.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

struct TZipEntry {
  std::string Name;
  std::vector<std::uint8_t> Data;
};

// Calls AEach(entry) for every entry of the archive AFileName, in archive
// order, each inflated whole into memory.
template <class TEach>
void ForEachZipEntry(const std::string& AFileName, const TEach& AEach) {
  int error = 0;
  zip_t* archive = zip_open(AFileName.c_str(), ZIP_RDONLY, &error);
  if (!archive) throw std::runtime_error("libzip cannot open " + AFileName);
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_file_t* file = zip_stat_index(archive, index, 0, &stat) == 0 ? zip_fopen_index(archive, index, 0) : nullptr;
    if (!file) {
      zip_discard(archive);
      throw std::runtime_error("libzip cannot read an entry of " + AFileName);
    }
    TZipEntry entry{stat.name, std::vector<std::uint8_t>(stat.size)};
    const zip_int64_t read = zip_fread(file, entry.Data.data(), entry.Data.size());
    zip_fclose(file);
    if (read != static_cast<zip_int64_t>(entry.Data.size())) {
      zip_discard(archive);
      throw std::runtime_error("short entry in " + AFileName);
    }
    AEach(std::move(entry));
  }
  zip_discard(archive);
}

}  // namespace bench
