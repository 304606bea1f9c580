#pragma once
// The reader of nest job tickets (".qxjob", ".json"): a JSON document naming
// a task, a material and thickness, the cutting compensation, the parts to
// nest (each made from a template through the host's template service) and
// the plates. Layout in docs/job-format.md.

#include <string>

#include "host/core/IO.h"
#include "host/model/Document.h"
#include "host/text/Json.h"
#include "plugin/jobs/AutoTechParam.h"

namespace plugin::jobs {

class TNestJobReader : public host::TCADReader {
 public:
  static constexpr const char* ClassName = "TNestJobReader";

  using host::TCADReader::TCADReader;

  // Reads the ticket in AStream into the document, which must be a
  // TCADNestDocument (else ECADReader). What the ticket is, is decided by its
  // first byte alone, never by AFileFormat. An empty stream, an unknown
  // format and a ticket that does not parse are shown through
  // AppSys().ShowMsg (kind Information), not raised. Afterwards the document gets one
  // nest result for its first plate, if it has a plate, unless the stream was
  // empty. Errors of the template service and the document pass out.
  void LoadFromStream(host::TStream& AStream, const std::string& AFileFormat) override;

 private:
  // Decodes (UTF-8, else the host's job code page), parses and applies a JSON ticket.
  void LoadJsonJob(host::TStream& AStream);
  // Tickets in XML are recognised but have no layout: nothing is read.
  void LoadXmlJob(host::TStream& AStream);
  // Fills FAutoTechParam from "AutoTech" (nullptr when absent).
  void ReadAutoTech(const host::ISuperObjectPtr& AAutoTech);

  // Parts and plates (plugin/jobs/NestJobParts.cpp). Members that are not
  // objects are skipped; so is every entry that makes no part or plate.
  void ReadParts(const host::ISuperObjectPtr& AParts);
  void ReadPart(const std::string& AKey, const host::ISuperObject& AEntry);
  void ReadPlates(const host::ISuperObjectPtr& APlates);
  void ReadPlate(const std::string& AKey, const host::ISuperObject& AEntry);
  // Attaches AValue to ATarget as its user data.
  static void AttachUserData(host::TGksObject& ATarget, host::ISuperObjectPtr AValue);
  // The entry's "UserData", else its "UserInfo", attached to ATarget.
  static void AttachEntryUserData(host::TGksObject& ATarget, const host::ISuperObject& AEntry);

  // The target document as a nest document, for the length of one load (not
  // owned; the base class holds it as a plain document).
  host::TCADNestDocument* FDocument = nullptr;
  TAutoTechParam FAutoTechParam;
};

}  // namespace plugin::jobs
