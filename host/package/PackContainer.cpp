#include "host/package/PackContainer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include <zip.h>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/Limits.h"
#include "host/core/Parallel.h"
#include "host/package/PackDeflate.h"
#include "host/package/PackDirectory.h"

namespace host::inline package {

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

// The archive in AData, read only and with libzip's consistency checks,
// refused with libzip's reason when it cannot be opened.
TArchive OpenArchive(const std::vector<std::uint8_t>& AData) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* raw = zip_source_buffer_create(AData.data(), AData.size(), 0, &error);
  if (!raw) Refuse(ErrorText(error));
  TArchive archive(zip_open_from_source(raw, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!archive) {
    zip_source_free(raw);
    // libzip's own word for two entries of one name speaks of writing.
    if (zip_error_code_zip(&error) == ZIP_ER_EXISTS) {
      zip_error_fini(&error);
      Refuse("two entries have the same name");
    }
    Refuse(ErrorText(error));
  }
  zip_error_fini(&error);
  return archive;
}

// Reads an entry to its end in chunks, so that a size the archive only
// claims is never allocated up front; reading on to the end and closing is
// what makes libzip check the entry's CRC.
std::vector<std::uint8_t> ReadEntry(zip_t* AArchive, zip_uint64_t AIndex, const std::string& AName,
                                    zip_uint64_t ASize) {
  zip_file_t* file = zip_fopen_index(AArchive, AIndex, 0);
  if (!file) Refuse("entry \"" + AName + "\" cannot be opened: " + zip_strerror(AArchive));
  std::unique_ptr<zip_file_t, TFileClose> guard(file);
  std::vector<std::uint8_t> data;
  constexpr std::size_t Chunk = 1 << 20;
  for (;;) {
    const std::size_t done = data.size();
    // One byte more than recorded shows an entry that inflates beyond its size.
    const std::size_t want = static_cast<std::size_t>(std::min<zip_uint64_t>(Chunk, ASize + 1 - done));
    data.resize(done + want);
    const zip_int64_t n = zip_fread(file, data.data() + done, want);
    if (n < 0) Refuse("entry \"" + AName + "\" is damaged: " + zip_file_strerror(file));
    data.resize(done + static_cast<std::size_t>(n));
    if (n == 0 || data.size() > ASize) break;
  }
  const int closed = zip_fclose(guard.release());
  if (closed != 0) {
    zip_error_t error;
    zip_error_init_with_code(&error, closed);
    Refuse("entry \"" + AName + "\" is damaged: " + ErrorText(error));
  }
  if (data.size() != ASize) Refuse("entry \"" + AName + "\" is not of its recorded size");
  return data;
}

// What a package entry's name may not be: empty, absolute, with a drive, a
// ".." segment or a NUL byte. ARaw is the name as stored in the archive.
void CheckEntryName(std::string_view ARaw) {
  const std::string shown(ARaw.substr(0, ARaw.find('\0')));
  const auto refuse = [&shown](const char* AWhat) { Refuse("entry name \"" + shown + "\" " + AWhat); };
  if (ARaw.empty()) Refuse("an entry has an empty name");
  if (ARaw.find('\0') != std::string_view::npos) refuse("contains a NUL byte");
  if (ARaw.front() == '/' || ARaw.front() == '\\') refuse("is absolute");
  if (ARaw.size() >= 2 && ARaw[1] == ':' && std::isalpha(static_cast<unsigned char>(ARaw[0])))
    refuse("starts with a drive");
  std::size_t start = 0;
  while (start <= ARaw.size()) {
    std::size_t end = ARaw.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = ARaw.size();
    if (ARaw.substr(start, end - start) == "..") refuse("contains \"..\"");
    start = end + 1;
  }
}

// libzip names an entry by its Unicode path field when it has one, not by
// the name in its header: an entry whose two names differ is refused, so
// that what the checks saw is what the archive library opens. Names in the
// IBM PC code page, which libzip turns into UTF-8 when asked without
// ZIP_FL_ENC_RAW, still pass.
void CheckEffectiveName(zip_t* AArchive, zip_uint64_t AIndex, const std::string& ARaw) {
  const char* effective = zip_get_name(AArchive, AIndex, ZIP_FL_ENC_RAW);
  if (!effective) Refuse("entry " + std::to_string(AIndex) + " has no name: " + zip_strerror(AArchive));
  if (ARaw == effective) return;
  CheckEntryName(effective);
  Refuse("entry \"" + ARaw.substr(0, ARaw.find('\0')) + "\" names itself \"" + effective +
         "\" in its Unicode path field");
}

// Deflate never inflates more than 1032 bytes from one; an entry claiming
// more is refused when read, and is never given its claimed size up front.
constexpr std::uint64_t MaxDeflateRatio = 1032;

// An entry read on the worker threads straight from the archive's bytes:
// copied when stored, inflated when deflated, as one stream or, when its
// piece field fits it, piece by piece (PackDeflate.h). Used only for an
// entry whose size may be allocated up front. When a piece is not what it
// should be, or the CRC of the whole differs, the entry is read again
// through libzip, which then refuses it or reads it as one stream.
struct TDirectRead {
  const std::uint8_t* Compressed = nullptr;
  std::uint64_t CompressedSize = 0;
  std::uint32_t Crc = 0;
  bool Stored = false;
  TPieceLayout Layout;  // one piece of the whole entry unless it is deflated in pieces
  std::vector<std::uint32_t> Crcs;
  std::vector<char> Good;

