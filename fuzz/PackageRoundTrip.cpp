// The package writer as a round trip: the input is read as a nest session,
// saved as a signed ".nsds" package in memory and opened again. A package
// the writer made must open, keep every part and plate, and a second round
// trip must change nothing.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "fuzz/ReaderFuzz.h"
#include "host/App.h"
#include "host/CertProvider.h"
#include "host/Document.h"
#include "host/Exceptions.h"
#include "host/IO.h"
#include "host/Nest.h"
#include "host/Streams.h"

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

// Parts and plates as the host writes them, and how many results there are.
std::string Describe(const host::TCADNestDocument& ADoc) {
  pugi::xml_document xml;
  pugi::xml_node root = xml.append_child("Document");
  for (int i = 0; i < ADoc.NestParts().GetCount(); ++i) {
    pugi::xml_node node = root.append_child("Part");
    ADoc.NestParts().GetPart(i)->SaveToNode(node);
  }
  for (int i = 0; i < ADoc.NestPlates().GetCount(); ++i) {
    pugi::xml_node node = root.append_child("Plate");
    ADoc.NestPlates().GetPlate(i)->SaveToNode(node);
  }
  root.append_attribute("Results") = ADoc.NestResults().GetCount();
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
    if (reopened.NestParts().GetCount() != source.NestParts().GetCount() ||
        reopened.NestPlates().GetCount() != source.NestPlates().GetCount())
      Violation("parts or plates were lost");
    host::TMemoryStream second;
    Save(reopened, second);
    host::TCADNestDocument again;
    if (!Load(".nsds", second, again)) Violation("the package saved again does not open");
    if (Describe(again) != Describe(reopened)) Violation("a second round trip changed the document");
  }
  nestio_fuzz::ClearLoadTraces();
  return 0;
}
