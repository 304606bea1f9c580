#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "host/core/Exceptions.h"
#include "host/core/Limits.h"
#include "host/core/ModelBudget.h"
#include "host/text/XmlBudget.h"
#include "host/core/Parallel.h"
#include "host/model/Document.h"
#include "host/model/NestRefs.h"
#include "host/model/SessionInfo.h"
#include "host/package/Md5.h"
#include "host/package/PackContainer.h"
#include "host/package/Package.h"
#include "host/package/PackageDigests.h"
#include "host/package/PackageDocXml.h"
#include "host/package/PackageNestParts.h"
#include "host/package/PackagePieces.h"
#include "host/shapes/Shape.h"

namespace host::inline package {

namespace {

// One block of the block table, read from its element.
std::unique_ptr<TGksBlock> MakeBlock(const pugi::xml_node& ANode) {
  auto block = std::make_unique<TGksBlock>();
  block->LoadFromXml(ANode);
  return block;
}

}  // namespace

TPackReader::TPackReader(TCADDocument* ADocument) : TCADReader(ADocument) {}

TPackReader::~TPackReader() = default;

void TPackReader::LoadFromFile(const std::string& AFileName) { TCADReader::LoadFromFile(AFileName); }

void TPackReader::LoadFromStream(TStream& AStream, const std::string& /*AFileFormat*/) {
  const auto size = static_cast<std::uint64_t>(AStream.Size() - AStream.Position());
  if (size > MaxPackageFileSize)
    throw ENrpPackage("Not a valid package: larger than the limit of " + std::to_string(MaxPackageFileSize >> 20) +
                      " MiB");
  const std::vector<std::uint8_t> data = AStream.ReadAll();
  FPackage = CreatePackage();
  if (!FPackage) throw ECADReader("The package reader has no package to read into");
  FPackage->LoadFromBytes(data);
  // The budget grows with the XML the reader works on, the entries as
  // inflated (the container already bounds them to a multiple of the file):
  // a package saved from a document that loaded opens again, however well
  // its XML compressed.
  std::uint64_t inflated = 0;
  for (const TDbPackage::TStoredEntry& entry : FPackage->LoadedEntries()) inflated += entry.Data->size();
  const TModelBudget budget(std::max(size, inflated));
  // the package document was parsed with the container, before the budget
  // existed: its tree counts before anything is built from it (the layers)
  const std::vector<std::uint8_t>& docXml = FPackage->DocumentData();
  ChargeXmlTree(std::string_view(reinterpret_cast<const char*>(docXml.data()), docXml.size()));
  CheckSignature();
  ParseParts();
  // The drawing's shapes and the block table read nothing of the rest: with
  // worker threads they are built in pieces on the others while this thread
  // reads the rest, and added in order. On one thread they come first, so
  // their failure is raised first, and what they read is in the document
  // when a later step fails.
  auto* document = dynamic_cast<TCADNestDocument*>(FDocument);
  const int threads = WorkerThreads();
  TBudgetShare share;
  std::optional<TPieces<TGksShape>> shapes;
  std::optional<TPieces<TGksBlock>> blocks;
  if (document && threads > 1) {
    if (const auto part = Package().FindPart(packparts::Shapes2D))
      shapes.emplace(part->GetXml().document_element(), &TGksShape::FromXmlNode, share);
    if (const auto part = Package().FindPart(packparts::Blocks))
      blocks.emplace(part->GetXml().document_element(), &MakeBlock, share);
  }
  std::vector<std::function<void()>> work;
  if (shapes) shapes->AddWork(work);
  if (blocks) blocks->AddWork(work);
  std::exception_ptr failure;
  // Each part is dropped once read: the document holds what it said. The
  // drawing's shapes and the blocks, which the pieces may still be reading,
  // and the layouts and infos, which come last, are kept until read.
  const std::vector<std::string> readLast = {packparts::Shapes2D, packparts::Blocks, packparts::NestResults,
                                             packparts::Infos};
  const auto rest = [&] {
    try {
      ReadDrawing(!shapes, !blocks);
      ReadExt();
      ReleaseParts([&readLast](const std::string& AName) {
        return std::find(readLast.begin(), readLast.end(), AName) == readLast.end();
      });
      ReadNestTables();
      ReleaseParts([](const std::string& AName) { return AName == packparts::NestResults || AName == packparts::Infos; });
    } catch (...) {
      failure = std::current_exception();
    }
  };
  RunBeside({rest}, work, threads);
  if (shapes) shapes->AddTo([document](std::unique_ptr<TGksShape> AShape) {
    document->MainPortion().GetShapes().Add(std::move(AShape));
  });
  if (blocks) blocks->AddTo([document](std::unique_ptr<TGksBlock> ABlock) { document->Blocks().Add(std::move(ABlock)); });
  if (failure) std::rethrow_exception(failure);
  ReleaseParts([](const std::string& AName) { return AName == packparts::Shapes2D || AName == packparts::Blocks; });
}

void TPackReader::ReleaseParts(const std::function<bool(const std::string&)>& AWhich) {
  for (const std::string& name : Package().PartNames())
    if (AWhich(name)) Package().FindPart(name)->SetData({});
}

void TPackReader::CheckPartSignature(const std::string& APartName) {
  const std::shared_ptr<IDbPackPart> part = Package().FindPart(APartName);
  if (!part) throw ENrpPackage("Package part \"" + APartName + "\" is missing");
  const auto recorded = RecordedDigest(Package().DocXml().document_element(), APartName);
  if (!recorded) throw ENrpPackage("Package part \"" + APartName + "\" has no readable digest");
  TStream& stream = *part->GetStream();
  const std::int64_t position = stream.Position();
  stream.SetPosition(0);
  const TMd5Digest digest = Md5OfStream(stream);
  stream.SetPosition(position);
  if (!std::equal(recorded->begin(), recorded->end(), digest.begin(), digest.end()))
    throw ENrpPackage("Package part \"" + APartName + "\" is damaged: its digest does not match");
}

void TPackReader::ParseParts() {
  // one after the other on this thread, where the document is built and
  // freed: the parse allocates far more than it computes (RunBeside)
  if (WorkerThreads() <= 1) return;
  std::vector<std::function<void()>> work;
  Package().AddParseWork(work);
  for (const auto& piece : work) piece();
}

void TPackReader::CheckSignature() {
  for (const std::string& name : DigestedParts(Package().DocXml().document_element())) CheckPartSignature(name);
}

std::unique_ptr<TDbPackage> TPackReader::CreatePackage() { return std::make_unique<TDbPackage>(); }

void TPackReader::ReadExt() {}

void TPackReader::ReadPortion(const pugi::xml_node& ANode, TGksPortionTable& ATable) {
  if (TGksDocPortion* portion = ATable.ReadPortion(ANode)) portion->SetDocument(FDocument);
}

int TPackReader::DocumentMajor() const { return Package().DocMajor(); }

TDbPackage& TPackReader::Package() const {
  if (!FPackage) throw EInvalidCast("The package reader holds no package");
  return *FPackage;
}

void TPackReader::ReadDrawing(bool AWithShapes, bool AWithBlocks) {
  // Only a nest document holds a drawing; other documents take the package's
  // extension parts alone.
  auto* document = dynamic_cast<TCADNestDocument*>(FDocument);
  if (!document) return;
  TDbPackage& package = Package();
  ReadDocumentXml(package.DocXml().document_element(), *document);
  if (auto shapes = AWithShapes ? package.FindPart(packparts::Shapes2D) : nullptr)
    document->MainPortion().GetShapes().LoadFromXml(shapes->GetXml().document_element());
  if (auto blocks = AWithBlocks ? package.FindPart(packparts::Blocks) : nullptr)
    document->Blocks().LoadFromXml(blocks->GetXml().document_element());
  if (auto main = package.FindPart(packparts::MainPortion)) ReadMainPortion(*main, *document);
  // a package with attached infos holds the session info among them
  if (auto task = package.FindPart(packparts::Task); task && !package.FindPart(packparts::Infos)) {
    auto info = std::make_unique<TNestSessionInfo>();
    info->TaskName = task->GetXml().document_element().attribute("Name").as_string();
    document->Technical().AttachInfo(std::move(info));
  }
  FFirstPart = document->NestParts().GetCount();
  FFirstPlate = document->NestPlates().GetCount();
}

void TPackReader::ReadNestTables() {
  auto* document = dynamic_cast<TCADNestDocument*>(FDocument);
  if (!document) return;
  TDbPackage& package = Package();
  const TNestTableRefs refs = TNestTableRefs::Loaded(*document, FFirstPart, FFirstPlate);
  const int firstResult = document->NestResults().GetCount();
  if (auto results = package.FindPart(packparts::NestResults)) ReadNestResults(*results, refs, *document);
  if (auto infos = package.FindPart(packparts::Infos)) ReadInfos(*infos, refs, firstResult, *document);
}

}  // namespace host::package