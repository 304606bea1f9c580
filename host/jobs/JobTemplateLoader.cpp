#include "host/jobs/JobTemplateLoader.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/App.h"
#include "host/jobs/JobTemplateCache.h"
#include "host/jobs/JobTemplateFiles.h"
#include "host/jobs/JobTemplateShapes.h"

namespace host::inline jobs {

namespace {

// A template file may be a document that asks for templates again (a job
// naming itself); this bounds how deep that goes.
constexpr std::size_t MaxTemplateNesting = 4;

// The template folders, in the order they are searched: the TemplateDir
// setting holds them separated by NUL characters (no path holds one).
std::vector<std::string> TemplateFolders() {
  std::vector<std::string> folders;
  const std::string setting = AppSys().GetSetting(settings::TemplateDir);
  for (std::size_t at = 0; at <= setting.size();) {
    const std::size_t end = std::min(setting.find('\0', at), setting.size());
    if (end > at) folders.push_back(setting.substr(at, end - at));
    at = end + 1;
  }
  return folders;
}

// "the template folder "A"", "the template folders "A", "B"".
std::string FoldersText(const std::vector<std::string>& AFolders) {
  std::string text = AFolders.size() == 1 ? "the template folder " : "the template folders ";
  for (std::size_t i = 0; i < AFolders.size(); ++i) text += (i ? ", \"" : "\"") + AFolders[i] + "\"";
  return text;
}

// Shows that the part APart of AEntry could not be made: the part, the
// template and where it was looked for, or what the file found holds.
void WarnNoTemplate(const ISuperObject& AEntry, const std::string& APart, bool ATooDeep, bool AFileFound) {
  const std::vector<std::string> folders = TemplateFolders();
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
      : AFileFound ? "a file in " + FoldersText(folders) + " that holds no usable geometry"
      : folders.empty() ? "not a parametric template, and no template folder is set"
                        : "not a parametric template, nor a part file in " + FoldersText(folders);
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
  if (ticket.Cache().Opening() >= MaxTemplateNesting) return TFound::TooDeep;
  std::optional<std::filesystem::path> file;
  for (const std::string& folder : TemplateFolders()) {
    file = ResolveTemplateFile(folder, name);
    // a name without its extension finds the part drawing: "bracket" is bracket.dxf
    if (!file) file = ResolveTemplateFile(folder, name + ".dxf");
    if (file) break;
  }
  if (!file) return TFound::Nothing;
  const TGksShapes& shapes =
      ticket.Cache().Shapes(*file, name, [&](TGksShapes& AInto) { LoadTemplateFile(*file, name, AInto); });
  ticket.Cache().CopyShapes(shapes, AShapes);
  return TFound::File;
}

void OfferJobTemplateLoader() {
  AppSys().OfferService(IJobTemplateLoader::IID, std::make_shared<TJobTemplateLoader>());
}

}  // namespace host::jobs