  std::uint64_t PieceOutSize(std::size_t AIndex, std::uint64_t ASize) const {
    return std::min(Layout.PieceSize, ASize - AIndex * Layout.PieceSize);
  }
  void Read(std::size_t AIndex, std::vector<std::uint8_t>& AData) {
    if (Stored) {
      std::copy_n(Compressed, AData.size(), AData.data());
      Crcs[0] = Crc32Of(AData.data(), AData.size());
      Good[0] = 1;
      return;
    }
    const bool last = AIndex + 1 == Layout.Starts.size();
    const std::uint64_t begin = Layout.Starts[AIndex];
    const std::uint64_t end = last ? CompressedSize : Layout.Starts[AIndex + 1];
    Good[AIndex] = InflatePiece(Compressed + begin, static_cast<std::size_t>(end - begin),
                                AData.data() + AIndex * Layout.PieceSize,
                                static_cast<std::size_t>(PieceOutSize(AIndex, AData.size())), last, Crcs[AIndex]);
  }
  bool Complete(std::uint64_t ASize) const {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < Good.size(); ++i) {
      if (!Good[i]) return false;
      crc = i == 0 ? Crcs[0] : CombineCrc(crc, Crcs[i], PieceOutSize(i, ASize));
    }
    return crc == Crc;
  }
};

// The direct reading of entry AIndex (AEntry of the archive in AData), when
// its size may be allocated up front: stored, or deflated to at most
// MaxDeflateRatio times its compressed size.
std::optional<TDirectRead> DirectRead(zip_t* AArchive, zip_uint64_t AIndex, const TDirEntry& AEntry,
                                      const std::vector<std::uint8_t>& AData) {
  const bool stored = AEntry.Method == ZIP_CM_STORE;
  if (stored ? AEntry.Size != AEntry.CompressedSize
             : AEntry.Method != ZIP_CM_DEFLATE || AEntry.Size > AEntry.CompressedSize * MaxDeflateRatio)
    return std::nullopt;
  TDirectRead read;
  read.Compressed = AData.data() + AEntry.Data;
  read.CompressedSize = AEntry.CompressedSize;
  read.Crc = AEntry.Crc;
  read.Stored = stored;
  read.Layout = {std::max<std::uint64_t>(AEntry.Size, 1), {0}};
  if (!stored) {
    zip_uint16_t length = 0;
    const zip_uint8_t* field = zip_file_extra_field_get_by_id(AArchive, AIndex, PieceFieldId, 0, &length, ZIP_FL_CENTRAL);
    if (std::optional<TPieceLayout> layout = ReadPieceField(field, length, AEntry.Size, AEntry.CompressedSize))
      read.Layout = std::move(*layout);
  }
  read.Crcs.assign(read.Layout.Starts.size(), 0);
  read.Good.assign(read.Layout.Starts.size(), 0);
  return read;
}

