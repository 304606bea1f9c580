#include "plugin/jobs/NestJobReader.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/Limits.h"
#include "host/core/ModelBudget.h"
#include "host/jobs/JobTemplateCache.h"
#include "host/model/SessionInfo.h"
#include "host/text/Codepage.h"
#include "plugin/jobs/FileNames.h"

namespace plugin::jobs {

namespace {

void Show(const char* AText) { host::AppSys().ShowMsg(AText, host::TMsgKind::Information); }

// The stream from its position to its end, parsed as a ticket in UTF-8 or,
// failing that, read again from the start in the host's job code page.
host::ISuperObjectPtr ParseTicket(host::TStream& AStream) {
  const std::vector<std::uint8_t> bytes = AStream.ReadAll();
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  host::ISuperObjectPtr root;
  if (host::IsStrictUtf8(raw)) root = host::Json(raw);
  if (!root) {
    AStream.SetPosition(0);
    const std::vector<std::uint8_t> again = AStream.ReadAll();
    const std::string text = host::DecodeCodePage(
        std::string_view(reinterpret_cast<const char*>(again.data()), again.size()), host::JobCodePage());
    root = host::Json(text);
  }
  return root;
}

}  // namespace

void TNestJobReader::LoadFromStream(host::TStream& AStream, const std::string& /*AFileFormat*/) {
  auto* document = dynamic_cast<host::TCADNestDocument*>(Document());
  if (!document) throw host::ECADReader("Error! NestJobReader require NestDocument!");
  FDocument = document;
  FAutoTechParam = TAutoTechParam();

  const auto size = static_cast<std::uint64_t>(AStream.Size() - AStream.Position());
  if (size > host::MaxJobTicketSize)
    throw host::EReadError("Job ticket is larger than the limit of " + std::to_string(host::MaxJobTicketSize >> 20) +
                           " MiB");
  const host::TModelBudget budget(size, host::TicketBytesPerInputByte);
  std::uint8_t first = 0;
  if (AStream.Read(&first, 1) != 1) {
    Show("Stream is empty!");
    return;
  }
  AStream.SetPosition(0);
  if (first == '<')
    LoadXmlJob(AStream);
  else if (first == '{')
    LoadJsonJob(AStream);
  else
    Show("Unknown stream format for nest job!");

  // the layout for the first sheet, whatever the ticket held
  if (FDocument->NestPlates().GetCount() > 0) FDocument->NestResults().NewPlate(FDocument->NestPlates().GetPlate(0));
}

void TNestJobReader::LoadXmlJob(host::TStream& /*AStream*/) {}

void TNestJobReader::LoadJsonJob(host::TStream& AStream) {
  // the templates of all parts are read once and budgeted together
  const host::TJobTemplateTicket templates;
  const host::ISuperObjectPtr root = ParseTicket(AStream);
  if (!root) {
    Show("Parse stream as Json failed!");
    return;
  }
  ReadAutoTech(root->O("AutoTech"));
  // each table is read when the ticket has it, parts first: a ticket of
  // parts to be nested on plates given later, or of plates alone, keeps them
  if (const host::ISuperObjectPtr parts = root->O("Parts")) ReadParts(parts);
  if (const host::ISuperObjectPtr plates = root->O("Plates")) ReadPlates(plates);

  host::TGksTechnical& technical = FDocument->Technical();
  auto* session = technical.GetInfo<host::TNestSessionInfo>();
  if (!session)
    session = static_cast<host::TNestSessionInfo*>(technical.AttachInfo(std::make_unique<host::TNestSessionInfo>()));
  std::string task = StripInvalidFileNameChars(root->S("TaskName"));
  task.erase(std::remove(task.begin(), task.end(), '#'), task.end());
  session->TaskName = task;

  const double thickness = root->D("Thickness");
  std::string material = root->S("MaterialName");
  if (material.empty()) material = root->S("Material");
  if (thickness > 0 && !material.empty()) {
    technical.SetMaterialName(material);
    technical.SetThickness(thickness);
  }
}

void TNestJobReader::ReadAutoTech(const host::ISuperObjectPtr& AAutoTech) {
  FAutoTechParam = TAutoTechParam();
  if (!AAutoTech) return;
  FAutoTechParam.OuterCompensation = std::max(AAutoTech->D("OuterCompensation"), 0.0);
  FAutoTechParam.InnerCompensation = std::max(AAutoTech->D("InnerCompensation"), 0.0);
  FAutoTechParam.CornerStyle = std::max(AAutoTech->I("CornerStyle"), 0);
}

}  // namespace plugin::jobs
