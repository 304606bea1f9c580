#include "host/PackContainer.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>

#include <zip.h>

#include "host/Exceptions.h"

namespace host {

namespace {

constexpr std::int64_t DosEpoch = 315532800;    // 1980-01-01 00:00:00 UTC
constexpr std::int64_t DosLast = 4354819199;    // 2107-12-31 23:59:59 UTC

[[noreturn]] void Refuse(const std::string& AWhat) { throw ENrpPackage("Not a valid package: " + AWhat); }

std::string ErrorText(zip_error_t& AError) {
  std::string text = zip_error_strerror(&AError);
  zip_error_fini(&AError);
  return text;
}

struct TArchiveDiscard {
  void operator()(zip_t* AArchive) const { zip_discard(AArchive); }
};
using TArchive = std::unique_ptr<zip_t, TArchiveDiscard>;

struct TFileClose {
  void operator()(zip_file_t* AFile) const { zip_fclose(AFile); }
};

struct TSourceFree {
  void operator()(zip_source_t* ASource) const { zip_source_free(ASource); }
};
using TSource = std::unique_ptr<zip_source_t, TSourceFree>;

// Refuses a second entry whose normalised name was seen before.
class TNameGuard {
 public:
  void Add(const std::string& AName) {
    if (!FSeen.insert(NormalisedEntryName(AName)).second) Refuse("entry \"" + AName + "\" appears twice");
  }

 private:
  std::set<std::string> FSeen;
};

std::vector<std::uint8_t> ReadEntry(zip_t* AArchive, zip_uint64_t AIndex, const std::string& AName,
                                    zip_uint64_t ASize) {
  std::unique_ptr<zip_file_t, TFileClose> file(zip_fopen_index(AArchive, AIndex, 0));
  if (!file) Refuse("entry \"" + AName + "\" cannot be opened: " + zip_strerror(AArchive));
  std::vector<std::uint8_t> data(static_cast<std::size_t>(ASize));
  std::size_t done = 0;
  while (done < data.size()) {
    const zip_int64_t n = zip_fread(file.get(), data.data() + done, data.size() - done);
    if (n < 0) Refuse("entry \"" + AName + "\" is damaged: " + zip_file_strerror(file.get()));
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Reading on to the end is what makes libzip check the entry's CRC.
  std::uint8_t extra;
  const zip_int64_t tail = zip_fread(file.get(), &extra, 1);
  if (tail < 0) Refuse("entry \"" + AName + "\" is damaged: " + zip_file_strerror(file.get()));
  if (done != data.size() || tail != 0) Refuse("entry \"" + AName + "\" is not of its recorded size");
  return data;
}

// The DOS date and time fields of ATime (UTC).
void DosTime(std::int64_t ATime, zip_uint16_t& ADosTime, zip_uint16_t& ADosDate) {
  const std::time_t t = static_cast<std::time_t>(ATime);
  std::tm tm{};
  gmtime_r(&t, &tm);
  ADosTime = static_cast<zip_uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  ADosDate = static_cast<zip_uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

}  // namespace

std::string NormalisedEntryName(std::string_view AName) {
  std::string name;
  for (char c : AName) name += c == '\\' ? '/' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  std::string out;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string_view segment(name.data() + start, end - start);
    if (!segment.empty() && segment != ".") {
      if (!out.empty()) out += '/';
      out += segment;
    }
    start = end + 1;
  }
  return out;
}

std::vector<TPackEntry> ReadPackContainer(const std::vector<std::uint8_t>& AData) {
  // libzip takes an empty file for an empty archive; a package is never empty.
  if (AData.empty()) Refuse("the file is empty");
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* raw = zip_source_buffer_create(AData.data(), AData.size(), 0, &error);
  if (!raw) Refuse(ErrorText(error));
  TArchive archive(zip_open_from_source(raw, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!archive) {
    zip_source_free(raw);
    Refuse(ErrorText(error));
  }
  zip_error_fini(&error);

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > MaxPackEntries)
    Refuse("more than " + std::to_string(MaxPackEntries) + " entries");
  std::vector<TPackEntry> entries;
  TNameGuard names;
  std::uint64_t total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE))
      Refuse("entry " + std::to_string(i) + " cannot be read: " + zip_strerror(archive.get()));
    std::string name = st.name;
    names.Add(name);
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) continue;  // a folder
    if (st.size > MaxPackEntrySize) Refuse("entry \"" + name + "\" is larger than the limit");
    total += st.size;
    if (total > MaxPackTotalSize) Refuse("entries larger than the limit in all");
    entries.push_back({name, ReadEntry(archive.get(), i, name, st.size)});
  }
  return entries;
}

std::int64_t PackTimestamp() {
  std::int64_t t = DosEpoch;
  if (const char* env = std::getenv("SOURCE_DATE_EPOCH")) {
    const char* end = env + std::char_traits<char>::length(env);
    std::int64_t value = 0;
    const auto r = std::from_chars(env, end, value);
    if (r.ec == std::errc() && r.ptr == end && r.ptr != env) t = value;
  }
  return std::clamp(t, DosEpoch, DosLast);
}

std::vector<std::uint8_t> WritePackContainer(const std::vector<TPackEntry>& AEntries) {
  TNameGuard names;
  for (const TPackEntry& e : AEntries) names.Add(e.Name);
  zip_uint16_t dosTime = 0, dosDate = 0;
  DosTime(PackTimestamp(), dosTime, dosDate);

  zip_error_t error;
  zip_error_init(&error);
  TSource target(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!target) throw ENrpPackage("Cannot create a package: " + ErrorText(error));
  zip_source_keep(target.get());  // the archive's close must not free what it wrote
  TArchive archive(zip_open_from_source(target.get(), ZIP_TRUNCATE, &error));
  if (!archive) {
    zip_source_free(target.get());
    throw ENrpPackage("Cannot create a package: " + ErrorText(error));
  }
  zip_error_fini(&error);
  const auto fail = [&archive](const std::string& AName) {
    throw ENrpPackage("Cannot store package entry \"" + AName + "\": " + zip_strerror(archive.get()));
  };
  for (const TPackEntry& e : AEntries) {
    zip_source_t* data = zip_source_buffer(archive.get(), e.Data.data(), e.Data.size(), 0);
    if (!data) fail(e.Name);
    const zip_int64_t index = zip_file_add(archive.get(), e.Name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(data);
      fail(e.Name);
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive.get(), i, ZIP_CM_DEFLATE, PackDeflateLevel) != 0 ||
        zip_file_set_dostime(archive.get(), i, dosTime, dosDate, 0) != 0 ||
        zip_file_set_external_attributes(archive.get(), i, 0, ZIP_OPSYS_UNIX, 0100644U << 16) != 0)
      fail(e.Name);
  }
  if (zip_close(archive.get()) != 0) fail("(archive)");
  archive.release();  // closed

  if (zip_source_open(target.get()) != 0) throw ENrpPackage("Cannot read back the package written");
  std::vector<std::uint8_t> out;
  std::uint8_t buffer[64 * 1024];
  for (zip_int64_t n; (n = zip_source_read(target.get(), buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      zip_source_close(target.get());
      throw ENrpPackage("Cannot read back the package written");
    }
    out.insert(out.end(), buffer, buffer + n);
  }
  zip_source_close(target.get());
  return out;
}

}  // namespace host
