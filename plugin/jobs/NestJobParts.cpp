// The parts and plates of a job ticket: TNestJobReader's "Parts" and
// "Plates" members turned into nest parts (geometry from the host's template
// service) and rectangular plates.

#include <memory>

#include "host/core/App.h"
#include "host/core/Texts.h"
#include "host/jobs/JobTemplate.h"
#include "host/model/UserData.h"
#include "plugin/jobs/NestJobReader.h"

namespace plugin::jobs {

namespace {

// Calls AReadEntry with every member of AEntries whose value is an object.
template <class F>
void ForEachEntry(const host::ISuperObjectPtr& AEntries, F AReadEntry) {
  if (!AEntries || !AEntries->IsObject() || AEntries->Count() == 0) return;
  AEntries->ForEachMember([&](const std::string& AKey, const host::ISuperObjectPtr& AEntry) {
    if (AEntry && AEntry->IsObject()) AReadEntry(AKey, *AEntry);
  });
}

}  // namespace

void TNestJobReader::ReadParts(const host::ISuperObjectPtr& AParts) {
  ForEachEntry(AParts, [this](const std::string& AKey, const host::ISuperObject& AEntry) { ReadPart(AKey, AEntry); });
}

void TNestJobReader::ReadPlates(const host::ISuperObjectPtr& APlates) {
  ForEachEntry(APlates, [this](const std::string& AKey, const host::ISuperObject& AEntry) { ReadPlate(AKey, AEntry); });
}

void TNestJobReader::ReadPart(const std::string& AKey, const host::ISuperObject& AEntry) {
  const int amount = AEntry.I("Amount");
  if (amount < 1) return;
  if (AEntry.S("Template").empty()) return;
  std::string name = AEntry.S("PartName");
  if (name.empty()) name = AKey;

  // the working part; the table makes its own copy of it
  auto part = std::make_unique<host::TGksNestOriginPart>();
  part->SetName(name);
  part->SetDocument(FDocument);
  host::TGksShapes& shapes = part->GetShapes();
  if (const auto loader = host::AppSys().Supports<host::IJobTemplateLoader>()) loader->LoadPartTemplate(AEntry, name, shapes);
  if (shapes.GetCountActive() == 0) {
    // a host that nests the job counts these copies as ones it could not place
    const std::string before = host::AppSys().GetParam(host::LeftOutCopiesParam);
    const long long copies = (before.empty() ? 0LL : std::stoll(before)) + amount;
    host::AppSys().SetParam(host::LeftOutCopiesParam, std::to_string(copies));
    return;
  }

  for (int i = 0; i < shapes.GetCount(); ++i) shapes.GetShape(i)->SetIntSetting(1);
  shapes.FillInOut();
  shapes.Sort(part->GetRefPoint(), 0, 0, true);
  part->SetCompensationStyle(FAutoTechParam.OuterCompensation, FAutoTechParam.InnerCompensation,
                             FAutoTechParam.CompensationStyle, FAutoTechParam.CornerStyle);
  host::TGksNestPart* added = FDocument->NestParts().AddPart(*part, amount);
  AttachEntryUserData(*added, AEntry);
}

void TNestJobReader::ReadPlate(const std::string& AKey, const host::ISuperObject& AEntry) {
  const int amount = AEntry.I("Amount");
  if (amount < 1) return;
  std::string name = AEntry.S("PlateName");
  if (name.empty()) name = AKey;
  const double width = AEntry.D("Width");
  const double height = AEntry.D("Height");
  if (width < 1 || height < 1) return;
  double gap = AEntry.D("GapDist");
  if (gap == 0) gap = 2;

  host::TGksNestPlate* plate = FDocument->NestPlates().AddRect(width, height, amount, name, 0);
  plate->SetGapDist(gap);
  AttachEntryUserData(*plate, AEntry);
}

void TNestJobReader::AttachEntryUserData(host::TGksObject& ATarget, const host::ISuperObject& AEntry) {
  if (host::ISuperObjectPtr data = AEntry.O("UserData"))
    AttachUserData(ATarget, std::move(data));
  else if (host::ISuperObjectPtr info = AEntry.O("UserInfo"))
    AttachUserData(ATarget, std::move(info));
}

void TNestJobReader::AttachUserData(host::TGksObject& ATarget, host::ISuperObjectPtr AValue) {
  auto info = std::make_unique<host::TJsonUserData>();
  info->SetData(std::move(AValue));
  ATarget.AttachInfo(std::move(info));
}

}  // namespace plugin::jobs
