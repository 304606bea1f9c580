#include "host/core/Exceptions.h"
#include "host/model/Document.h"
#include "host/model/NestRefs.h"
#include "host/model/SessionInfo.h"
#include "host/package/Package.h"
#include "host/package/PackageDigests.h"
#include "host/package/PackageDocXml.h"
#include "host/package/PackageNestParts.h"

namespace host::inline package {

TPackWriter::TPackWriter(TCADDocument* ADocument) : TCADWriter(ADocument) {}

TPackWriter::~TPackWriter() = default;

void TPackWriter::SaveToFile(const std::string& AFileName, const std::string& AFileFormat) {
  TCADWriter::SaveToFile(AFileName, AFileFormat);
}

void TPackWriter::SaveToStream(TStream& AStream, const std::string& /*AFileFormat*/) {
  // The package lives for this save only, also when it fails; what it
  // stored counts once it succeeded.
  FStored.reset();
  FPackage = std::make_unique<TDbPackage>();
  struct TDrop {
    std::unique_ptr<TDbPackage>& Package;
    ~TDrop() { Package.reset(); }
  } drop{FPackage};

  pugi::xml_node root = FPackage->DocXml().document_element();
  pugi::xml_node version = root.append_child("DocVersion");
  version.append_attribute("Major") = PackDocMajor;
  version.append_attribute("Minor") = PackDocMinor;
  pugi::xml_node info = root.append_child("DocInfo");
  BuildDocInfo(info);
  BuildDocXml(root);
  pugi::xml_node nestInfo = root.append_child("NestInfo");
  SaveNestInfo(nestInfo);

  // "Shapes2D" is always written, an empty list included, so every saved
  // document can be signed and opened again. The large parts are written a
  // few elements at a time, each part's tree dropped as its text is made.
  FStoring = {};
  TPartStream shapes(*FPackage, packparts::Shapes2D);
  const auto* document = dynamic_cast<const TCADNestDocument*>(FDocument);
  if (document) {
    pugi::xml_node shapesRoot = shapes.Root();
    for (const auto& shape : document->MainPortion().GetShapes()) {
      SaveShape(*shape, shapesRoot);
      shapes.Flush();
    }
    FStoring.DrawingShapes = shapes.Finish();
    TPartStream blocks(*FPackage, packparts::Blocks);
    for (const auto& block : document->Blocks()) {
      pugi::xml_node element = blocks.Root().append_child("Block");
      block->SaveToNode(element);
      blocks.Flush();
    }
    FStoring.Blocks = blocks.Finish();
    SaveMainPortion(*document, *FPackage->GetPart(packparts::MainPortion));
    if (const auto* task = document->Technical().GetInfo<TNestSessionInfo>())
      SaveTask(*task, *FPackage->GetPart(packparts::Task));
    const bool nestTables = StoresNestTables();
    const TNestTableRefs refs = nestTables ? TNestTableRefs::Saved(*document) : TNestTableRefs();
    if (nestTables && !document->NestResults().Empty()) {
      TPartStream results(*FPackage, packparts::NestResults);
      SaveNestResults(*document, refs, results);
      FStoring.Results = results.Finish();
    }
    SaveInfos(*document, refs, nestTables, *FPackage->GetPart(packparts::Infos));
    const std::vector<std::uint8_t> thumbnail = GetThumbnail(document->MainPortion());
    if (!thumbnail.empty()) FPackage->GetPart("Thumbnail")->SetData(thumbnail);
  } else {
    shapes.Finish();
  }
  SaveExt();
  // Every part is complete: they are serialised, then compressed beside the
  // work that reads them (digests), all on the worker threads.
  FPackage->StoreXmlParts();
  std::vector<std::function<void()>> work;
  AddWorkOnStoredParts(work);
  FPackage->DeflateParts(work);
  Sign(root);
  SealPackage();
  const std::vector<std::uint8_t> bytes = FPackage->SaveToBytes();
  AStream.Write(bytes.data(), bytes.size());
  if (document) FStored = FStoring;
}

void TPackWriter::Sign(pugi::xml_node& ARoot) {
  const std::shared_ptr<IPackSigner> signer = CreateSigner();
  if (!signer) return;
  FPackage->StoreXmlParts();
  const std::vector<std::uint8_t> signature = signer->SignPack(*FPackage);
  for (const std::string& name : FPackage->PartNames()) {
    const std::shared_ptr<IDbPackPart> part = FPackage->FindPart(name);
    if (name == packparts::Shapes2D || !part->IsXml()) continue;
    const std::vector<std::uint8_t> digest = signer->SignPart(*part, name);
    if (!digest.empty()) RecordPartDigest(ARoot, name, digest);
  }
  FPackage->SignatureData().Clear();
  FPackage->SignatureData().Write(signature.data(), signature.size());
  FPackage->SignatureData().SetPosition(0);
}

void TPackWriter::AddWorkOnStoredParts(std::vector<std::function<void()>>& /*AWork*/) {}

void TPackWriter::SealPackage() {}

void TPackWriter::BuildDocInfo(pugi::xml_node& ANode) {
  ANode.append_attribute("DocType") = DocType().c_str();
  ANode.append_attribute("Producer") = PackProducer;
  if (const auto* document = dynamic_cast<const TCADNestDocument*>(FDocument))
    if (const auto* task = document->Technical().GetInfo<TNestSessionInfo>()) {
      pugi::xml_node taskNode = ANode.append_child("Task");
      SaveTaskInfo(*task, taskNode);
    }
}

void TPackWriter::BuildDocXml(pugi::xml_node& ANode) {
  if (const auto* document = dynamic_cast<const TCADNestDocument*>(FDocument)) WriteDocumentXml(ANode, *document);
}

std::shared_ptr<IPackSigner> TPackWriter::CreateSigner() { return nullptr; }

std::string TPackWriter::DocType() { return HostDocType; }

bool TPackWriter::StoresNestTables() { return DocType() != HostDocType; }

std::vector<std::uint8_t> TPackWriter::GetThumbnail(const TGksDocPortion& /*APortion*/) { return {}; }

void TPackWriter::SaveExt() {}

void TPackWriter::SaveNestInfo(pugi::xml_node& ANode) {
  const auto* document = dynamic_cast<const TCADNestDocument*>(FDocument);
  if (!document) return;
  ANode.append_attribute("Parts") = document->NestParts().GetCount();
  ANode.append_attribute("Plates") = document->NestPlates().GetCount();
  ANode.append_attribute("Results") = document->NestResults().GetCount();
}

void TPackWriter::SaveShape(const TGksShape& AShape, pugi::xml_node& ANode) {
  pugi::xml_node child = ANode.append_child(AShape.ClassName().c_str());
  AShape.SaveToXml(child);
}

void TPackWriter::SaveTask(const TNestSessionInfo& ATask, IDbPackPart& APart) {
  APart.GetXml().document_element().append_attribute("Name") = ATask.TaskName.c_str();
}

void TPackWriter::SaveTaskInfo(const TNestSessionInfo& ATask, pugi::xml_node& ANode) {
  ANode.append_attribute("Name") = ATask.TaskName.c_str();
}

TDbPackage& TPackWriter::Package() const {
  if (!FPackage) throw EInvalidCast("The package writer holds no package");
  return *FPackage;
}

void TPackWriter::CheckSavedFile(const std::string& ATempFileName) {
  TFileStream file(ATempFileName, TFileStream::TMode::fmOpenRead);
  TDbPackage check;
  check.LoadFromBytes(file.ReadAll());
}

}  // namespace host::package