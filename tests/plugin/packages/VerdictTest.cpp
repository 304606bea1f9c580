// What `nestio verify` and opening say of packages a hostile user made: a
// table of files and the verdict each must get, and the round trip that
// changes one entry of a package we wrote at a time.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "host/core/Streams.h"
#include "host/package/Md5.h"
#include "host/package/PackContainer.h"
#include "host/package/PackageDigests.h"
#include "tests/app/CliRunner.h"
#include "tests/plugin/packages/PackageFixture.h"
#include "tests/plugin/packages/SealedPackages.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

TBytes Bytes(const std::string& AText) { return {AText.begin(), AText.end()}; }
std::string Text(const TBytes& ABytes) { return {ABytes.begin(), ABytes.end()}; }

class Verdict : public tests::TSealedPackages {};

std::vector<host::TPackEntry> Entries(const TBytes& APackage) { return host::ReadPackContainer(APackage); }

TBytes Without(const TBytes& APackage, const std::string& AEntry) {
  std::vector<host::TPackEntry> entries = Entries(APackage);
  std::erase_if(entries, [&](const host::TPackEntry& e) { return e.Name == AEntry; });
  return host::WritePackContainer(entries);
}

TBytes With(const TBytes& APackage, const host::TPackEntry& AEntry) {
  std::vector<host::TPackEntry> entries = Entries(APackage);
  std::erase_if(entries, [&](const host::TPackEntry& e) { return e.Name == AEntry.Name; });
  entries.push_back(AEntry);
  return host::WritePackContainer(entries);
}

host::TPackEntry EntryOf(const TBytes& APackage, const std::string& AName) {
  for (host::TPackEntry& e : Entries(APackage))
    if (e.Name == AName) return e;
  throw std::runtime_error("no entry " + AName);
}

// AEntry's data with the first digit of the first AAttribute changed (another
// quantity, another coordinate), and the MD5 that "Document.xml" records for
// it fixed up: only a signature over every part can notice.
TBytes EditedWithFixedDigest(const TBytes& APackage, const std::string& AEntry, const std::string& APart,
                             const std::string& AAttribute = "Amount") {
  TBytes edited = tests::ChangeEntry(APackage, AEntry, [&](TBytes& AData) {
    const std::string text = Text(AData);
    const std::size_t at = text.find(" " + AAttribute + "=\"");
    ASSERT_NE(at, std::string::npos);
    const std::size_t digit = at + AAttribute.size() + 3;
    AData[digit] = AData[digit] == '9' ? '7' : '9';
  });
  host::TMemoryStream part(EntryOf(edited, AEntry).Data);
  const host::TMd5Digest md5 = host::Md5OfStream(part);
  return tests::ChangeEntry(edited, "Document.xml", [&](TBytes& AData) {
    pugi::xml_document doc;
    doc.load_buffer(AData.data(), AData.size());
    for (pugi::xml_node p : doc.document_element().child("PartDigests").children("Part"))
      if (APart == p.attribute("Name").as_string()) p.attribute("MD5") = host::HexText({md5.begin(), md5.end()}).c_str();
    host::TMemoryStream out;
    host::SaveXmlDocument(doc, out);
    AData = out.Data();
  });
}

// APackage without AEntry and without the digest "Document.xml" records for it.
TBytes DroppedWithDigest(const TBytes& APackage, const std::string& AEntry, const std::string& APart) {
  return tests::ChangeEntry(Without(APackage, AEntry), "Document.xml", [&](TBytes& AData) {
    pugi::xml_document doc;
    doc.load_buffer(AData.data(), AData.size());
    pugi::xml_node digests = doc.document_element().child("PartDigests");
    digests.remove_child(digests.find_child_by_attribute("Part", "Name", APart.c_str()));
    host::TMemoryStream out;
    host::SaveXmlDocument(doc, out);
    AData = out.Data();
  });
}

// APackage as a writer stores it that signs the drawing alone and writes no
// host parts: no package signature, no sheet layouts, main portion or infos.
TBytes AsDrawingOnly(const TBytes& APackage) {
  TBytes package = Without(APackage, "Parts/PackageSignature");
  for (const char* part : {"NestResults", "MainPortion", "Infos"})
    package = DroppedWithDigest(package, std::string("Parts/") + part, part);
  return package;
}

