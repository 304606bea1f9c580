#pragma once
// Loading tickets into fresh nest documents, and a one-line picture of what a
// document holds afterwards, so that a table of tickets can say what each
// one must leave behind.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <fmt/core.h>

#include "host/core/App.h"
#include "host/core/Streams.h"
#include "host/jobs/JobTemplate.h"
#include "host/jobs/JobTemplateLoader.h"
#include "host/model/Document.h"
#include "host/model/SessionInfo.h"
#include "host/model/UserData.h"
#include "plugin/jobs/NestJobReader.h"

namespace tests {

// Loads ATicket into ADocument through a fresh reader.
inline void LoadTicket(host::TCADNestDocument& ADocument, const std::string& ATicket,
                       const std::string& AFormat = ".qxjob") {
  host::TMemoryStream stream(ATicket.data(), ATicket.size());
  plugin::jobs::TNestJobReader reader(&ADocument);
  reader.LoadFromStream(stream, AFormat);
}

inline std::string UserDataOf(const host::TGksObject& AObject) {
  const auto* data = AObject.GetInfo<host::TJsonUserData>();
  return data ? fmt::format(" {}", data->DescribeJson()) : std::string();
}

// Task, material, parts, plates, results and messages, in that order.
inline std::string Describe(const host::TCADNestDocument& ADocument) {
  std::string s;
  const auto* session = ADocument.Technical().GetInfo<host::TNestSessionInfo>();
  s += session ? "task '" + session->TaskName + "'" : std::string("no session");
  if (!ADocument.Technical().GetMaterialName().empty() || ADocument.Technical().GetThickness() != 0)
    s += fmt::format("; material {} {:g}", ADocument.Technical().GetMaterialName(), ADocument.Technical().GetThickness());
  for (const auto& p : ADocument.NestParts()) {
    const host::TCompensation& c = p->GetCompensation();
    s += fmt::format("; part {} x{} ({:g} {:g} {} {}){}", p->GetName(), p->GetAmount(), c.Outer, c.Inner, c.Style,
                     c.Corner, UserDataOf(*p));
  }
  for (const auto& p : ADocument.NestPlates()) {
    const host::TRect2D b = p->GetShapes().GetBounds();
    s += fmt::format("; plate {} x{} {:g}x{:g} gap {:g}{}", p->GetName(), p->GetAmount(), b.Width(), b.Height(),
                     p->GetGapDist(), UserDataOf(*p));
  }
  for (const auto& r : ADocument.NestResults())
    s += "; result for " + (r->GetPlate() ? r->GetPlate()->GetName() : std::string("no plate"));
  for (const auto& m : host::AppSys().Messages()) s += fmt::format("; message '{}' {}", m.Text, static_cast<int>(m.Kind));
  return s;
}

// Keeps the host settings and the template service a test changes, and
// clears the messages shown, so that every test starts alike.
class JobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::AppSys().ClearMessages();
    FCodePage = host::AppSys().GetSetting(host::settings::JobCodePage);
    FTemplateDir = host::AppSys().GetSetting(host::settings::TemplateDir);
    FLoader = host::AppSys().Supports<host::IJobTemplateLoader>();
    // the template service a host application offers
    host::OfferJobTemplateLoader();
  }
  void TearDown() override {
    host::AppSys().SetSetting(host::settings::JobCodePage, FCodePage);
    host::AppSys().SetSetting(host::settings::TemplateDir, FTemplateDir);
    host::AppSys().OfferService(host::IJobTemplateLoader::IID, FLoader);
    host::AppSys().ClearMessages();
  }

  // ATicket loaded into a fresh document, described.
  static std::string Loaded(const std::string& ATicket) {
    host::AppSys().ClearMessages();
    host::TCADNestDocument document;
    LoadTicket(document, ATicket);
    return Describe(document);
  }

 private:
  std::string FCodePage, FTemplateDir;
  std::shared_ptr<host::IJobTemplateLoader> FLoader;
};

}  // namespace tests
