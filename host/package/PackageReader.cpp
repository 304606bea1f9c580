#include <algorithm>
#include <exception>
#include <memory>

#include "host/core/Exceptions.h"
#include "host/core/Limits.h"
#include "host/core/ModelBudget.h"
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
#include "host/package/PackageShapes.h"

namespace host::inline package {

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
  for (const TDbPackage::TStoredEntry& entry : FPackage->StoredEntries()) inflated += entry.Data->size();
  const TModelBudget budget(std::max(size, inflated));
  CheckSignature();
  ParseParts();
  // The drawing's shapes read nothing of the rest: with worker threads they
  // are built in pieces on the others while this thread reads the rest. On
  // one thread they come first, so their failure is raised first, and the
  // shapes are in the drawing when a later step fails.
  const std::unique_ptr<TShapePieces> shapes = DrawingInPieces();
  std::exception_ptr failure;
  const auto rest = [&] {
    try {
      ReadDrawing(!shapes);
      ReadExt();
      ReadNestTables();
    } catch (...) {
      failure = std::current_exception();
    }
  };
  if (!shapes) {
    rest();
  } else {
    RunBeside({rest}, shapes->Work(), WorkerThreads());
    shapes->AppendTo(dynamic_cast<TCADNestDocument&>(*FDocument).MainPortion().GetShapes());
  }
  if (failure) std::rethrow_exception(failure);
}

std::unique_ptr<TShapePieces> TPackReader::DrawingInPieces() {
  const int threads = WorkerThreads();
  if (threads <= 1 || !dynamic_cast<TCADNestDocument*>(FDocument)) return nullptr;
  const std::shared_ptr<IDbPackPart> part = Package().FindPart(packparts::Shapes2D);
  if (!part) return nullptr;
  auto pieces = std::make_unique<TShapePieces>(part->GetXml().document_element());
  if (pieces->Count() <= 1) return nullptr;
  return pieces;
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

void TPackReader::ReadDrawing(bool AWithShapes) {
  // Only a nest document holds a drawing; other documents take the package's
  // extension parts alone.
  auto* document = dynamic_cast<TCADNestDocument*>(FDocument);
  if (!document) return;
  TDbPackage& package = Package();
  ReadDocumentXml(package.DocXml().document_element(), *document);
  if (auto shapes = AWithShapes ? package.FindPart(packparts::Shapes2D) : nullptr)
    document->MainPortion().GetShapes().LoadFromXml(shapes->GetXml().document_element());
  if (auto blocks = package.FindPart(packparts::Blocks))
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