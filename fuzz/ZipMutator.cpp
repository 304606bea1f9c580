// A libFuzzer mutator for packages. Byte mutations of a ZIP almost always
// break an entry's CRC, so the reader refuses them before it reads any
// content. Half the time this mutator instead changes the content of one
// entry and writes the archive anew (stored, CRCs right), so that the
// readers behind the container see mutated XML too.

#include <zip.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* AData, std::size_t ASize, std::size_t AMaxSize);

namespace {

using Bytes = std::vector<std::uint8_t>;
using Entries = std::vector<std::pair<std::string, Bytes>>;

bool ReadEntries(const std::uint8_t* AData, std::size_t ASize, Entries& AOut) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(AData, ASize, 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!archive) {
    if (source) zip_source_free(source);
    zip_error_fini(&error);
    return false;
  }
  bool ok = true;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; ok && i < count && i < 64; ++i) {
    zip_stat_t st;
    zip_file_t* file = nullptr;
    ok = zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) == 0 && st.size < (1u << 20) &&
         (file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0)) != nullptr;
    if (!ok) break;
    Bytes content(static_cast<std::size_t>(st.size));
    ok = zip_fread(file, content.data(), content.size()) == static_cast<zip_int64_t>(content.size());
    zip_fclose(file);
    AOut.emplace_back(st.name, std::move(content));
  }
  zip_discard(archive);
  zip_error_fini(&error);
  return ok && !AOut.empty();
}

bool WriteEntries(const Entries& AEntries, Bytes& AOut) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!buffer) return false;
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  bool ok = archive != nullptr;
  for (const auto& [name, content] : AEntries) {
    if (!ok) break;
    zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t index = data ? zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0 && data) zip_source_free(data);
    ok = index >= 0 && zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) == 0;
  }
  if (archive) {
    if (ok)
      ok = zip_close(archive) == 0;
    else
      zip_discard(archive);
  }
  zip_stat_t st;
  if (ok && zip_source_open(buffer) == 0) {
    ok = zip_source_stat(buffer, &st) == 0;
    if (ok) {
      AOut.resize(static_cast<std::size_t>(st.size));
      ok = zip_source_read(buffer, AOut.data(), AOut.size()) == static_cast<zip_int64_t>(AOut.size());
    }
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  zip_error_fini(&error);
  return ok;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* AData, std::size_t ASize, std::size_t AMaxSize,
                                              unsigned int ASeed) {
  std::minstd_rand random(ASeed);
  Entries entries;
  if (random() % 2 == 0 || !ReadEntries(AData, ASize, entries)) return LLVMFuzzerMutate(AData, ASize, AMaxSize);
  Bytes& content = entries[random() % entries.size()].second;
  const std::size_t room = content.size() + 256;
  content.resize(room);
  content.resize(LLVMFuzzerMutate(content.data(), room - 256, room));
  Bytes archive;
  if (!WriteEntries(entries, archive) || archive.size() > AMaxSize) return LLVMFuzzerMutate(AData, ASize, AMaxSize);
  std::memcpy(AData, archive.data(), archive.size());
  return archive.size();
}
