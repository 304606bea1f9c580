#include <algorithm>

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
#include "host/shapes/Shapes.h"

namespace host::inline package {

namespace {

// The element children of a shape list read on one worker thread: large
// enough that the thread's start costs nothing against it.
constexpr std::size_t ShapesPerPiece = 4096;

// Reads the shapes of ARoot's elements into AShapes in their order, as
// TGksShapes::LoadFromXml does: a shape reads nothing but its own element,
// so pieces of ShapesPerPiece elements are read on the worker threads, each
// charged to the load's budget, and appended in order.
void ReadShapes(const pugi::xml_node& ARoot, TGksShapes& AShapes) {
  const int threads = WorkerThreads();
  std::vector<pugi::xml_node> starts;
  std::size_t elements = 0;
  for (const pugi::xml_node& child : ARoot.children())
    if (child.type() == pugi::node_element && elements++ % ShapesPerPiece == 0) starts.push_back(child);
  if (threads <= 1 || starts.size() <= 1) {
    AShapes.LoadFromXml(ARoot);
    return;
  }
  std::vector<std::vector<std::unique_ptr<TGksShape>>> made(starts.size());
  TModelBudget* budget = TModelBudget::Current();
  ParallelFor(starts.size(), threads, [&](std::size_t i) {
    const TModelBudget::TJoin join(budget);
    made[i].reserve(ShapesPerPiece);
    std::size_t n = 0;
    for (pugi::xml_node child = starts[i]; child && n < ShapesPerPiece; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      ++n;
      if (auto shape = TGksShape::FromXmlNode(child)) made[i].push_back(std::move(shape));
    }
  });
  for (auto& piece : made)
    for (auto& shape : piece) AShapes.Add(std::move(shape));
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
  for (const TDbPackage::TStoredEntry& entry : FPackage->StoredEntries()) inflated += entry.Data->size();
  const TModelBudget budget(std::max(size, inflated));
  CheckSignature();
  ParseParts();
  ReadDrawing();
  ReadExt();
  ReadNestTables();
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

void TPackReader::ReadDrawing() {
  // Only a nest document holds a drawing; other documents take the package's
  // extension parts alone.
  auto* document = dynamic_cast<TCADNestDocument*>(FDocument);
  if (!document) return;
  TDbPackage& package = Package();
  ReadDocumentXml(package.DocXml().document_element(), *document);
  if (auto shapes = package.FindPart(packparts::Shapes2D))
    ReadShapes(shapes->GetXml().document_element(), document->MainPortion().GetShapes());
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