#include "host/model/Document.h"

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/text/XmlVisit.h"

namespace host::inline model {

void TGksDocHeader::SetFlagBit(int ABit, bool AValue) {
  if (ABit < 0 || ABit >= 32) return;
  const std::uint32_t mask = 1U << ABit;
  FFlags = AValue ? (FFlags | mask) : (FFlags & ~mask);
}

void TGksTechnical::LoadFromXml(const pugi::xml_node& ANode) {
  if (!ANode) return;
  TXmlReadVisitor v(ANode);
  v.Field("Material", FMaterialName);
  v.Field("Thickness", FThickness);
}

void TGksTechnical::SaveToXml(pugi::xml_node& ANode) const {
  TXmlWriteVisitor v(ANode);
  v.Field("Material", FMaterialName);
  v.Field("Thickness", FThickness);
}

TCADNestDocument::TCADNestDocument() { FMainPortion.SetDocument(this); }

TCADNestDocument::~TCADNestDocument() = default;

namespace {

void AddBlockNames(const TGksShapes& AShapes, std::set<std::string>& ANames) {
  for (const auto& shape : AShapes) shape->AddBlockNames(ANames);
}

void AddBlockNames(const TGksBlock& ABlock, std::set<std::string>& ANames) {
  AddBlockNames(ABlock.GetShapes(), ANames);
  if (const TGksShape* outline = ABlock.GetOutlineB()) outline->AddBlockNames(ANames);
}

}  // namespace

void TCADNestDocument::RemoveNonuseBlocks() {
  std::set<std::string> used;
  AddBlockNames(FMainPortion.GetShapes(), used);
  for (const auto& part : FNestParts) AddBlockNames(*part, used);
  for (const auto& plate : FNestPlates) AddBlockNames(*plate, used);
  for (const auto& result : FNestResults) AddBlockNames(result->GetShapes(), used);
  // what a block in use inserts is in use too, however deep
  std::vector<std::string> pending(used.begin(), used.end());
  // the blocks of each name, in table order, so that a large table is not
  // searched once per name in use
  std::unordered_map<std::string_view, std::vector<const TGksBlock*>> byName;
  for (const auto& block : FBlocks) byName[block->GetName()].push_back(block.get());
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    const auto named = byName.find(name);
    if (named == byName.end()) continue;
    for (const TGksBlock* block : named->second) {
      std::set<std::string> inner;
      AddBlockNames(*block, inner);
      for (const std::string& n : inner)
        if (used.insert(n).second) pending.push_back(n);
    }
  }
  FBlocks.RemoveIf([&used](const TGksBlock& ABlock) { return used.count(ABlock.GetName()) == 0; });
}

}  // namespace host::model