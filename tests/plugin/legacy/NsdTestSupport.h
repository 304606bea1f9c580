#pragma once
// A nest document and a session reader for it, loaded from inline XML.

#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "host/core/App.h"
#include "host/core/Streams.h"
#include "host/model/Document.h"
#include "plugin/legacy/NsdReader.h"

namespace tests {

class TNsdFixture : public ::testing::Test {
 protected:
  void SetUp() override { host::AppSys().ClearParams(); }

  // Loads AXml through the fixture's reader into the fixture's document.
  void Load(std::string_view AXml) {
    host::TMemoryStream stream(AXml.data(), AXml.size());
    Reader->LoadFromStream(stream, ".nsd");
  }

  host::TGksNestPart& Part(int AIndex) { return *Doc->NestParts().GetPart(AIndex); }
  host::TGksNestPlate& Plate(int AIndex) { return *Doc->NestPlates().GetPlate(AIndex); }

  std::unique_ptr<host::TCADNestDocument> Doc = std::make_unique<host::TCADNestDocument>();
  std::unique_ptr<plugin::legacy::TNsdReader> Reader = std::make_unique<plugin::legacy::TNsdReader>(Doc.get());
};

// The "LoadDocMsg" parameter set during the loads so far, or "" when none was.
inline std::string LoadDocMsg() { return host::AppSys().GetParam("LoadDocMsg"); }

}  // namespace tests
