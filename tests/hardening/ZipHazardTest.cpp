// Hostile ZIP packages: every one is refused with a message, through the
// container and through the registered package reader, and the document it
// was read into keeps what it held. The archives are built byte by byte here,
// so that each case states exactly which header lies.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/core/Streams.h"
#include "host/model/Document.h"
#include "host/package/CertProvider.h"
#include "host/package/PackContainer.h"
#include "host/shapes/ShapeLine.h"
#include "plugin/packages/Registration.h"
#include "tests/support/Throws.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

TBytes Bytes(const std::string& AText) { return {AText.begin(), AText.end()}; }

// The fields of one entry's local or central header.
struct THeader {
  std::string Name;
  std::uint16_t Flags = 0, Method = 0;
  std::uint32_t Crc = 0, Stored = 0, Size = 0;
  std::string Extra;  // extra fields, as stored
};

// One entry as written: its two headers (equal unless a case makes them
// differ) and stored bytes. At >= 0 writes no local header and data but
// points the central header at that offset.
struct TRawEntry {
  THeader Local, Central;
  TBytes Data;
  std::int64_t At = -1;
  TBytes After;  // bytes after its data that belong to no entry
};

// An archive as its parts; Build() lays it out.
struct TRawZip {
  std::vector<TRawEntry> Entries;
  std::int64_t CentralShift = 0;  // added to the recorded central directory offset
  TBytes Before;                  // bytes before the first entry (offsets count them)
  TBytes Comment;                 // the archive comment

  TBytes Build() const {
    TBytes out = Before;
    const auto le = [&out](std::uint64_t AValue, int ABytes) {
      for (int i = 0; i < ABytes; ++i) out.push_back(static_cast<std::uint8_t>(AValue >> (8 * i)));
    };
    const auto header = [&](const THeader& H) {
      le(20, 2), le(H.Flags, 2), le(H.Method, 2), le(0, 4), le(H.Crc, 4), le(H.Stored, 4), le(H.Size, 4);
      le(H.Name.size(), 2), le(H.Extra.size(), 2);
    };
    std::vector<std::uint32_t> offsets;
    for (const TRawEntry& e : Entries) {
      if (e.At >= 0) {
        offsets.push_back(static_cast<std::uint32_t>(e.At));
        continue;
      }
      offsets.push_back(static_cast<std::uint32_t>(out.size()));
      le(0x04034b50, 4), header(e.Local);
      out.insert(out.end(), e.Local.Name.begin(), e.Local.Name.end());
      out.insert(out.end(), e.Local.Extra.begin(), e.Local.Extra.end());
      out.insert(out.end(), e.Data.begin(), e.Data.end());
      out.insert(out.end(), e.After.begin(), e.After.end());
    }
    const std::size_t central = out.size();
    for (std::size_t i = 0; i < Entries.size(); ++i) {
      const THeader& h = Entries[i].Central;
      le(0x02014b50, 4), le(20, 2), header(h), le(0, 2), le(0, 2), le(0, 2), le(0, 4), le(offsets[i], 4);
      out.insert(out.end(), h.Name.begin(), h.Name.end());
      out.insert(out.end(), h.Extra.begin(), h.Extra.end());
    }
    const std::size_t centralSize = out.size() - central;
    le(0x06054b50, 4), le(0, 4), le(Entries.size(), 2), le(Entries.size(), 2), le(centralSize, 4);
    le(static_cast<std::uint64_t>(static_cast<std::int64_t>(central) + CentralShift), 4), le(Comment.size(), 2);
    out.insert(out.end(), Comment.begin(), Comment.end());
    return out;
  }
};

std::uint32_t Crc(const TBytes& AData) {
  return static_cast<std::uint32_t>(crc32(0, AData.data(), static_cast<uInt>(AData.size())));
}

