#pragma once
// The host's own template service: parametric templates by name
// (host/jobs/JobTemplateShapes.h), else a part document in the template folder
// (host/jobs/JobTemplateFiles.h). A host application offers it through AppSys
// with OfferJobTemplateLoader.

#include "host/jobs/JobTemplate.h"
#include "nesthost/Api.h"

namespace host::inline jobs {

class NESTHOST_API TJobTemplateLoader : public IJobTemplateLoader {
 public:
  // The entry's "Template" names the template; a name that is no file
  // finds the DXF drawing of that name with ".dxf" added. A template file that itself
  // asks for templates is followed only a few levels deep; deeper, and every
  // name that is neither parametric nor a file inside one of the TemplateDir
  // folders (separated by NUL characters, searched in order, the first
  // that holds the file wins), appends nothing. A template file that cannot be read raises EZrApp, and
  // so does one past the ticket's budget or one that includes itself
  // (host/jobs/JobTemplateCache.h); each file is read once per ticket.
  // When the entry's template gives no active shape, the part cannot be
  // made: one warning is shown (ShowMsg, kind TMsgKind::Warning) naming the part,
  // the template and where it was looked for.
  void LoadTemplate(const ISuperObject& AEntry, TGksShapes& AShapes) override;
  void LoadPartTemplate(const ISuperObject& AEntry, const std::string& APartName, TGksShapes& AShapes) override;

 private:
  // What the entry's template turned out to be.
  enum class TFound { Nothing, Parametric, TooDeep, File };
  TFound Fill(const ISuperObject& AEntry, TGksShapes& AShapes);
};

// Offers a TJobTemplateLoader through AppSys() as IJobTemplateLoader.
NESTHOST_API void OfferJobTemplateLoader();

}  // namespace host::jobs