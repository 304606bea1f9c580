#pragma once
// Room host/jobs: the host's template service for the parts of job
// tickets: parametric shapes by name and part files from the template
// folder (JobTemplateLoader.h), read once per ticket. It uses host/core,
// host/geometry, host/text, host/shapes and host/model.
//
// The template service for job parts: given a part entry of a job ticket,
// it puts the part's geometry into a shape list. The host application
// offers it under IJobTemplateLoader::IID (AppSys().Supports).

#include <string>

#include "host/core/Interface.h"
#include "host/shapes/Shapes.h"
#include "host/text/Json.h"
#include "nesthost/Api.h"

namespace host::inline jobs {

class NESTHOST_API IJobTemplateLoader : public IInterface {
 public:
  static constexpr TGUID IID = TGUID::FromLiteral("{161EB9DE-B7EA-4D53-A716-427CDF7E0829}");

  // Appends the geometry of the part that AEntry (the whole part entry,
  // "Template" and all) describes to AShapes. A list left without active
  // shapes means there is no such template.
  virtual void LoadTemplate(const ISuperObject& AEntry, TGksShapes& AShapes) = 0;
  // As LoadTemplate, for the part the ticket names APartName (its
  // "PartName", or its key when it has none), which a service that reports
  // a missing template names.
  virtual void LoadPartTemplate(const ISuperObject& AEntry, const std::string& /*APartName*/, TGksShapes& AShapes) {
    LoadTemplate(AEntry, AShapes);
  }
};

}  // namespace host::jobs