#include "host/JobTemplateLoader.h"

#include "host/App.h"
#include "host/JobTemplateCache.h"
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
  // a call outside any ticket is a ticket of its own
  TJobTemplateTicket ticket;
  const std::string name = AEntry.S("Template");
  const int before = AShapes.GetCount();
  if (MakeParametricTemplate(name, AEntry, AShapes)) {
    ticket.Cache().ChargeShapes(static_cast<std::uint64_t>(AShapes.GetCount() - before));
    return;
  }
  if (TemplateNesting >= MaxTemplateNesting) return;
  const std::string folder = AppSys().GetSetting(settings::TemplateDir);
  auto file = ResolveTemplateFile(folder, name);
  // a name without its extension finds the part drawing: "bracket" is bracket.dxf
  if (!file) file = ResolveTemplateFile(folder, name + ".dxf");
  if (!file) return;
  const TGksShapes& shapes = ticket.Cache().Shapes(*file, name, [&](TGksShapes& AInto) {
    TNestingGuard guard;
    LoadTemplateFile(*file, name, AInto);
  });
  ticket.Cache().CopyShapes(shapes, AShapes);
}

}  // namespace host
