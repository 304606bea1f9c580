// The package writer as a round trip: the input is read as a nest session,
// saved as a signed ".nsds" package in memory and opened again. A package
// the writer made must open and hold what the session held: the nest parts
// and plates, the sheet layouts with their groups and relations, the main
// portion's values and every attached info; a second round trip must change
// nothing.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "fuzz/ReaderFuzz.h"
#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/core/Streams.h"
#include "host/model/Document.h"
#include "host/model/InfoClasses.h"
#include "host/model/Nest.h"
#include "host/model/NestRefs.h"
#include "host/package/CertProvider.h"

namespace {

[[noreturn]] void Violation(const std::string& AWhat) {
  std::fprintf(stderr, "package round trip: %s\n", AWhat.c_str());
  std::abort();
}

// Reads AStream into ADoc through the reader for AExtension; false when it refuses.
bool Load(const char* AExtension, host::TStream& AStream, host::TCADNestDocument& ADoc) {
  const host::TCADReaderClass* cls = host::CADReaders().FindClass(AExtension);
  if (!cls) return false;
  try {
    cls->Create(&ADoc)->LoadFromStream(AStream, AExtension);
  } catch (const host::Exception&) {
    return false;
  }
  return true;
}

// ADoc as a ".nsds" package, in AOut, read position at the start.
void Save(host::TCADNestDocument& ADoc, host::TMemoryStream& AOut) {
  try {
    host::CADWriters().FindClass(".nsds")->Create(&ADoc)->SaveToStream(AOut, ".nsds");
  } catch (const host::Exception& e) {
    Violation(std::string("a loaded document cannot be saved: ") + e.what());
  }
  AOut.Seek(0, host::TSeekOrigin::soBeginning);
}

// Appends AObject's infos to AParent when it has any.
void DescribeInfos(const host::TGksObject& AObject, pugi::xml_node& AParent) {
  if (AObject.Infos().empty()) return;
  pugi::xml_node infos = AParent.append_child("Infos");
  host::SaveInfosToNode(AObject, infos);
}

// What a package stores of a nest document, as the model writes it: the main
// portion's values, parts, plates and layouts (naming parts and plates by
// position) and every attached info.
std::string Describe(const host::TCADNestDocument& ADoc) {
  const host::TNestTableRefs refs = host::TNestTableRefs::Saved(ADoc);
  pugi::xml_document xml;
  pugi::xml_node root = xml.append_child("Document");
  DescribeInfos(ADoc, root);
  pugi::xml_node technical = root.append_child("Technical");
  DescribeInfos(ADoc.Technical(), technical);
  pugi::xml_node main = root.append_child("MainPortion");
  ADoc.MainPortion().SaveValuesToNode(main);
  DescribeInfos(ADoc.MainPortion(), main);
  for (const auto& part : ADoc.NestParts()) {
    pugi::xml_node node = root.append_child("Part");
    part->SaveToNode(node);
    DescribeInfos(*part, node);
  }
  for (const auto& plate : ADoc.NestPlates()) {
    pugi::xml_node node = root.append_child("Plate");
    plate->SaveToNode(node);
    DescribeInfos(*plate, node);
  }
  for (const auto& result : ADoc.NestResults()) {
    pugi::xml_node node = root.append_child("Result");
    result->SaveToNode(node, refs);
    DescribeInfos(*result, node);
  }
  std::ostringstream out;
  xml.save(out, "", pugi::format_raw);
  return out.str();
}

void StartOnce() {
  static const bool started = [] {
    nestio_fuzz::StartModulesOnce();
    host::AppSys().SetSetting(host::settings::SigningKey, NESTIO_FUZZ_SIGNING_KEY);
    host::OfferFileCertProvider();
    return true;
  }();
  (void)started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  StartOnce();
  if (!host::CADWriters().FindClass(".nsds") || !host::CADReaders().FindClass(".nsds")) return 0;
  host::TCADNestDocument source;
  host::TMemoryStream input(AData, ASize);
  if (Load(".nsd", input, source)) {
    host::TMemoryStream first;
    Save(source, first);
    host::TCADNestDocument reopened;
    if (!Load(".nsds", first, reopened)) Violation("the saved package does not open");
    if (Describe(reopened) != Describe(source)) Violation("the package does not hold what the session held");
    host::TMemoryStream second;
    Save(reopened, second);
    host::TCADNestDocument again;
    if (!Load(".nsds", second, again)) Violation("the package saved again does not open");
    if (Describe(again) != Describe(reopened)) Violation("a second round trip changed the document");
  }
  nestio_fuzz::ClearLoadTraces();
  return 0;
}
