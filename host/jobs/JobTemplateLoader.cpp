#include "host/jobs/JobTemplateLoader.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "host/core/App.h"
#include "host/jobs/JobTemplateCache.h"
#include "host/jobs/JobTemplateFiles.h"
#include "host/jobs/JobTemplateShapes.h"

namespace host::inline jobs {

namespace {

// A template file may be a document that asks for templates again (a job
// naming itself); this bounds how deep that goes.
constexpr int MaxTemplateNesting = 4;
thread_local int TemplateNesting = 0;

struct TNestingGuard {
  TNestingGuard() { ++TemplateNesting; }
  ~TNestingGuard() { --TemplateNesting; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;
};

// Shows that the part APart of AEntry could not be made: the part, the
// template and where it was looked for, or what the file found holds.
void WarnNoTemplate(const ISuperObject& AEntry, const std::string& APart, bool ATooDeep, bool AFileFound) {
  const std::string folder = AppSys().GetSetting(settings::TemplateDir);
  const std::string name = AEntry.S("Template");
  const auto& parametric = ParametricTemplateNames();
  const bool isParametric = std::any_of(parametric.begin(), parametric.end(), [&name](const std::string& AName) {
    return std::equal(AName.begin(), AName.end(), name.begin(), name.end(), [](char A, char B) {
      return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B));
    });
  });
  const std::string where =
      isParametric ? "its sizes make no valid part"
      : ATooDeep   ? "templates nested more than " + std::to_string(MaxTemplateNesting) + " levels deep"
      : AFileFound ? "a file in the template folder \"" + folder + "\" that holds no usable geometry"
      : folder.empty() ? "not a parametric template, and no template folder is set"
                       : "not a parametric template, nor a part file in the template folder \"" + folder + "\"";
  AppSys().ShowMsg("Job part" + (APart.empty() ? std::string() : " \"" + APart + "\"") + " is left out: template \"" + name +
                       "\" gives no shape (" + where + ")",
                   TMsgKind::Warning);
}

}  // namespace

void TJobTemplateLoader::LoadTemplate(const ISuperObject& AEntry, TGksShapes& AShapes) {
  LoadPartTemplate(AEntry, AEntry.S("PartName"), AShapes);
}

void TJobTemplateLoader::LoadPartTemplate(const ISuperObject& AEntry, const std::string& APartName,
                                          TGksShapes& AShapes) {
  const int before = AShapes.GetCountActive();
  const TFound found = Fill(AEntry, AShapes);
  if (AShapes.GetCountActive() == before)
    WarnNoTemplate(AEntry, APartName, found == TFound::TooDeep, found == TFound::File);
}

TJobTemplateLoader::TFound TJobTemplateLoader::Fill(const ISuperObject& AEntry, TGksShapes& AShapes) {
  // a call outside any ticket is a ticket of its own
  TJobTemplateTicket ticket;
  const std::string name = AEntry.S("Template");
  const int before = AShapes.GetCount();
  if (MakeParametricTemplate(name, AEntry, AShapes)) {
    ticket.Cache().ChargeShapes(static_cast<std::uint64_t>(AShapes.GetCount() - before));
    return TFound::Parametric;
  }
  if (TemplateNesting >= MaxTemplateNesting) return TFound::TooDeep;
  const std::string folder = AppSys().GetSetting(settings::TemplateDir);
  auto file = ResolveTemplateFile(folder, name);
  // a name without its extension finds the part drawing: "bracket" is bracket.dxf
  if (!file) file = ResolveTemplateFile(folder, name + ".dxf");
  if (!file) return TFound::Nothing;
  const TGksShapes& shapes = ticket.Cache().Shapes(*file, name, [&](TGksShapes& AInto) {
    TNestingGuard guard;
    LoadTemplateFile(*file, name, AInto);
  });
  ticket.Cache().CopyShapes(shapes, AShapes);
  return TFound::File;
}

void OfferJobTemplateLoader() {
  AppSys().OfferService(IJobTemplateLoader::IID, std::make_shared<TJobTemplateLoader>());
}

}  // namespace host::jobs