// Raw deflate of ACount copies of AData.
TBytes Deflate(const TBytes& AData, std::size_t ACount = 1) {
  z_stream z{};
  deflateInit2(&z, 1, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  TBytes out(1 << 16);
  std::size_t done = 0;
  for (std::size_t i = 0; i <= ACount; ++i) {
    z.next_in = const_cast<Bytef*>(AData.data());
    z.avail_in = i < ACount ? static_cast<uInt>(AData.size()) : 0;
    const int flush = i < ACount ? Z_NO_FLUSH : Z_FINISH;
    do {
      if (out.size() - done < (1 << 15)) out.resize(out.size() * 2);
      z.next_out = out.data() + done;
      z.avail_out = static_cast<uInt>(out.size() - done);
      deflate(&z, flush);
      done = out.size() - z.avail_out;
    } while (z.avail_in > 0 || (flush == Z_FINISH && z.avail_out == 0));
  }
  deflateEnd(&z);
  out.resize(done);
  return out;
}

TRawEntry Stored(const std::string& AName, const TBytes& AData) {
  const THeader h{
      AName, 0, 0, Crc(AData), static_cast<std::uint32_t>(AData.size()), static_cast<std::uint32_t>(AData.size()), {}};
  return {h, h, AData, -1, {}};
}

TRawEntry Deflated(const std::string& AName, const TBytes& AData) {
  TRawEntry e = Stored(AName, AData);
  e.Data = Deflate(AData);
  e.Local.Method = e.Central.Method = 8;
  e.Local.Stored = e.Central.Stored = static_cast<std::uint32_t>(e.Data.size());
  return e;
}

// A well-formed package of three entries that the cases spoil.
TRawZip SoundZip() {
  return {{Stored("Document.xml", Bytes("<Document><DocVersion Major=\"1\"/></Document>")),
           Deflated("Parts/Shapes2D", Bytes("<Part><Line/><Line/><Line/></Part>")),
           Stored("Parts/Blocks", Bytes("<Part/>"))},
          0, {}, {}};
}

// The message a container refusal carries, "" when it read the archive.
std::string ContainerRefusal(const TBytes& AZip) {
  return tests::ThrownMessage<host::ENrpPackage>([&] { host::ReadPackContainer(AZip); });
}

// Loads AZip through the registered ".nsds" reader into a document holding
// one line; ARefusal gets the message, and the result tells whether the
// document still holds just that line afterwards (or what was read).
bool LoadThroughReader(const TBytes& AZip, std::string& ARefusal) {
  static const bool started = (plugin::packages::Initialize(), true);
  (void)started;
  host::TCADNestDocument doc;
  doc.Technical().SetMaterialName("before");
  doc.MainPortion().GetShapes().Add(std::make_unique<host::TGksLine>(host::TPoint2D{0, 0}, host::TPoint2D{1, 1}));
  const host::TCADReaderClass* cls = host::CADReaders().FindClass(".nsds");
  if (!cls) throw std::runtime_error("no .nsds reader registered");
  std::unique_ptr<host::TCADReader> reader = cls->Create(&doc);
  host::TMemoryStream stream(AZip.data(), AZip.size());
  ARefusal.clear();
  try {
    reader->LoadFromStream(stream, ".nsds");
    return true;
  } catch (const host::ENrpPackage& e) {
    ARefusal = e.what();
  } catch (const host::Exception& e) {
    ARefusal = std::string("(not a package error) ") + e.what();
  }
  return doc.Technical().GetMaterialName() == "before" && doc.MainPortion().GetShapes().GetCount() == 1;
}

struct THazard {
  const char* Class;
  const char* Name;
  std::function<TBytes()> Make;
  const char* Message;  // a part of the refusal
};

TBytes Spoilt(const std::function<void(TRawZip&)>& AChange) {
  TRawZip zip = SoundZip();
  AChange(zip);
  return zip.Build();
}

// The entry AEntry of the sound package with a Unicode path field (0x7075)
// that names it AName, in its central header or in both headers.
TBytes UnicodePath(std::size_t AEntry, const std::string& AName, bool ALocalToo) {
  return Spoilt([&](TRawZip& Z) {
    THeader& h = Z.Entries[AEntry].Central;
    const std::uint32_t crc = Crc(Bytes(h.Name));
    std::string field;
    const auto le = [&field](std::uint64_t AValue, int ABytes) {
      for (int i = 0; i < ABytes; ++i) field += static_cast<char>(AValue >> (8 * i));
    };
    le(0x7075, 2), le(1 + 4 + AName.size(), 2), le(1, 1), le(crc, 4);
    field += AName;
    h.Extra = field;
    if (ALocalToo) Z.Entries[AEntry].Local.Extra = field;
  });
}

// The sound package with ACount entries that each inflate to AMiB MiB of
// zeros, after a stored entry of APaddingMiB MiB.
TBytes Bombs(int ACount, std::uint32_t AMiB, std::uint32_t APaddingMiB) {
  static const TBytes zeros(1 << 20, 0);
  TRawZip z = SoundZip();
  if (APaddingMiB > 0) z.Entries.push_back(Stored("Parts/Padding", TBytes(APaddingMiB << 20, 0)));
  const TBytes data = Deflate(zeros, AMiB);
  for (int i = 0; i < ACount; ++i) {
    TRawEntry e = Deflated("Parts/Bomb" + std::to_string(i), {});
    e.Data = data;
    e.Local.Stored = e.Central.Stored = static_cast<std::uint32_t>(data.size());
    e.Local.Size = e.Central.Size = AMiB << 20;
    z.Entries.push_back(e);
  }
  return z.Build();
}

// Names under which an entry is refused.
TBytes Named(const std::string& AName) {
  return Spoilt([&](TRawZip& Z) { Z.Entries[2].Local.Name = Z.Entries[2].Central.Name = AName; });
}

const std::vector<THazard>& Hazards() {
  static const TBytes zeros(1 << 20, 0);
  static const std::vector<THazard> table = {
      {"central directory misplaced", "central directory outside the file",
       [] { return Spoilt([](TRawZip& Z) { Z.CentralShift = 1 << 20; }); }, "Not a valid package"},
      {"central directory misplaced", "central directory before its place",
       [] { return Spoilt([](TRawZip& Z) { Z.CentralShift = -7; }); }, "Not a valid package"},
      {"headers disagree", "local name differs from central",
       [] { return Spoilt([](TRawZip& Z) { Z.Entries[1].Local.Name = "Parts/Shapes2X"; }); }, "Not a valid package"},
      {"headers disagree", "local method differs from central",
       [] { return Spoilt([](TRawZip& Z) { Z.Entries[2].Local.Method = 8; }); }, "Not a valid package"},
      {"headers disagree", "local CRC differs from central",
       [] { return Spoilt([](TRawZip& Z) { Z.Entries[0].Local.Crc ^= 1; }); }, "Not a valid package"},
      {"CRC mismatch", "CRC wrong in the first entry (stored)",
       [] { return Spoilt([](TRawZip& Z) { Z.Entries[0].Local.Crc = Z.Entries[0].Central.Crc ^= 1; }); },
       "\"Document.xml\" is damaged"},
      {"CRC mismatch", "CRC wrong in a deflated entry",
       [] { return Spoilt([](TRawZip& Z) { Z.Entries[1].Local.Crc = Z.Entries[1].Central.Crc ^= 1; }); },
       "\"Parts/Shapes2D\" is damaged"},
      {"CRC mismatch", "CRC wrong in the last entry",
       [] { return Spoilt([](TRawZip& Z) { Z.Entries[2].Local.Crc = Z.Entries[2].Central.Crc ^= 1; }); },
       "\"Parts/Blocks\" is damaged"},
      {"sizes lie", "declared size smaller than the inflated data",
       [] { return Spoilt([](TRawZip& Z) { Z.Entries[1].Local.Size = Z.Entries[1].Central.Size -= 5; }); },
       "Parts/Shapes2D"},
      {"sizes lie", "declared size larger than the inflated data",
       [] { return Spoilt([](TRawZip& Z) { Z.Entries[1].Local.Size = Z.Entries[1].Central.Size += 5; }); },
       "Parts/Shapes2D"},
      {"sizes lie", "stored size larger than the file",
       [] { return Spoilt([](TRawZip& Z) { Z.Entries[2].Local.Stored = Z.Entries[2].Central.Stored = 1 << 24; }); },
       "Not a valid package"},
      {"zip bomb", "an entry inflating past the entry limit",
       [] {
         TRawZip z = SoundZip();
         z.Entries.push_back(Deflated("Parts/Bomb", {}));
         TRawEntry& bomb = z.Entries.back();
         bomb.Data = Deflate(zeros, host::MaxPackEntrySize / zeros.size() + 1);
         bomb.Local.Stored = bomb.Central.Stored = static_cast<std::uint32_t>(bomb.Data.size());
         bomb.Local.Size = bomb.Central.Size = static_cast<std::uint32_t>(host::MaxPackEntrySize + zeros.size());
         return z.Build();
       },
       "larger than the limit of 256 MiB"},
      {"zip bomb", "an entry inflating past its small declared size",
       [] {
         TRawZip z = SoundZip();
         z.Entries.push_back(Deflated("Parts/Bomb", {}));
         TRawEntry& bomb = z.Entries.back();
         bomb.Data = Deflate(zeros, 64);
         bomb.Local.Stored = bomb.Central.Stored = static_cast<std::uint32_t>(bomb.Data.size());
         bomb.Local.Size = bomb.Central.Size = 100;
         return z.Build();
       },
       "\"Parts/Bomb\""},
      {"two names", "a Unicode path leaving the folder", [] { return UnicodePath(2, "../../x", true); }, "\"..\""},
      {"two names", "an absolute Unicode path", [] { return UnicodePath(2, "/abs/x", true); }, "is absolute"},
      {"two names", "a Unicode path naming another entry",
       [] { return UnicodePath(2, "Parts/Other", true); }, "names itself \"Parts/Other\" in its Unicode path field"},
      {"two names", "a Unicode path in the central header only",
       [] { return UnicodePath(2, "../../x", false); }, "Not a valid package"},
      {"zip bomb", "entries inflating past 64 times the package", [] { return Bombs(4, 20, 0); },
       "64 times the size of the package"},
      // a package large enough that its inflation stays within the ratio
      {"zip bomb", "entries inflating past the total limit", [] { return Bombs(3, 200, 9); }, "in all"},
      {"overlapping entries", "an entry whose data hold another entry",
       [] {
         // "Parts/Outer" stores the local header and data of "Parts/Inner":
         // both are consistent, and the inner bytes are inflated twice.
         const TRawEntry inner = Deflated("Parts/Inner", TBytes(4096, 'x'));
         TBytes quoted = TRawZip{{inner}, 0, {}, {}}.Build();
         quoted.resize(30 + inner.Local.Name.size() + inner.Data.size());
         TRawZip z = SoundZip();
         std::size_t localEnd = 0;
         for (const TRawEntry& e : z.Entries) localEnd += 30 + e.Local.Name.size() + e.Data.size();
         z.Entries.push_back(Stored("Parts/Outer", quoted));
         TRawEntry twin = inner;
         twin.At = static_cast<std::int64_t>(localEnd + 30 + std::string("Parts/Outer").size());
         z.Entries.push_back(twin);
         return z.Build();
       },
       "overlaps"},
      {"bytes of no entry", "a script before the first entry",
       [] { return Spoilt([](TRawZip& Z) { Z.Before = Bytes("#!/bin/sh\n"); }); },
       "10 bytes before the first entry, \"Document.xml\", belong to no entry"},
      {"bytes of no entry", "bytes between two entries",
       [] { return Spoilt([](TRawZip& Z) { Z.Entries[0].After = Bytes("hidden"); }); },
       "6 bytes between entry \"Document.xml\" and entry \"Parts/Shapes2D\" belong to no entry"},
      {"two end records", "another archive's end record in the comment",
       [] { return Spoilt([](TRawZip& Z) { Z.Comment = TRawZip{{}, 0, {}, {}}.Build(); }); }, "the archive has two end records"},
      {"folder with data", "a folder entry holding data",
       [] { return Spoilt([](TRawZip& Z) { Z.Entries.push_back(Stored("Parts/Dir/", Bytes("<Part/>"))); }); },
       "entry \"Parts/Dir/\" is a folder but holds data"},
      {"duplicate names", "same name twice",
       [] { return Spoilt([](TRawZip& Z) { Z.Entries.push_back(Z.Entries[1]); }); }, "two entries have the same name"},
      {"duplicate names", "same name after case folding", [] { return Named("PARTS/shapes2d"); }, "appears twice"},
      {"duplicate names", "same name after turning \\ into /", [] { return Named("Parts\\Shapes2D"); },
       "appears twice"},
      {"duplicate names", "same name after dropping ./", [] { return Named("./Parts/./Shapes2D"); }, "appears twice"},
      {"unsafe names", "absolute name", [] { return Named("/etc/passwd"); }, "is absolute"},
      {"unsafe names", "absolute name with \\", [] { return Named("\\Parts\\Blocks"); }, "is absolute"},
      {"unsafe names", "name with ..", [] { return Named("Parts/../../Blocks"); }, "contains \"..\""},
      {"unsafe names", "name with ..\\", [] { return Named("Parts\\..\\Blocks"); }, "contains \"..\""},
      {"unsafe names", "name with a drive", [] { return Named("C:Parts/Blocks"); }, "starts with a drive"},
      {"unsafe names", "name with a NUL byte", [] { return Named(std::string("Parts/Blocks\0.exe", 17)); },
       "contains a NUL byte"},
      {"unsafe names", "empty name", [] { return Named(""); }, "an entry has an empty name"},
      {"compression", "unsupported compression",
       [] { return Spoilt([](TRawZip& Z) { Z.Entries[2].Local.Method = Z.Entries[2].Central.Method = 12; }); },
       "compression method 12"},
      {"compression", "unknown compression",
       [] { return Spoilt([](TRawZip& Z) { Z.Entries[2].Local.Method = Z.Entries[2].Central.Method = 77; }); },
       "Not a valid package"},
      {"encryption", "encrypted entry",
       [] { return Spoilt([](TRawZip& Z) { Z.Entries[2].Local.Flags = Z.Entries[2].Central.Flags = 1; }); },
       "encrypted"},
  };
  return table;
}

TEST(ZipHazard, TheSoundFixtureIsRead) {
  std::string refusal;
  EXPECT_EQ(ContainerRefusal(SoundZip().Build()), "");
  EXPECT_TRUE(LoadThroughReader(SoundZip().Build(), refusal));
  EXPECT_EQ(refusal, "");
}

TEST(ZipHazard, EveryHazardIsRefusedAndTheDocumentKept) {
  std::set<std::string> classes;
  for (const THazard& h : Hazards()) {
    SCOPED_TRACE(h.Name);
    const TBytes zip = h.Make();
    const std::string refusal = ContainerRefusal(zip);
    EXPECT_NE(refusal, "");
    EXPECT_NE(refusal.find(h.Message), std::string::npos) << refusal;
    std::string readerRefusal;
    EXPECT_TRUE(LoadThroughReader(zip, readerRefusal));
    EXPECT_EQ(readerRefusal, refusal);
    if (!refusal.empty()) classes.insert(h.Class);
  }
  std::cout << "[ZIP hazard classes refused: " << classes.size() << " in " << Hazards().size()
            << " cases; truncation is tested apart]\n";
}

// A signed version-2 package with a second "Shapes2D" that differs: neither
// may be the one checked while the other is read.
TEST(ZipHazard, ASignedPackageWithTwoShapesPartsIsRefused) {
  static const bool started = (plugin::packages::Initialize(), true);
  (void)started;
  host::AppSys().SetSetting(host::settings::SigningKey, NESTIO_DEV_SIGNING_KEY);
  host::OfferFileCertProvider();
  host::TCADNestDocument doc;
  doc.MainPortion().GetShapes().Add(std::make_unique<host::TGksLine>(host::TPoint2D{0, 0}, host::TPoint2D{2, 3}));
  host::TMemoryStream saved;
  host::CADWriters().FindClass(".nsds")->Create(&doc)->SaveToStream(saved, ".nsds");
  std::vector<host::TPackEntry> entries = host::ReadPackContainer(saved.Data());
  std::string refusal;
  EXPECT_TRUE(LoadThroughReader(saved.Data(), refusal)) << refusal;  // as saved: read

  for (const std::string twin : {"Parts/Shapes2D", "parts/shapes2d", "Parts\\Shapes2D", "./Parts/Shapes2D"}) {
    TRawZip zip;
    for (const host::TPackEntry& e : entries) zip.Entries.push_back(Stored(e.Name, e.Data));
    zip.Entries.push_back(Stored(twin, Bytes("<Part/>")));
    for (bool twinFirst : {false, true}) {
      if (twinFirst) std::rotate(zip.Entries.begin(), zip.Entries.end() - 1, zip.Entries.end());
      SCOPED_TRACE(twin + (twinFirst ? " first" : " last"));
      EXPECT_TRUE(LoadThroughReader(zip.Build(), refusal));
      EXPECT_NE(refusal.find("Not a valid package"), std::string::npos) << refusal;
    }
  }
  host::AppSys().SetSetting(host::settings::SigningKey, "");
}

// Every prefix of a small package, through both paths.
TEST(ZipHazard, EveryTruncationIsRefused) {
  const TBytes zip = SoundZip().Build();
  for (std::size_t n = 0; n < zip.size(); ++n) {
    const TBytes part(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(n));
    std::string refusal;
    EXPECT_NE(ContainerRefusal(part), "") << n;
    EXPECT_TRUE(LoadThroughReader(part, refusal)) << n;
    EXPECT_NE(refusal, "") << n;
  }
}

// Archives of a ZIP library's regression suite: each opens or is refused
// with a message; none of them is a package of ours, so the reader refuses
// all of them.
TEST(ZipHazard, PublicArchivesOpenOrAreRefused) {
  const std::filesystem::path dir = std::filesystem::path(NESTIO_VECTORS_DIR) / "zip" / "archives";
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  int opened = 0, refused = 0;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    if (file.path().extension() != ".zip") continue;
    SCOPED_TRACE(file.path().filename().string());
    std::ifstream in(file.path(), std::ios::binary);
    const TBytes zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string container = ContainerRefusal(zip);
    (container.empty() ? opened : refused) += 1;
    std::string refusal;
    EXPECT_TRUE(LoadThroughReader(zip, refusal));
    EXPECT_NE(refusal, "");
    EXPECT_EQ(refusal.find("(not a package error)"), std::string::npos) << refusal;
    if (!container.empty()) {
      EXPECT_EQ(refusal, container);
    }
  }
  std::cout << "[public archives: " << opened << " opened, " << refused << " refused]\n";
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