// The DOS date and time fields of ATime (UTC).
void DosTime(std::int64_t ATime, zip_uint16_t& ADosTime, zip_uint16_t& ADosDate) {
  const std::time_t t = static_cast<std::time_t>(ATime);
  std::tm tm{};
  gmtime_r(&t, &tm);
  ADosTime = static_cast<zip_uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  ADosDate = static_cast<zip_uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

// A source that hands libzip an entry deflated already: it states the
// entry's method, sizes and CRC, so libzip copies the compressed bytes as
// they are instead of compressing them again.
struct TDeflatedSource {
  const TDeflatedEntry* Entry = nullptr;
  std::size_t Piece = 0, Offset = 0;
  zip_error_t Error;
};

zip_int64_t DeflatedSourceCommand(void* AState, void* AData, zip_uint64_t ALength, zip_source_cmd_t ACommand) {
  auto* s = static_cast<TDeflatedSource*>(AState);
  switch (ACommand) {
    case ZIP_SOURCE_OPEN:
      s->Piece = 0;
      s->Offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      auto* out = static_cast<std::uint8_t*>(AData);
      zip_uint64_t done = 0;
      while (done < ALength && s->Piece < s->Entry->Pieces.size()) {
        const std::vector<std::uint8_t>& piece = s->Entry->Pieces[s->Piece];
        const std::size_t n = static_cast<std::size_t>(std::min<zip_uint64_t>(ALength - done, piece.size() - s->Offset));
        std::copy_n(piece.data() + s->Offset, n, out + done);
        done += n;
        s->Offset += n;
        if (s->Offset == piece.size()) ++s->Piece, s->Offset = 0;
      }
      return static_cast<zip_int64_t>(done);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      if (ALength < sizeof(zip_stat_t)) {
        zip_error_set(&s->Error, ZIP_ER_INVAL, 0);
        return -1;
      }
      auto* st = static_cast<zip_stat_t*>(AData);
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
      st->size = s->Entry->Size;
      st->comp_size = s->Entry->CompressedSize();
      st->comp_method = ZIP_CM_DEFLATE;
      st->encryption_method = ZIP_EM_NONE;
      st->crc = s->Entry->Crc();
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s->Error, AData, ALength);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&s->Error);
      delete s;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&s->Error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// The source of AEntry (which must outlive it), or nullptr.
zip_source_t* DeflatedSource(const TDeflatedEntry& AEntry) {
  auto* state = new TDeflatedSource;
  state->Entry = &AEntry;
  zip_error_init(&state->Error);
  zip_source_t* source = zip_source_function_create(DeflatedSourceCommand, state, nullptr);
  if (!source) {
    zip_error_fini(&state->Error);
    delete state;
  }
  return source;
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
  const TArchive archive = OpenArchive(AData);

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > MaxPackEntries)
    Refuse("more than " + std::to_string(MaxPackEntries) + " entries");
  // The directory as the archive's bytes give it; libzip must read the very
  // same one, entry by entry.
  const std::vector<TDirEntry> directory = ReadPackDirectory(AData);
  if (directory.size() != static_cast<std::uint64_t>(count))
    Refuse("the archive library finds " + std::to_string(count) + " entries where the central directory holds " +
           std::to_string(directory.size()));
  for (const TDirEntry& e : directory) CheckEntryName(e.Name);
  // Everything the entries claim is checked before the first one is inflated.
  struct TFound {
    zip_uint64_t Index;
    std::string Name;
    zip_uint64_t Size;
    std::uint32_t Crc;
    bool Folder;
    std::optional<TDirectRead> Direct;  // with worker threads, the reading from the archive's bytes
  };
  std::vector<TFound> found;
  const int threads = WorkerThreads();
  TNameGuard names;
  std::uint64_t total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    const TDirEntry& entry = directory[i];
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
      Refuse("entry " + std::to_string(i) + " cannot be read: " + zip_strerror(archive.get()));
    std::string name = st.name;
    CheckEffectiveName(archive.get(), i, entry.Name);
    names.Add(name);
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      Refuse("entry \"" + name + "\" is encrypted");
    const zip_uint64_t recorded = ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
    if ((st.valid & recorded) != recorded || st.size != entry.Size || st.comp_size != entry.CompressedSize ||
        st.crc != entry.Crc || st.comp_method != entry.Method)
      Refuse("entry \"" + name + "\" is not what its central directory record says");
    // A folder holds nothing: no data, and no more stored bytes than an
    // empty deflate stream.
    const bool folder = name.back() == '/' || name.back() == '\\';
    if (folder && (entry.Size != 0 || entry.CompressedSize > 2 || entry.Crc != 0))
      Refuse("entry \"" + name + "\" is a folder but holds data");
    if (folder) {
      found.push_back({i, std::move(name), 0, 0, true, std::nullopt});
      continue;
    }
    if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)
      Refuse("entry \"" + name + "\" uses compression method " + std::to_string(st.comp_method) +
             " (only stored and deflated entries are read)");
    if (st.size > MaxPackEntrySize)
      Refuse("entry \"" + name + "\" is larger than the limit of " + std::to_string(MaxPackEntrySize >> 20) +
             " MiB");
    total += st.size;
    if (total > MaxPackTotalSize)
      Refuse("the entries are larger than the limit of " + std::to_string(MaxPackTotalSize >> 20) + " MiB in all");
    if (total > std::max<std::uint64_t>(PackInflationFloor, MaxPackInflation * AData.size()))
      Refuse("the entries inflate to more than " + std::to_string(MaxPackInflation) +
             " times the size of the package");
    std::optional<TDirectRead> direct = threads > 1 ? DirectRead(archive.get(), i, entry, AData) : std::nullopt;
    found.push_back({i, std::move(name), st.size, st.crc, false, std::move(direct)});
  }
  // With worker threads the entries are read straight from the archive's
  // bytes side by side, the largest first; what that cannot read is read
  // through libzip afterwards, in archive order, so the refusal is the one
  // of the first damaged entry in archive order, as on one thread.
  std::vector<TPackEntry> entries(found.size());
  std::vector<std::function<void()>> work;
  std::vector<std::size_t> bySize(found.size());
  for (std::size_t i = 0; i < bySize.size(); ++i) bySize[i] = i;
  std::stable_sort(bySize.begin(), bySize.end(),
                   [&found](std::size_t A, std::size_t B) { return found[A].Size > found[B].Size; });
  for (const std::size_t i : bySize) {
    if (!found[i].Direct) continue;
    entries[i].Data.resize(static_cast<std::size_t>(found[i].Size));
    for (std::size_t k = 0; k < found[i].Direct->Good.size(); ++k)
      work.emplace_back([&found, &entries, i, k] { found[i].Direct->Read(k, entries[i].Data); });
  }
  RunParallel(work, threads);
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (!found[i].Folder && !(found[i].Direct && found[i].Direct->Complete(found[i].Size))) {
      entries[i].Data.clear();
      entries[i].Data.shrink_to_fit();
      entries[i].Data = ReadEntry(archive.get(), found[i].Index, found[i].Name, found[i].Size);
    }
    entries[i].Name = std::move(found[i].Name);
    entries[i].Crc = found[i].Crc;
    entries[i].Folder = found[i].Folder;
  }
  return entries;
}

