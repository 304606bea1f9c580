#include "host/JobTemplateLoader.h"

#include "host/App.h"
#include "host/JobTemplateFiles.h"
#include "host/JobTemplateShapes.h"

namespace host {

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

}  // namespace

void TJobTemplateLoader::LoadTemplate(const ISuperObject& AEntry, TGksShapes& AShapes) {
  const std::string name = AEntry.S("Template");
  if (MakeParametricTemplate(name, AEntry, AShapes)) return;
  if (TemplateNesting >= MaxTemplateNesting) return;
  const std::string folder = AppSys().GetSetting(settings::TemplateDir);
  auto file = ResolveTemplateFile(folder, name);
  // a name without its extension finds the part drawing: "bracket" is bracket.dxf
  if (!file) file = ResolveTemplateFile(folder, name + ".dxf");
  if (!file) return;
  TNestingGuard guard;
  LoadTemplateFile(*file, name, AShapes);
}

}  // namespace host
