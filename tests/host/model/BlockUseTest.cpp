// Which blocks a document still uses: those its drawing, nest objects or
// blocks in use insert, however deep, and cycles of inserts end.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/model/Document.h"
#include "host/shapes/ShapeTypes.h"

namespace {

std::unique_ptr<host::TGksInsert> InsertOf(const std::string& ABlock) {
  auto insert = std::make_unique<host::TGksInsert>();
  insert->BlockName = ABlock;
  return insert;
}

// A block named AName that inserts the blocks AInserts.
void AddBlock(host::TCADNestDocument& ADoc, const std::string& AName, const std::vector<std::string>& AInserts) {
  auto block = std::make_unique<host::TGksBlock>();
  block->SetName(AName);
  for (const std::string& inner : AInserts) block->GetShapes().Add(InsertOf(inner));
  ADoc.Blocks().Add(std::move(block));
}

std::vector<std::string> BlockNames(const host::TCADNestDocument& ADoc) {
  std::vector<std::string> names;
  for (const auto& block : ADoc.Blocks()) names.push_back(block->GetName());
  return names;
}

TEST(BlockUse, BlocksNothingInsertsAreDropped) {
  host::TCADNestDocument doc;
  AddBlock(doc, "Drawn", {"Inner"});
  AddBlock(doc, "Inner", {"Deeper"});
  AddBlock(doc, "Deeper", {"Drawn"});  // a cycle back to the first
  AddBlock(doc, "ByPart", {});
  AddBlock(doc, "ByPlateOutline", {});
  AddBlock(doc, "LoopA", {"LoopB"});  // a cycle that nothing enters
  AddBlock(doc, "LoopB", {"LoopA"});
  AddBlock(doc, "Unused", {});
  doc.MainPortion().GetShapes().Add(InsertOf("Drawn"));
  auto part = std::make_unique<host::TGksNestOriginPart>();
  part->GetShapes().Add(InsertOf("ByPart"));
  doc.NestParts().Add(std::move(part));
  auto plate = std::make_unique<host::TGksNestPlate>();
  plate->SetOutline(InsertOf("ByPlateOutline"));
  doc.NestPlates().Add(std::move(plate));

  doc.RemoveNonuseBlocks();
  EXPECT_EQ(BlockNames(doc), (std::vector<std::string>{"Drawn", "Inner", "Deeper", "ByPart", "ByPlateOutline"}));
}

}  // namespace