std::int64_t PackTimestamp() {
  std::int64_t t = DosEpoch;
  const std::string setting = AppSys().GetSetting(settings::PackTimestamp);
  if (!setting.empty()) {
    const char* begin = setting.data();
    const char* end = begin + setting.size();
    std::int64_t value = 0;
    const auto r = std::from_chars(begin, end, value);
    if (r.ec == std::errc() && r.ptr == end) t = value;
  }
  return std::clamp(t, DosEpoch, DosLast);
}

std::vector<std::uint8_t> WritePackContainer(const std::vector<TPackEntry>& AEntries) {
  std::vector<TPackEntryRef> refs;
  refs.reserve(AEntries.size());
  for (const TPackEntry& e : AEntries) refs.push_back({e.Name, &e.Data, nullptr});
  return WritePackContainerFrom(refs);
}

std::vector<std::uint8_t> WritePackContainerFrom(const std::vector<TPackEntryRef>& AEntries) {
  TNameGuard names;
  for (const TPackEntryRef& e : AEntries) names.Add(e.Name);
  // what is not deflated yet, on the worker threads, the largest pieces first
  std::vector<TDeflatedEntry> deflated(AEntries.size());
  std::vector<std::function<void()>> work;
  for (std::size_t i = 0; i < AEntries.size(); ++i)
    if (!AEntries[i].Deflated) AddDeflateWork(AEntries[i].Data->data(), AEntries[i].Data->size(), deflated[i], work);
  RunParallel(work, WorkerThreads());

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
  for (std::size_t n = 0; n < AEntries.size(); ++n) {
    const TPackEntryRef& e = AEntries[n];
    const TDeflatedEntry& entry = e.Deflated ? *e.Deflated : deflated[n];
    zip_source_t* data = DeflatedSource(entry);
    if (!data) fail(e.Name);
    const zip_int64_t index = zip_file_add(archive.get(), e.Name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(data);
      fail(e.Name);
    }
    const auto i = static_cast<zip_uint64_t>(index);
    const std::vector<std::uint8_t> field = entry.PieceField();
    if (zip_file_set_dostime(archive.get(), i, dosTime, dosDate, 0) != 0 ||
        zip_file_set_external_attributes(archive.get(), i, 0, ZIP_OPSYS_UNIX, 0100644U << 16) != 0 ||
        (!field.empty() && zip_file_extra_field_set(archive.get(), i, PieceFieldId, ZIP_EXTRA_FIELD_NEW, field.data(),
                                                    static_cast<zip_uint16_t>(field.size()), ZIP_FL_CENTRAL) != 0))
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

}  // namespace host::package