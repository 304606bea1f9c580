// What `nestio verify` says of a package we sealed and then changed in its
// container rather than in what its parts say: an entry outside the parts, a
// folder, a renamed entry, bytes before, between or after the entries, a
// second directory, the document in another encoding. Each file is a freshly
// sealed package changed in one small way, every CRC right for what it
// holds, so that only the container's and the seal's checks can tell; each
// gets the same verdict on one thread and on four. Python's zipfile and
// unzip show what other readers make of the files.

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include "host/package/PackContainer.h"
#include "tests/app/CliRunner.h"
#include "tests/plugin/packages/PackageFixture.h"
#include "tests/plugin/packages/SealedPackages.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

TBytes Bytes(const std::string& AText) { return {AText.begin(), AText.end()}; }
std::string Text(const TBytes& ABytes) { return {ABytes.begin(), ABytes.end()}; }

std::uint64_t Get(const TBytes& AData, std::size_t AAt, int ABytes) {
  std::uint64_t v = 0;
  for (int i = ABytes - 1; i >= 0; --i) v = (v << 8) | AData.at(AAt + static_cast<std::size_t>(i));
  return v;
}
void Set(TBytes& AData, std::size_t AAt, std::uint64_t AValue, int ABytes) {
  for (int i = 0; i < ABytes; ++i) AData.at(AAt + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(AValue >> (8 * i));
}
void Append(TBytes& AData, std::uint64_t AValue, int ABytes) {
  AData.resize(AData.size() + static_cast<std::size_t>(ABytes));
  Set(AData, AData.size() - static_cast<std::size_t>(ABytes), AValue, ABytes);
}
void Append(TBytes& AData, const TBytes& AMore) { AData.insert(AData.end(), AMore.begin(), AMore.end()); }

// One entry of an archive our writer made: its local header with its data,
// and its central record. The writer stores no data descriptor, no ZIP64
// record and no archive comment.
struct TRecord {
  TBytes Local, Central;
  std::string Name() const { return Text({Central.begin() + 46, Central.begin() + 46 + static_cast<long>(Get(Central, 28, 2))}); }
};

std::vector<TRecord> Records(const TBytes& AZip) {
  const std::size_t end = AZip.size() - 22;
  const std::size_t count = Get(AZip, end + 10, 2);
  std::vector<TRecord> records;
  for (std::size_t i = 0, p = Get(AZip, end + 16, 4); i < count; ++i) {
    const std::size_t length = 46 + Get(AZip, p + 28, 2) + Get(AZip, p + 30, 2) + Get(AZip, p + 32, 2);
    const std::size_t local = Get(AZip, p + 42, 4);
    const std::size_t localLength = 30 + Get(AZip, local + 26, 2) + Get(AZip, local + 28, 2) + Get(AZip, p + 20, 4);
    records.push_back({TBytes(AZip.begin() + static_cast<long>(local), AZip.begin() + static_cast<long>(local + localLength)),
                       TBytes(AZip.begin() + static_cast<long>(p), AZip.begin() + static_cast<long>(p + length))});
    p += length;
  }
  return records;
}

// A stored entry of AData named AName.
TRecord StoredRecord(const std::string& AName, const TBytes& AData) {
  const auto crc = static_cast<std::uint32_t>(crc32(0, AData.data(), static_cast<uInt>(AData.size())));
  TRecord r;
  Append(r.Local, 0x04034b50, 4), Append(r.Local, 20, 2), Append(r.Local, 0x800, 2), Append(r.Local, 0, 2);
  Append(r.Local, 0, 2), Append(r.Local, 0x21, 2), Append(r.Local, crc, 4), Append(r.Local, AData.size(), 4);
  Append(r.Local, AData.size(), 4), Append(r.Local, AName.size(), 2), Append(r.Local, 0, 2);
  Append(r.Local, Bytes(AName)), Append(r.Local, AData);
  Append(r.Central, 0x02014b50, 4), Append(r.Central, 0x031e, 2);
  r.Central.insert(r.Central.end(), r.Local.begin() + 4, r.Local.begin() + 30);
  Append(r.Central, 0, 2), Append(r.Central, 0, 2), Append(r.Central, 0, 2), Append(r.Central, 0100644U << 16, 4);
  Append(r.Central, 0, 4), Append(r.Central, Bytes(AName));
  return r;
}

void Rename(TRecord& ARecord, const std::string& AName) {
  const std::size_t old = Get(ARecord.Central, 28, 2);
  ARecord.Local.erase(ARecord.Local.begin() + 30, ARecord.Local.begin() + 30 + static_cast<long>(old));
  ARecord.Local.insert(ARecord.Local.begin() + 30, AName.begin(), AName.end());
  ARecord.Central.erase(ARecord.Central.begin() + 46, ARecord.Central.begin() + 46 + static_cast<long>(old));
  ARecord.Central.insert(ARecord.Central.begin() + 46, AName.begin(), AName.end());
  Set(ARecord.Local, 26, AName.size(), 2);
  Set(ARecord.Central, 28, AName.size(), 2);
}

// ARecord written as a streaming writer does: flag bit 3 and a data
// descriptor (with its signature) after the data.
void WithDescriptor(TRecord& ARecord) {
  Set(ARecord.Local, 6, Get(ARecord.Local, 6, 2) | 8, 2);
  Set(ARecord.Central, 8, Get(ARecord.Central, 8, 2) | 8, 2);
  Append(ARecord.Local, 0x08074b50, 4), Append(ARecord.Local, Get(ARecord.Central, 16, 4), 4);
  Append(ARecord.Local, Get(ARecord.Central, 20, 4), 4), Append(ARecord.Local, Get(ARecord.Central, 24, 4), 4);
}

// The local records appended to AOut, each central record pointing at
// where its local one lands, less ABase (where the archive starts for
// offsets that do not count what precedes it).
void Lay(TBytes& AOut, std::vector<TRecord>& ARecords, std::size_t ABase = 0) {
  for (TRecord& r : ARecords) {
    Set(r.Central, 42, AOut.size() - ABase, 4);
    Append(AOut, r.Local);
  }
}

// The central directory of ARecords and its end record, appended to AOut;
// the end record's comment is ACommentLength bytes (which the caller
// appends) or AComment.
void Close(TBytes& AOut, const std::vector<TRecord>& ARecords, std::size_t ABase = 0, std::size_t ACommentLength = 0,
           const std::string& AComment = "") {
  const std::size_t offset = AOut.size();
  for (const TRecord& r : ARecords) Append(AOut, r.Central);
  Append(AOut, 0x06054b50, 4), Append(AOut, 0, 4), Append(AOut, ARecords.size(), 2), Append(AOut, ARecords.size(), 2);
  Append(AOut, AOut.size() - 12 - offset, 4), Append(AOut, offset - ABase, 4);
  Append(AOut, AComment.empty() ? ACommentLength : AComment.size(), 2), Append(AOut, Bytes(AComment));
}

TBytes Archive(std::vector<TRecord> ARecords) {
  TBytes out;
  Lay(out, ARecords);
  Close(out, ARecords);
  return out;
}

std::size_t IndexOf(const std::vector<TRecord>& ARecords, const std::string& AName) {
  for (std::size_t i = 0; i < ARecords.size(); ++i)
    if (ARecords[i].Name() == AName) return i;
  throw std::runtime_error("no entry " + AName);
}

// The nest parts as a forger wants them: the first quantity changed.
TBytes ForgedParts(const TBytes& APackage) {
  for (host::TPackEntry& e : host::ReadPackContainer(APackage))
    if (e.Name == "Parts/Nest2D/Parts") {
      const std::string text = Text(e.Data);
      const std::size_t at = text.find("Amount=\"") + 8;
      return Bytes(text.substr(0, at) + '9' + text.substr(at));
    }
  throw std::runtime_error("no nest parts");
}

// Two directories over the entries, each with its end record, both end
// records reaching the end of the file: one lists the sealed entries, the
// other the same with the nest parts taken from a forged entry (placed
// among the others, so that both directories span the same bytes). Readers
// that search from the end read the directory whose end record is last.
TBytes TwoDirectories(const TBytes& APackage, bool AForgedLast) {
  std::vector<TRecord> genuine = Records(APackage);
  TRecord forged = StoredRecord("Parts/Nest2D/Parts", ForgedParts(APackage));
  TBytes out;
  std::vector<TRecord> front(genuine.begin(), genuine.end() - 1), back(genuine.end() - 1, genuine.end());
  Lay(out, front);
  std::vector<TRecord> lone{forged};
  Lay(out, lone);
  Lay(out, back);
  genuine = front;
  genuine.push_back(back[0]);
  std::vector<TRecord> other = genuine;
  other[IndexOf(other, "Parts/Nest2D/Parts")] = lone[0];
  const std::vector<TRecord>& first = AForgedLast ? genuine : other;
  const std::vector<TRecord>& last = AForgedLast ? other : genuine;
  std::size_t lastSize = 22;
  for (const TRecord& r : last) lastSize += r.Central.size();
  Close(out, first, 0, lastSize);
  Close(out, last);
  return out;
}

// APackage without its seal and with document version 1.
TBytes AsVersionOne(const TBytes& APackage) {
  std::vector<host::TPackEntry> entries = host::ReadPackContainer(APackage);
  std::erase_if(entries, [](const host::TPackEntry& e) { return e.Name == "Parts/PackageSignature"; });
  for (host::TPackEntry& e : entries)
    if (e.Name == "Document.xml") {
      std::string text = Text(e.Data);
      const std::size_t at = text.find("Major=\"2\"");
      if (at == std::string::npos) throw std::runtime_error("no version 2");
      text[at + 7] = '1';
      e.Data = Bytes(text);
    }
  return host::WritePackContainer(entries);
}

// The document XML in UTF-16 with a byte order mark: read back in UTF-8, it
// is what was sealed.
TBytes DocumentInUtf16(const TBytes& APackage) {
  return tests::ChangeEntry(APackage, "Document.xml", [](TBytes& AData) {
    TBytes wide{0xff, 0xfe};
    for (const std::uint8_t c : AData) {
      ASSERT_LT(c, 0x80) << "the fixture's document is ASCII";
      wide.push_back(c), wide.push_back(0);
    }
    AData = wide;
  });
}

// What another reader makes of a file: Python's zipfile (the entry's bytes,
// or "refused") and `unzip -p`.
std::string PythonReads(const std::string& AFile, const std::string& AEntry) {
  const std::string script = "import sys, zipfile\ntry:\n  sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))\n"
                             "except Exception:\n  print('refused')\n";
  const std::string dir = tests::MakeTempDir("python-zip");
  tests::WriteFile(dir + "/read.py", script);
  const std::string out = dir + "/out";
  const std::string cmd = tests::Quote(NESTIO_PYTHON) + " " + tests::Quote(dir + "/read.py") + " " + tests::Quote(AFile) +
                          " " + tests::Quote(AEntry) + " >" + tests::Quote(out);
  std::string read = std::system(cmd.c_str()) == 0 ? tests::ReadFile(out) : "refused";
  std::filesystem::remove_all(dir);
  return read;
}

bool HaveUnzip() { return std::system("command -v unzip >/dev/null 2>&1") == 0; }

std::string UnzipReads(const std::string& AFile, const std::string& AEntry) {
  const std::string dir = tests::MakeTempDir("unzip");
  const std::string cmd = "unzip -p " + tests::Quote(AFile) + " " + tests::Quote(AEntry) + " >" + tests::Quote(dir + "/out") + " 2>/dev/null";
  std::string read = std::system(cmd.c_str()) == 0 ? tests::ReadFile(dir + "/out") : "refused";
  std::filesystem::remove_all(dir);
  return read;
}

class ContainerVerdict : public tests::TSealedPackages {};

struct TContainerCase {
  const char* Name;
  std::function<TBytes(const TBytes&)> Make;  // from the sealed package
  int ExitCode;
  const char* Says;             // in the verdict's message
  const char* Warns = nullptr;  // the one warning, if any
};

TEST_F(ContainerVerdict, EveryShapeGetsItsVerdictOnOneThreadAndOnFour) {
  const auto records = [](const std::function<void(std::vector<TRecord>&)>& AChange) {
    return [AChange](const TBytes& APackage) {
      std::vector<TRecord> r = Records(APackage);
      AChange(r);
      return Archive(r);
    };
  };
  const TContainerCase cases[] = {
      {"as sealed", [](const TBytes& P) { return P; }, 0, "verified (every part)"},
      {"rebuilt record by record", records([](std::vector<TRecord>&) {}), 0, "verified (every part)"},
      {"every entry followed by a data descriptor",
       records([](std::vector<TRecord>& R) {
         for (TRecord& r : R) WithDescriptor(r);
       }),
       0, "verified (every part)"},
      {"an archive comment",
       [](const TBytes& P) {
         std::vector<TRecord> r = Records(P);
         TBytes out;
         Lay(out, r);
         Close(out, r, 0, 0, "made by hand");
         return out;
       },
       0, "verified (every part)"},
      {"an entry outside the parts",
       records([](std::vector<TRecord>& R) { R.push_back(StoredRecord("Extra.xml", Bytes("<Extra/>"))); }), 1,
       "NRP2: Package part \"Extra.xml\" is not covered by the package signature!"},
      {"an empty folder entry",
       records([](std::vector<TRecord>& R) { R.insert(R.begin() + 2, StoredRecord("Parts/Nest2D/", {})); }), 1,
       "NRP2: Package part \"Parts/Nest2D/\" is not covered by the package signature!"},
      {"a folder entry carrying data",
       records([](std::vector<TRecord>& R) { R.push_back(StoredRecord("Parts/Dir/", Bytes("<Part/>"))); }), 1,
       "Not a valid package: entry \"Parts/Dir/\" is a folder but holds data"},
      {"an entry renamed with a backslash",
       records([](std::vector<TRecord>& R) { Rename(R[IndexOf(R, "Parts/Nest2D/Parts")], "Parts/Nest2D\\Parts"); }), 1,
       "NRP2: Package part \"Nest2D\\Parts\" is missing from the package! Package part \"Parts/Nest2D\\Parts\" is not "
       "covered by the package signature!"},
      {"a script before the first entry, offsets counted from the file's start",
       [](const TBytes& P) {
         std::vector<TRecord> r = Records(P);
         TBytes out = Bytes("#!/bin/sh\nexit 0\n");
         Lay(out, r);
         Close(out, r);
         return out;
       },
       1, "Not a valid package: 17 bytes before the first entry, \"Document.xml\", belong to no entry"},
      {"a script before the first entry, offsets counted from the archive's start",
       [](const TBytes& P) {
         TBytes out = Bytes("#!/bin/sh\nexit 0\n");
         Append(out, P);
         return out;
       },
       1, "Not a valid package"},
      {"bytes hidden between two entries",
       records([](std::vector<TRecord>& R) { Append(R[1].Local, Bytes("hidden")); }), 1,
       "Not a valid package: 6 bytes between entry \"Signature\" and entry \"Parts/Shapes2D\" belong to no entry"},
      {"bytes hidden after the last entry",
       records([](std::vector<TRecord>& R) { Append(R.back().Local, Bytes("hidden")); }), 1,
       "Not a valid package: 6 bytes after the last entry, \"Parts/PackageSignature\", belong to no entry"},
      {"bytes after the end record", [](const TBytes& P) { TBytes out = P; Append(out, Bytes("hidden")); return out; },
       1, "Not a valid package"},
      {"two directories, the forged one's end record last", [](const TBytes& P) { return TwoDirectories(P, true); }, 1,
       "Not a valid package: the archive has two end records"},
      {"two directories, the sealed one's end record last", [](const TBytes& P) { return TwoDirectories(P, false); }, 1,
       "Not a valid package: the archive has two end records"},
      {"an end record inside the archive comment",
       [](const TBytes& P) {
         std::vector<TRecord> r = Records(P);
         TBytes out;
         Lay(out, r);
         Close(out, r, 0, 22);
         Append(out, TBytes(P.end() - 22, P.end()));
         return out;
       },
       1, "Not a valid package"},
      {"the document in UTF-16", DocumentInUtf16, 1,
       "NRP2: Package part \"Document.xml\" is not what the package signature lists!"},
      {"version 1 holding our host parts, without the seal", AsVersionOne, 3, "not signed (document version 1)",
       "The package holds part \"NestResults\", which only \"nestio host\" stores, always with a \"PackageSignature\" "
       "part; this package has none and declares document version 1: none of its parts is verified"},
  };
  for (const TContainerCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = Put("case.nsds", c.Make(Ours));
    const auto one = tests::RunCli("--threads 1 verify --json " + tests::Quote(file));
    const auto four = tests::RunCli("--threads 4 verify --json " + tests::Quote(file));
    EXPECT_EQ(one.ExitCode, c.ExitCode) << one.Out << one.Err;
    EXPECT_EQ(four.ExitCode, one.ExitCode);
    EXPECT_EQ(four.Out, one.Out);
    const auto verdict = nlohmann::json::parse(one.Out);
    EXPECT_NE(verdict.at("message").get<std::string>().find(c.Says), std::string::npos) << one.Out;
    EXPECT_EQ(verdict.at("warnings"), c.Warns ? nlohmann::json::array({c.Warns}) : nlohmann::json::array()) << one.Out;
    // what a sound file holds, another reader reads too
    if (c.ExitCode == 0) {
      EXPECT_EQ(PythonReads(file, "Parts/Nest2D/Parts"), PythonReads(Dir + "/ours.nsds", "Parts/Nest2D/Parts"));
    }
  }
}

// The refusals close real holes: other readers take these files, and read
// what the seal never covered.
TEST_F(ContainerVerdict, OtherReadersTakeWhatIsRefused) {
  const std::string sealed = PythonReads(Dir + "/ours.nsds", "Parts/Nest2D/Parts");
  const std::string forged = Text(ForgedParts(Ours));
  ASSERT_NE(sealed, forged);
  const std::string twice = Put("twice.nsds", TwoDirectories(Ours, true));
  EXPECT_EQ(PythonReads(twice, "Parts/Nest2D/Parts"), forged);
  TBytes script = Bytes("#!/bin/sh\nexit 0\n");
  Append(script, Ours);
  EXPECT_EQ(PythonReads(Put("script.nsds", script), "Parts/Nest2D/Parts"), sealed);
  if (!HaveUnzip()) GTEST_SKIP() << "no unzip";
  EXPECT_EQ(UnzipReads(twice, "Parts/Nest2D/Parts"), forged);
  EXPECT_EQ(UnzipReads(Dir + "/ours.nsds", "Parts/Nest2D/Parts"), sealed);
}

}  // namespace
