// Placing the parts one entity of a nest result stands for: single placed
// parts into the result's shape list, several parts placed together into a
// shared-edge group, and the entity's block geometry onto the sheet.

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/Exceptions.h"
#include "host/core/ModelBudget.h"
#include "host/model/NestMirrorPart.h"
#include "host/model/NestedPart.h"
#include "host/model/PartGroup.h"
#include "host/core/Parallel.h"
#include "host/shapes/Coedge.h"
#include "host/shapes/ShapeTypes.h"
#include "host/text/Xml.h"
#include "plugin/legacy/NsdLayoutBuild.h"
#include "plugin/legacy/NsdReader.h"

namespace plugin::legacy {

using host::TMatrix2D;
using host::TPoint2D;
using host::TXmlNodeHelper;

struct TNsdReader::TEntityPlacement {
  explicit TEntityPlacement(TLayoutBuild& ALayout) : Layout(ALayout) {}
  TLayoutBuild& Layout;                         // the layout being built
  host::TGksBlock* Block = nullptr;             // the entity's block, or none
  host::TGksNestedPart* Current = nullptr;      // the last placed part made
  host::TGsPartGroupNode* Node = nullptr;       // the node of the entity's group, if it has one
  TMatrix2D Matrix;                             // brings the block geometry onto the sheet
};

namespace {

constexpr double DegToRad = host::Pi / 180.0;

// The Double held as the text of AEntity's child element AName.
double ElementDouble(const pugi::xml_node& AEntity, const char* AName, double ADefault) {
  const pugi::xml_text text = AEntity.child(AName).text();
  return text ? TXmlNodeHelper::ToDouble(text.get(), ADefault) : ADefault;
}

// How an entity places its block: "InsertPoint", "Rotation" (radians),
// "XScale", "YScale".
struct TEntityInsert {
  TPoint2D InsertPoint;
  double Rotation;
  double XScale;
  double YScale;

  explicit TEntityInsert(const pugi::xml_node& AEntity)
      : InsertPoint(TXmlNodeHelper::ReadPoint2D(AEntity, "InsertPoint")),
        Rotation(ElementDouble(AEntity, "Rotation", 0.0)),
        XScale(ElementDouble(AEntity, "XScale", 1.0)),
        YScale(ElementDouble(AEntity, "YScale", 1.0)) {}

