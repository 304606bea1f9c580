// Hostile documents through the registered readers, as a host opens them:
// a million levels of nesting in every section each reader looks at, inputs
// past the size limits, and documents that inflate past their model budget.
// Every one ends in a clear refusal or a sound load, never a crash. The
// inputs are generated.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include <unistd.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/ReaderFuzz.h"
#include "host/core/Parallel.h"
#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/core/InputFile.h"
#include "host/core/Limits.h"
#include "host/core/ModelBudget.h"
#include "host/core/Streams.h"
#include "host/model/Document.h"
#include "host/package/CertProvider.h"
#include "host/package/PackContainer.h"
#include "host/package/Package.h"
#include "host/shapes/ShapeTypes.h"
#include "tests/hardening/HostileInputs.h"
#include "tests/support/Files.h"
#include "tests/support/Throws.h"

namespace {

constexpr std::size_t kMillion = 1000 * 1000;

std::string Repeat(std::string_view AText, std::size_t ACount) {
  std::string out;
  out.reserve(AText.size() * ACount);
  for (std::size_t i = 0; i < ACount; ++i) out += AText;
  return out;
}

std::string Deep(std::string_view AOpen, std::string_view AClose) {
  return Repeat(AOpen, kMillion) + Repeat(AClose, kMillion);
}

struct TOutcome {
  bool Refused = false;
  std::string Message;  // the refusal, or the messages the load showed
};

// Loads AStream through the reader registered for AExtension into a fresh
// nest document. Anything but a host::Exception escapes and fails the test.
TOutcome LoadStream(const char* AExtension, host::TStream& AStream) {
  nestio_fuzz::StartModulesOnce();
  nestio_fuzz::ClearLoadTraces();
  const host::TCADReaderClass* cls = host::CADReaders().FindClass(AExtension);
  if (!cls) throw std::runtime_error(std::string("no reader for ") + AExtension);
  host::TCADNestDocument doc;
  std::unique_ptr<host::TCADReader> reader = cls->Create(&doc);
  TOutcome outcome;
  try {
    reader->LoadFromStream(AStream, AExtension);
    for (const host::TShownMessage& m : host::AppSys().Messages()) outcome.Message += m.Text;
  } catch (const host::Exception& e) {
    outcome.Refused = true;
    outcome.Message = e.what();
  }
  return outcome;
}

TOutcome Load(const char* AExtension, const std::string& ABytes) {
  host::TMemoryStream stream(ABytes.data(), ABytes.size());
  return LoadStream(AExtension, stream);
}

// ---- a million levels in every section ----

// A session whose section ASection holds AInside (sections are otherwise empty).
std::string Session(const std::string& ASection, const std::string& AInside) {
  std::string text = "<NsdDocument>";
  for (const char* section : {"HeadInfo", "DocHeader", "TextStyles", "Technical", "Viewports", "Layers", "Entities",
                              "Blocks", "NestParts", "NestPlates", "NestResults"}) {
    const std::string name(section);
    const std::string inside = name == ASection ? AInside : "";
    text += "<" + name + (name == "HeadInfo" ? " AppName=\"Nest\" ProductVersionStr=\"5.2\"" : "") + ">" + inside +
            "</" + name + ">";
  }
  return text + "</NsdDocument>";
}

class DeepSessionSection : public ::testing::TestWithParam<const char*> {};

TEST_P(DeepSessionSection, LoadsOrIsRefusedWithoutStackOverflow) {
  const std::string section = GetParam();
  // straight in the section, and inside the first entry of it
  for (const std::string& inside : {Deep("<a>", "</a>"), "<Entry Handle=\"1\">" + Deep("<a>", "</a>") + "</Entry>"}) {
    const TOutcome outcome = Load(".nsd", Session(section, inside));
    if (outcome.Refused) {
      EXPECT_FALSE(outcome.Message.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sections, DeepSessionSection,
                         ::testing::Values("HeadInfo", "DocHeader", "TextStyles", "Technical", "Viewports", "Layers",
                                           "Entities", "Blocks", "NestParts", "NestPlates", "NestResults"));

std::string Zip(const std::vector<host::TPackEntry>& AEntries) {
  const std::vector<std::uint8_t> bytes = host::WritePackContainer(AEntries);
  return {bytes.begin(), bytes.end()};
}

host::TPackEntry Entry(const std::string& AName, const std::string& AText) {
  return {AName, std::vector<std::uint8_t>(AText.begin(), AText.end())};
}

// A version-1 package (read without a signature) whose entry AEntry holds
// AInside below its root element.
std::string Package(const std::string& AEntry, const std::string& AInside) {
  std::vector<host::TPackEntry> entries;
  const auto inside = [&](const std::string& AName) { return AName == AEntry ? AInside : std::string(); };
  entries.push_back(Entry("Document.xml", "<Document><DocVersion Major=\"1\"/>" + inside("Document.xml") + "</Document>"));
  for (const char* part : {"Parts/Shapes2D", "Parts/Blocks", "Parts/Task", "Parts/Nest2D/Parts", "Parts/Nest2D/Plates"})
    entries.push_back(Entry(part, "<Part>" + inside(part) + "</Part>"));
  return Zip(entries);
}

class DeepPackageEntry : public ::testing::TestWithParam<const char*> {};

TEST_P(DeepPackageEntry, LoadsOrIsRefusedWithoutStackOverflow) {
  for (const std::string& inside : {Deep("<a>", "</a>"), "<Entry>" + Deep("<a>", "</a>") + "</Entry>"}) {
    const TOutcome outcome = Load(".nsds", Package(GetParam(), inside));
    if (outcome.Refused) {
      EXPECT_FALSE(outcome.Message.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, DeepPackageEntry,
                         ::testing::Values("Document.xml", "Parts/Shapes2D", "Parts/Blocks", "Parts/Task",
                                           "Parts/Nest2D/Parts", "Parts/Nest2D/Plates"),
                         [](const ::testing::TestParamInfo<const char*>& AInfo) {
                           std::string name;
                           for (const char* c = AInfo.param; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// Tickets nest no deeper than the JSON limit wherever the depth is.
TEST(DeepTicket, EveryMemberIsRefusedAsJson) {
  const std::string deep = Deep("[", "]");
  const std::string part = R"("Amount": 1, "Template": "Rect", "Width": 20, "Height": 10)";
  for (const std::string& ticket :
       {"{\"Parts\": " + deep + "}", "{\"Plates\": {\"P\": " + deep + "}}", "{\"AutoTech\": " + deep + "}",
        "{\"Parts\": {\"A\": {" + part + ", \"UserData\": " + deep + "}}}", "{\"TaskName\": " + deep + "}"}) {
    const TOutcome outcome = Load(".qxjob", ticket);
    EXPECT_FALSE(outcome.Refused) << outcome.Message;
    EXPECT_EQ(outcome.Message, "Parse stream as Json failed!");
  }
}

// ---- input sizes ----

// A stream of ASize bytes that holds AHead and then zeros, made as it is
// read; counts the bytes handed out.
class TSparseStream : public host::TStream {
 public:
  TSparseStream(std::string AHead, std::int64_t ASize) : FHead(std::move(AHead)), FSize(ASize) {}
  std::size_t Read(void* ABuffer, std::size_t ACount) override {
    const auto left = static_cast<std::size_t>(FSize - FPosition);
    const std::size_t n = std::min(ACount, left);
    auto* out = static_cast<char*>(ABuffer);
    for (std::size_t i = 0; i < n; ++i) {
      const auto at = static_cast<std::size_t>(FPosition) + i;
      out[i] = at < FHead.size() ? FHead[at] : '\0';
    }
    FPosition += static_cast<std::int64_t>(n);
    Handed += n;
    return n;
  }
  void Write(const void*, std::size_t) override { throw host::EFileError("read only"); }
  std::int64_t Seek(std::int64_t AOffset, host::TSeekOrigin AOrigin) override {
    const std::int64_t base =
        AOrigin == host::TSeekOrigin::soBeginning ? 0 : AOrigin == host::TSeekOrigin::soCurrent ? FPosition : FSize;
    FPosition = std::clamp<std::int64_t>(base + AOffset, 0, FSize);
    return FPosition;
  }
  std::int64_t Size() override { return FSize; }

  std::size_t Handed = 0;

 private:
  std::string FHead;
  std::int64_t FSize;
  std::int64_t FPosition = 0;
};

struct TOversize {
  const char* Extension;
  std::uint64_t Limit;
  const char* Message;
};

// An input past its reader's limit is refused before it is read.
TEST(InputLimits, AnInputPastItsLimitIsRefusedUnread) {
  for (const TOversize& c : {TOversize{".nsd", host::MaxNsdFileSize, "Nest session is larger than the limit of 256 MiB"},
                             TOversize{".qxjob", host::MaxJobTicketSize, "Job ticket is larger than the limit of 64 MiB"},
                             TOversize{".nsds", host::MaxPackageFileSize, "larger than the limit of 512 MiB"}}) {
    SCOPED_TRACE(c.Extension);
    TSparseStream stream("<", static_cast<std::int64_t>(c.Limit) + 1);
    const TOutcome outcome = LoadStream(c.Extension, stream);
    EXPECT_TRUE(outcome.Refused);
    EXPECT_NE(outcome.Message.find(c.Message), std::string::npos) << outcome.Message;
    EXPECT_EQ(stream.Handed, 0u);
  }
}

// A large session that is no XML at all is refused after a glance at its start.
TEST(InputLimits, ALargeSessionThatIsNoXmlIsRefusedAtOnce) {
  for (const std::string& head : {std::string(), std::string("PK\x03\x04"), std::string(5000, ' ') + "<a/>"}) {
    TSparseStream stream(head, 200 * static_cast<std::int64_t>(host::MiB));
    const TOutcome outcome = LoadStream(".nsd", stream);
    EXPECT_TRUE(outcome.Refused);
    EXPECT_NE(outcome.Message.find("does not start with an element"), std::string::npos) << outcome.Message;
    EXPECT_LT(stream.Handed, 8192u);
  }
  // byte order marks and blanks before the first element are XML
  for (const std::string& head : {std::string("\xEF\xBB\xBF \r\n\t<a>"), std::string("\xFF\xFE<\0a\0", 6),
                                  std::string("<\0a\0/\0>\0", 8)}) {
    TSparseStream stream(head, 64);
    EXPECT_EQ(LoadStream(".nsd", stream).Message.find("does not start with an element"), std::string::npos);
  }
}

// A document file is refused by its size before it is read, by the limit of
// its kind, and read as it was when opened: what is appended afterwards
// (a file still growing) is never read.
TEST(InputLimits, AnInputFileIsTakenAsLargeAsItWasWhenOpened) {
  EXPECT_EQ(host::MaxInputFileSizeFor(".NSD"), host::MaxNsdFileSize);
  EXPECT_EQ(host::MaxInputFileSizeFor(".json"), host::MaxJobTicketSize);
  EXPECT_EQ(host::MaxInputFileSizeFor(".lxds"), host::MaxPackageFileSize);
  const std::string file = std::filesystem::temp_directory_path() / ("nestio-input-" + std::to_string(::getpid()));
  tests::WriteFile(file, "0123456789");
  EXPECT_THROW_MSG(host::TInputFileStream(file, 9), host::EFileError,
                   testing::HasSubstr("is larger than the limit of 9 bytes"));
  host::TInputFileStream stream(file, 10);
  {
    std::FILE* grow = std::fopen(file.c_str(), "ab");
    ASSERT_NE(grow, nullptr);
    std::fputs("appended", grow);
    std::fclose(grow);
  }
  EXPECT_EQ(stream.Size(), 10);
  const std::vector<std::uint8_t> bytes = stream.ReadAll();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
  std::filesystem::remove(file);
}

// ---- model budgets ----

TEST(ModelBudget, GrowsWithTheInputBetweenAFloorAndACeiling) {
  EXPECT_EQ(host::ModelByteLimit(0), host::MinModelBytes);
  EXPECT_EQ(host::ModelByteLimit(4 * host::MiB), 4 * host::MiB * host::ModelBytesPerInputByte);
  EXPECT_EQ(host::ModelByteLimit(host::MaxPackageFileSize), host::MaxModelBytes);
  EXPECT_EQ(host::ModelByteLimit(~std::uint64_t{0}), host::MaxModelBytes);

  EXPECT_NO_THROW(host::TModelBudget::Charge(host::MaxModelBytes * 2));  // no load open: no budget
  const host::TModelBudget outer(0);
  host::TModelBudget::Charge(10);
  {
    const host::TModelBudget inner(0);
    host::TModelBudget::Charge(host::MinModelBytes);
    EXPECT_THROW(host::TModelBudget::Charge(1), host::EReadError);
  }
  EXPECT_EQ(outer.Used(), 10u);  // the inner load was charged on its own
  EXPECT_THROW(host::TModelBudget::Charge(host::MinModelBytes), host::EReadError);
}

// A small package whose items pass the ceiling of the model budget is
// refused while they are being made, naming the limit, with the same words
// on one thread and on four (where the drawing's shapes and the blocks are
// built in pieces beside the rest): the shapes alone, the shapes and the
// blocks of many pieces together, and the shapes with the placed parts of a
// layout read on the calling thread meanwhile.
TEST(ModelBudget, APackageOfMoreTinyShapesThanTheCeilingIsRefusedWhileBuilding) {
  constexpr std::size_t lines = 2'000'001;
  constexpr std::size_t half = lines / 2;
  const std::string blocks = "<Part>" + Repeat("<Block Name=\"B\"><Shapes>" + Repeat("<Line/>", 100) + "</Shapes></Block>", half / 100 + 1) + "</Part>";
  const std::vector<std::vector<host::TPackEntry>> packages = {
      {Entry("Parts/Shapes2D", "<Part>" + Repeat("<Line/>", lines) + "</Part>")},
      {Entry("Parts/Shapes2D", "<Part>" + Repeat("<Line/>", half) + "</Part>"), Entry("Parts/Blocks", blocks)},
      {Entry("Parts/Blocks", blocks), Entry("Parts/Shapes2D", "<Part>" + Repeat("<Line/>", half + 1) + "</Part>")},
  };
  for (std::size_t i = 0; i < packages.size(); ++i) {
    std::vector<host::TPackEntry> entries{Entry("Document.xml", "<Document><DocVersion Major=\"1\"/></Document>")};
    entries.insert(entries.end(), packages[i].begin(), packages[i].end());
    const std::string zip = Zip(entries);
    std::string alone;
    for (const int threads : {1, 4}) {
      host::SetWorkerThreads(threads);
      const TOutcome outcome = Load(".nsds", zip);
      EXPECT_TRUE(outcome.Refused) << "package " << i << ", " << threads << " threads";
      EXPECT_NE(outcome.Message.find("of memory to load (its model and the text it is read from), the limit for an"),
                std::string::npos)
          << outcome.Message;
      if (alone.empty()) alone = outcome.Message;
      EXPECT_EQ(outcome.Message, alone) << "package " << i << ", " << threads << " threads";
    }
  }
  host::SetWorkerThreads(0);
}

// Inputs of a million tiny objects (sheet layouts, blocks, layers, infos,
// XML elements, JSON values), each a few megabytes: every one is refused
// with the budget's message, on one thread and on four. What each of them
// costs at its refusal is a figure of bench/BudgetBench.cpp.
TEST(ModelBudget, InputsOfAMillionTinyObjectsAreRefused) {
  for (const tests::THostileInput& input : tests::HostileInputs(kMillion)) {
    for (const int threads : {1, 4}) {
      SCOPED_TRACE(input.Name + ", " + std::to_string(threads) + " threads");
      host::SetWorkerThreads(threads);
      const TOutcome outcome = Load(input.Extension.c_str(), input.Bytes);
      EXPECT_TRUE(outcome.Refused);
      EXPECT_NE(outcome.Message.find("of memory to load (its model and the text it is read from)"), std::string::npos)
          << outcome.Message;
    }
  }
  host::SetWorkerThreads(0);
}

// The budget of a package grows with its entries as inflated, not with its
// compressed size: a session of many alike shapes, saved as a package that
// compresses far better than the session, opens again.
TEST(ModelBudget, APackageSavedFromALoadedSessionOpensAgain) {
  constexpr std::size_t lines = 300000;  // above the floor of the budget
  const std::string session = R"(<NsdDocument><HeadInfo AppName="Nest" ProductVersionStr="5.2"/><DocHeader/>)"
                              "<Entities>" + Repeat(R"(<Entity Class="Line" LayerName="0"/>)", lines) +
                              "</Entities></NsdDocument>";
  nestio_fuzz::StartModulesOnce();
  host::AppSys().SetSetting(host::settings::SigningKey, NESTIO_DEV_SIGNING_KEY);
  host::OfferFileCertProvider();
  host::TCADNestDocument source;
  host::TMemoryStream input(session.data(), session.size());
  host::CADReaders().FindClass(".nsd")->Create(&source)->LoadFromStream(input, ".nsd");
  host::TMemoryStream package;
  host::CADWriters().FindClass(".nsds")->Create(&source)->SaveToStream(package, ".nsds");
  ASSERT_LT(host::ModelByteLimit(static_cast<std::uint64_t>(package.Size())), lines * sizeof(host::TGksLine));
  package.SetPosition(0);
  const TOutcome outcome = LoadStream(".nsds", package);
  EXPECT_FALSE(outcome.Refused) << outcome.Message;
}

// A ticket of many parts reads in one pass: each is found and made once.
TEST(ModelBudget, ATicketOfManyPartsLoadsEveryPart) {
  std::string ticket = R"({"Plates": {"P": {"Amount": 1, "Width": 3000, "Height": 1500}}, "Parts": {)";
  constexpr int parts = 20000;
  for (int i = 0; i < parts; ++i) {
    if (i > 0) ticket += ',';
    ticket.append("\"p").append(std::to_string(i)).append(R"(": {"Amount": 1, "Template": "Rect", "Width": 20, "Height": 10})");
  }
  ticket += "}}";
  host::TMemoryStream stream(ticket.data(), ticket.size());
  nestio_fuzz::StartModulesOnce();
  host::TCADNestDocument doc;
  host::CADReaders().FindClass(".qxjob")->Create(&doc)->LoadFromStream(stream, ".qxjob");
  EXPECT_EQ(doc.NestParts().GetCount(), parts);
}

// ---- save sizes ----

// A part whose text is larger than one entry of the container may hold is
// refused as its text passes the limit, naming the part, before anything is
// compressed: its reader would refuse the package. (52 MiB of "&" make 260
// MiB of "&amp;".)
TEST(SaveLimits, APartPastTheEntryLimitIsRefusedWhileItIsStored) {
  host::TDbPackage package;
  package.GetPart("Nest2D/Parts")->GetXml().document_element().text().set(
      std::string(static_cast<std::size_t>(host::MaxPackEntrySize / 5 + host::MiB), '&').c_str());
  EXPECT_THROW_MSG(package.SaveToBytes(), host::ENrpPackage,
                   "Cannot save the package: part \"Nest2D/Parts\" is larger than the limit of 256 MiB of one entry");
}

// ---- templates ----

// Tickets in the template folder that name themselves, or each other, as
// the template of many parts: refused at the first repetition, each file
// read once, where following them would read n + n^2 + n^3 + n^4 files.
TEST(TemplateBudget, ATicketThatIncludesItselfIsRefused) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("nestio-self-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const auto ticket = [](const std::string& ATemplate) {
    std::string text = R"({"Plates": {"P": {"Amount": 1, "Width": 3000, "Height": 1500}}, "Parts": {)";
    for (int i = 0; i < 20; ++i)
      text.append(i ? "," : "").append("\"p" + std::to_string(i) + "\": {\"Amount\": 1, \"Template\": \"")
          .append(ATemplate).append("\"}");
    return text + "}}";
  };
  tests::WriteFile(folder / "self.qxjob", ticket("self.qxjob"));
  tests::WriteFile(folder / "a.qxjob", ticket("b.qxjob"));
  tests::WriteFile(folder / "b.qxjob", ticket("a.qxjob"));
  const std::string saved = host::AppSys().GetSetting(host::settings::TemplateDir);
  host::AppSys().SetSetting(host::settings::TemplateDir, folder.string());
  for (const char* name : {"self.qxjob", "a.qxjob"}) {
    SCOPED_TRACE(name);
    const TOutcome outcome = Load(".qxjob", tests::ReadFile(folder / name));
    EXPECT_TRUE(outcome.Refused);
    EXPECT_NE(outcome.Message.find("includes itself"), std::string::npos) << outcome.Message;
  }
  host::AppSys().SetSetting(host::settings::TemplateDir, saved);
  fs::remove_all(folder);
}

}  // namespace