struct TVerdictCase {
  const char* Name;
  std::function<std::string()> File;  // writes the file, returns its path
  int ExitCode;
  const char* Says;  // on stdout for 0 and 3, on stderr otherwise
  const char* Warns = nullptr;  // the one warning, if any
};

TEST_F(Verdict, EveryHostileFileGetsItsVerdict) {
  const TBytes forged = tests::ChangeEntry(Ours, "Parts/Shapes2D", [](TBytes& AData) { AData.push_back(' '); });
  const TVerdictCase cases[] = {
      {"ours", [] { return Put("ours.nsds", Ours); }, 0, "verified (every part)"},
      {"ours as .lxds", [] { return Put("ours.lxds", Ours); }, 0, "verified (every part)"},
      {"ours as .qpt", [] { return Put("ours.qpt", Ours); }, 0, "verified (every part)"},
      {"without the package signature, holding sheet layouts",
       [] { return Put("unsealed.nsds", Without(Ours, "Parts/PackageSignature")); }, 1,
       "Package part \"NestResults\" is stored only with a \"PackageSignature\" part, which this package lacks"},
      {"as a writer without host parts stores it", [] { return Put("drawing.nsds", AsDrawingOnly(Ours)); }, 0,
       "verified (drawing only)",
       "The package names \"nestio host\" as its producer, which signs every part, but it has no "
       "\"PackageSignature\" part: only the drawing is verified"},
      {"another writer's, without a package signature",
       [] {
         return Put("theirs.nsds", tests::ChangeEntry(AsDrawingOnly(Ours), "Document.xml", [](TBytes& AData) {
                      const std::size_t at = Text(AData).find("Producer=\"nestio host\"");
                      ASSERT_NE(at, std::string::npos);
                      AData[at + 10] = 'N';
                    }));
       },
       0, "verified (drawing only)"},
      {"version 1", [] { return Put("v1.nsds", tests::CraftPackage("1", std::nullopt)); }, 3,
       "not signed (document version 1)"},
      {"no signature", [] { return Put("nosig.nsds", Without(Ours, "Signature")); }, 1, "NRP2: No signature found!"},
      {"forged drawing", [&] { return Put("forged.nsds", forged); }, 1, "NRP2: Signature check failed!"},
      {"forged drawing as .qdp", [&] { return Put("forged.qdp", forged); }, 1, "NRP2: Signature check failed!"},
      {"forged as .json", [&] { return Put("forged.json", forged); }, 2, "not a signed package"},
      {"forged as .qxjob", [&] { return Put("forged.qxjob", forged); }, 2, "not a signed package"},
      {"forged as .nsd", [&] { return Put("forged.nsd", forged); }, 2, "not a signed package"},
      {"forged without extension", [&] { return Put("forged", forged); }, 2, "not a signed package"},
      {"drawing and signature of another package",
       [] {
         return Put("mixed.nsds",
                    With(With(Ours, EntryOf(Other, "Parts/Shapes2D")), EntryOf(Other, "Signature")));
       },
       1, "Package parts \"Signature\", \"Shapes2D\" are not what the package signature lists!"},
      {"nest parts edited, digest fixed",
       [] { return Put("edited.nsds", EditedWithFixedDigest(Ours, "Parts/Nest2D/Parts", "Nest2D\\Parts")); }, 1,
       "\"Document.xml\", \"Nest2D\\Parts\" are not what the package signature lists!"},
      {"sheet layouts edited, digest fixed",
       [] { return Put("layouts.nsds", EditedWithFixedDigest(Ours, "Parts/NestResults", "NestResults", "X")); }, 1,
       "\"Document.xml\", \"NestResults\" are not what the package signature lists!"},
      {"main portion edited, digest fixed",
       [] { return Put("main.nsds", EditedWithFixedDigest(Ours, "Parts/MainPortion", "MainPortion")); }, 1,
       "\"Document.xml\", \"MainPortion\" are not what the package signature lists!"},
      {"attached infos edited, digest fixed",
       [] { return Put("infos.nsds", EditedWithFixedDigest(Ours, "Parts/Infos", "Infos", "X")); }, 1,
       "\"Document.xml\", \"Infos\" are not what the package signature lists!"},
      {"plates dropped", [] { return Put("dropped.nsds", Without(Ours, "Parts/Nest2D/Plates")); }, 1,
       "Package part \"Nest2D\\Plates\" is missing"},
      {"plates dropped with their digest",
       [] { return Put("undigested.nsds", DroppedWithDigest(Ours, "Parts/Nest2D/Plates", "Nest2D\\Plates")); }, 1,
       "NRP2: Package part \"Document.xml\" is not what"},
      {"part added", [] { return Put("added.nsds", With(Ours, {"Parts/Extra", Bytes("<Part/>")})); }, 1,
       "Package part \"Extra\" is not covered by the package signature!"},
      {"signature part of another package",
       [] { return Put("swapped.nsds", With(Ours, EntryOf(Other, "Parts/PackageSignature"))); }, 1,
       "not what the package signature lists!"},
      {"damaged package signature",
       [] {
         return Put("badseal.nsds", tests::ChangeEntry(Ours, "Parts/PackageSignature", [](TBytes& AData) {
                      const std::size_t at = Text(AData).find("Signature=\"") + 11;
                      AData[at] = AData[at] == '0' ? '1' : '0';
                    }));
       },
       1, "NRP2: Package signature check failed!"},
      {"folder", [] { std::filesystem::create_directories(Dir + "/folder.nsds"); return Dir + "/folder.nsds"; }, 1,
       "it is a folder, not a regular file"},
      {"device", [] { std::filesystem::remove(Dir + "/zero.nsds"); std::filesystem::create_symlink("/dev/zero", Dir + "/zero.nsds"); return Dir + "/zero.nsds"; }, 1,
       "it is a device, not a regular file"},
      {"empty file", [] { return Put("empty.nsds", {}); }, 1, "Not a valid package"},
      {"missing", [] { return Dir + "/missing.nsds"; }, 1, "No such file"},
  };
  for (const TVerdictCase& c : cases) {
    const std::string file = c.File();
    const auto r = tests::RunCli("verify " + tests::Quote(file));
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Name << "\n" << r.Out << r.Err;
    const std::string& said = c.ExitCode == 0 || c.ExitCode == 3 ? r.Out : r.Err;
    EXPECT_NE(said.find(c.Says), std::string::npos) << c.Name << "\n" << r.Out << r.Err;
    if (c.ExitCode != 0) {
      EXPECT_EQ(r.Out.find("verified"), std::string::npos) << c.Name;
    }

    const auto j = tests::RunCli("--threads 4 verify --json " + tests::Quote(file));
    EXPECT_EQ(j.ExitCode, c.ExitCode) << c.Name;
    // the digests worked out on several threads give the one-thread verdict
    const auto one = tests::RunCli("--threads 1 verify --json " + tests::Quote(file));
    EXPECT_EQ(one.ExitCode, j.ExitCode) << c.Name;
    EXPECT_EQ(one.Out, j.Out) << c.Name;
    const auto verdict = nlohmann::json::parse(j.Out);
    EXPECT_EQ(verdict.at("file"), file);
    EXPECT_NE(verdict.at("message").get<std::string>().find(c.Says), std::string::npos) << c.Name << j.Out;
    EXPECT_TRUE(verdict.at("warnings").is_array());
    EXPECT_EQ(verdict.at("warnings"), c.Warns ? nlohmann::json::array({c.Warns}) : nlohmann::json::array())
        << c.Name << j.Out;
  }
}

// A package we wrote, changed in any one entry (a byte added) or without it,
// is refused on opening; only dropping the package signature itself leaves
// the drawing's signature to verify.
TEST_F(Verdict, AnyOneEntryChangedOrDroppedIsRefused) {
  for (const host::TPackEntry& entry : Entries(Ours)) {
    const std::string changed =
        Put("changed.nsds", tests::ChangeEntry(Ours, entry.Name, [](TBytes& AData) { AData.push_back(' '); }));
    const auto info = tests::RunCli("info " + tests::Quote(changed));
    EXPECT_EQ(info.ExitCode, 1) << entry.Name << "\n" << info.Out;
    EXPECT_FALSE(info.Err.empty()) << entry.Name;
    EXPECT_EQ(tests::RunCli("verify " + tests::Quote(changed)).ExitCode, 1) << entry.Name;

    const std::string dropped = Put("dropped.nsds", Without(Ours, entry.Name));
    const auto verify = tests::RunCli("verify " + tests::Quote(dropped));
    // the package signature too: the sheet layouts beside it are stored only with it
    EXPECT_NE(verify.ExitCode, 0) << entry.Name << "\n" << verify.Out;
  }
}

}  // namespace