  // The insert point with the block's base point taken off and added back
  // turned by the rotation.
  TPoint2D PlacedPoint(const TPoint2D& ABase) const { return (InsertPoint - ABase) + ABase.RotateBy(Rotation); }
};

TPoint2D BaseOf(const host::TGksBlock* ABlock) { return ABlock ? ABlock->GetBasePoint() : TPoint2D::FZero; }

// Part AIndex of the document's nest part table; an index that names no part
// is an error naming the index.
host::TGksNestPart& PartAt(const host::TGksNestParts& AParts, int AIndex) {
  if (AIndex < 0 || AIndex >= AParts.GetCount())
    throw host::EListError("nest result: \"NestedInfo\" names nest part " + std::to_string(AIndex) +
                           ", but the document holds " + std::to_string(AParts.GetCount()) + " nest parts");
  return *AParts.GetPart(AIndex);
}

std::unique_ptr<host::TGksNestedPart> AsNestedPart(std::unique_ptr<host::TGksInsert> AInstance) {
  host::CheckedCast<host::TGksNestedPart>(AInstance.get());
  return std::unique_ptr<host::TGksNestedPart>(static_cast<host::TGksNestedPart*>(AInstance.release()));
}

// Groups found pending at most, so that their shared edges are found while
// the results they belong to are still in the cache.
constexpr std::size_t PendingGroups = 1024;

// The edges the members of AGroup share, each earlier member against all later ones.
std::vector<host::TCoedgeLineResult> SharedEdges(const host::TGksNestedGroup& AGroup) {
  std::vector<host::TGksShape*> members;
  for (int i = 0; i < AGroup.GetCount(); ++i) members.push_back(AGroup.GetItem(i));
  return host::TCoedgeCollector::AmongGroup(members, 0.0);
}

void RecordCoedges(const std::vector<host::TCoedgeLineResult>& ALines, host::TGksNestResult& AResult) {
  for (const host::TCoedgeLineResult& line : ALines)
    AResult.GetCoedgeRecorder().AddRelation(host::CheckedCast<host::TGksNestedPart>(line.First),
                                            host::CheckedCast<host::TGksNestedPart>(line.Second));
}

// A copy of AShapes to share, charged to the open budget with the list and
// its count of owners.
std::shared_ptr<const host::TGksShapes> SharedCopyOf(const host::TGksShapes& AShapes) {
  host::TModelBudget::ChargeBlock(sizeof(host::TGksShapes) + 2 * sizeof(long) +
                                  static_cast<std::uint64_t>(AShapes.GetCount()) * sizeof(void*));
  AShapes.ChargeCopy();
  return std::make_shared<const host::TGksShapes>(AShapes);
}

}  // namespace

void AddCoedgeRelations(host::TGksNestedGroup& AGroup, host::TGksNestResult& AResult) {
  RecordCoedges(SharedEdges(AGroup), AResult);
}

host::TGsPartGroupNode* TNsdReader::AddGroup(std::unique_ptr<host::TGksNestedGroup> AGroup,
                                             host::TGksNestResult& AResult, TLayoutBuild& ALayout) {
  host::TGsPartGroupNode* node = AGroup->CreateNode();
  host::TGksNestedGroup* group = AResult.AddCoedgeParts(std::move(AGroup));
  if (FThreads <= 1 || ALayout.OnWorker) {
    AddCoedgeRelations(*group, AResult);
    return node;
  }
  FPendingCoedges.emplace_back(group, &AResult);
  if (FPendingCoedges.size() >= PendingGroups) RecordPendingCoedges();
  return node;
}

void TNsdReader::RecordPendingCoedges() {
  auto& pending = FPendingCoedges;
  std::vector<std::vector<host::TCoedgeLineResult>> lines(pending.size());
  {
    // the search keeps nothing of the copies it places: what it finds is
    // recorded, and charged, below
    const host::TUncharged uncharged;
    host::ParallelFor(pending.size(), FThreads,
                      [&](std::size_t AIndex) { lines[AIndex] = SharedEdges(*pending[AIndex].first); });
  }
  for (std::size_t i = 0; i < lines.size(); ++i) RecordCoedges(lines[i], *pending[i].second);
  pending.clear();
}

void TNsdReader::BlockToOrigin(host::TGksBlock& ABlock) {
  if (TLayoutBuild::AtOrigin(ABlock)) return;
  if (FInsertedBlocks.count(ABlock.GetName())) ++FInsertedMoves;
  ResetBasePoint(ABlock);
  // parts placed from here on share the moved geometry
  const std::lock_guard lock(FSharedBlocksLock);
  FSharedBlocks.erase(&ABlock);
}

std::shared_ptr<const host::TGksShapes> TNsdReader::SharedBlockShapes(const host::TGksBlock& ABlock,
                                                                      TLayoutBuild& ALayout) {
  {
    const std::lock_guard lock(FSharedBlocksLock);
    if (const auto found = FSharedBlocks.find(&ABlock); found != FSharedBlocks.end()) return found->second;
    // the calling thread reads only the table's blocks, which live as long as the load
    if (!ALayout.OnWorker) return FSharedBlocks.emplace(&ABlock, SharedCopyOf(ABlock.GetShapes())).first->second;
  }
  std::shared_ptr<const host::TGksShapes>& shared = ALayout.SharedBlocks[&ABlock];
  if (!shared) shared = SharedCopyOf(ABlock.GetShapes());
  return shared;
}

void TNsdReader::PlaceEntity(const pugi::xml_node& AEntity, host::TGksNestResult& AResult,
                             const TGroupTable& AGroups, int AGroupCount, int& AEntityNo,
                             TLayoutBuild& ALayout) {
  TEntityPlacement place(ALayout);
  const std::string blockName = TXmlNodeHelper::ElementText(AEntity, "BlockName", "");
  if (!blockName.empty() && FOldBlocks) place.Block = ALayout.Find(FBlockIndex, blockName);

  if (const pugi::xml_node nestedPart = AEntity.child("NestedPart")) {
    PlaceNestedParts(AEntity, nestedPart, AResult, place);
  } else if (AGroupCount > 0) {
    const TGroupMembers* members = AGroups.TryGetValue(AEntityNo);
    if (!members) return;
    PlaceGroupEntry(AEntity, *members, AResult, place);
    ++AEntityNo;
  }
  if (place.Current && place.Block) FinishEntity(AEntity, place);
}

void TNsdReader::PlaceNestedParts(const pugi::xml_node& AEntity, const pugi::xml_node& ANestedPart,
                                  host::TGksNestResult& AResult, TEntityPlacement& APlace) {
  auto group = std::make_unique<host::TGksNestedGroup>(0);
  int childCount = 0;
  for (const pugi::xml_node& child : ANestedPart.children())
    if (child.type() == pugi::node_element) ++childCount;

  for (const pugi::xml_node& child : ANestedPart.children()) {
    if (child.type() != pugi::node_element) continue;
    const auto found = FHandleDic.find(TXmlNodeHelper::ReadInt(child, "RefNestPartHandle", 0));
    if (found == FHandleDic.end()) continue;
    auto* origin = dynamic_cast<host::TGksNestPart*>(found->second);
    if (!origin) continue;  // a plate
    bool mirrored = false;
    if (TXmlNodeHelper::ReadBool(child, "MirrorPart", false)) {
      if (auto* originPart = dynamic_cast<host::TGksNestOriginPart*>(origin)) {
        origin = originPart->GetMirrorPart();
        mirrored = true;
      }
    }
    // a member of several, or a mirrored one, is placed by its own values
    const pugi::xml_node placedBy = childCount > 1 || mirrored ? child : pugi::xml_node();
    std::unique_ptr<host::TGksNestedPart> part =
        CreateNestedPart(host::InsertClass<host::TGksNestedPart>(), AEntity, placedBy, *origin, APlace.Block);
    APlace.Current = part.get();
    if (mirrored) {
      // the block geometry of a mirrored member follows the entity
      const TEntityInsert insert(AEntity);
      APlace.Matrix.Reset();
      APlace.Matrix.Scale(insert.XScale, insert.YScale);
      APlace.Matrix.Rotate(insert.Rotation);
      APlace.Matrix.Translate(insert.PlacedPoint(BaseOf(APlace.Block)));
    } else {
      APlace.Matrix = part->GetBlockTransform();
    }
    group->Add(std::move(part));
  }

  if (group->GetCount() > 1) APlace.Node = AddGroup(std::move(group), AResult, APlace.Layout);
  else if (group->GetCount() == 1) AResult.GetShapes().Add(group->Extract(0));
}

void TNsdReader::PlaceGroupEntry(const pugi::xml_node& AEntity, const TGroupMembers& AMembers,
                                 host::TGksNestResult& AResult, TEntityPlacement& APlace) {
  if (AMembers.Count > 1) {
    auto group = std::make_unique<host::TGksNestedGroup>(0);
    // a member the file does not hold fails here, at the first one missing
    for (int m = 0; m < AMembers.Count; ++m) {
      const std::string& text = AMembers.Text(m);
      const double x = TStringUtils::ToFloatDef(TStringUtils::GetSplitItem(text, ";", 3), 0.0);
      const double y = TStringUtils::ToFloatDef(TStringUtils::GetSplitItem(text, ";", 4), 0.0);
      const int angle = TStringUtils::ToIntDef(TStringUtils::GetSplitItem(text, ";", 2), 0);
      const int index = TStringUtils::ToIntDef(TStringUtils::GetSplitItem(text, ";", 0), 0);
      host::TGksNestPart& origin = PartAt(FNestDoc->NestParts(), index);
      std::unique_ptr<host::TGksNestedPart> part = AsNestedPart(
          origin.CreateInstance(host::InsertClass<host::TGksNestedPart>(), {x, y}, angle * DegToRad, 1.0, 1.0));
      APlace.Current = group->Add(std::move(part));
    }
    APlace.Node = AddGroup(std::move(group), AResult, APlace.Layout);
  } else if (AMembers.Count == 1) {
    const int index = TStringUtils::ToIntDef(TStringUtils::GetSplitItem(AMembers.Text(0), ";", 0), 0);
    if (index < 0) return;
    host::TGksNestPart& origin = PartAt(FNestDoc->NestParts(), index);
    std::unique_ptr<host::TGksNestedPart> part = CreateNestedPart(
        host::InsertClass<host::TGksNestedPart>(), AEntity, pugi::xml_node(), origin, APlace.Block);
    const TPoint2D base = BaseOf(APlace.Block);
    if (APlace.Block && !host::TGeTolerance::DefTol.PointEquals(base, TPoint2D::FZero)) part->Move(-base);
    APlace.Matrix = part->GetBlockTransform();
    APlace.Current = part.get();
    AResult.GetShapes().Add(std::move(part));
  }
}

void TNsdReader::FinishEntity(const pugi::xml_node& AEntity, TEntityPlacement& APlace) {
  if (APlace.Node) {
    const host::TGksBlock& block = *APlace.Block;
    // the group's path is the block geometry placed by the entity
    APlace.Node->SetPath(block.GetShapes(), true, true);
    const TEntityInsert insert(AEntity);
    TMatrix2D& m = APlace.Matrix;
    m.Reset();
    if (!host::fEqual(insert.XScale, 1.0) || !host::fEqual(insert.YScale, 1.0)) m.Scale(insert.XScale, insert.YScale);
    m.Rotate(insert.Rotation);
    m.Translate(insert.InsertPoint - block.GetBasePoint());
    APlace.Node->GetPath().Transform(m);
    return;
  }
  // the block table's own geometry moves, so later entities naming the same
  // block see its base point at the origin
  TLayoutBuild& layout = APlace.Layout;
  host::TGksBlock* moved = APlace.Block;
  if (!layout.OnWorker) {
    BlockToOrigin(*moved);
  } else if (!TLayoutBuild::AtOrigin(*moved)) {
    // a block of the table away from its origin (the layout's own copies
    // stand there already): the layout moves a copy, the table's block
    // moves when the layout is added
    if (FInsertedBlocks.count(moved->GetName())) throw TLayoutBuild::TInsertedBlockMoved();
    auto copy = std::make_unique<host::TGksBlock>(*moved);
    ResetBasePoint(*copy);
    layout.MovesLeft.push_back(moved);
    moved = layout.Moved.emplace(moved, std::move(copy)).first->second.get();
  }
  // the part shares the block's geometry as it stands now, placed by the matrix
  APlace.Current->AddBlockShapes(SharedBlockShapes(*moved, layout), APlace.Matrix);
}

std::unique_ptr<host::TGksNestedPart> TNsdReader::CreateNestedPart(const host::TGksInsertClass& AInstanceClass,
                                                                   const pugi::xml_node& AEntity,
                                                                   const pugi::xml_node& AChild,
                                                                   host::TGksNestPart& AOrigin,
                                                                   const host::TGksBlock* ABlock) {
  TPoint2D point;
  double angle = 0.0, xScale = 1.0, yScale = 1.0;
  if (AChild) {
    point = TXmlNodeHelper::ReadPoint2D(AChild, "TransPoint");
    angle = TXmlNodeHelper::ReadInt(AChild, "Angle", 0) * DegToRad;
    if (const auto base = FBasePointRec.find(&AOrigin); base != FBasePointRec.end())
      point = point + base->second.RotateBy(angle);
  } else {
    const TEntityInsert insert(AEntity);
    point = insert.PlacedPoint(BaseOf(ABlock));
    angle = insert.Rotation;
    xScale = insert.XScale;
    yScale = insert.YScale;
  }
  std::unique_ptr<host::TGksNestedPart> part =
      AsNestedPart(AOrigin.CreateInstance(AInstanceClass, point, angle, xScale, yScale));
  if (!AChild) {
    part->LoadFromXml(AEntity);
    part->SetInsertionPoint(point);
  }
  return part;
}

}  // namespace plugin::legacy
