// The nest results of a session ("NestResults"): one sheet layout per child
// element, with its plate, its group table and the walk over its entities.

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/core/Exceptions.h"
#include "host/core/OrderedBuild.h"
#include "host/core/Parallel.h"
#include "host/text/Xml.h"
#include "host/text/XmlFree.h"
#include "plugin/legacy/GuidText.h"
#include "plugin/legacy/NsdLayoutBuild.h"
#include "plugin/legacy/NsdReader.h"

namespace plugin::legacy {

using host::TXmlNodeHelper;

namespace {

// A home reference type that older sessions wrote for what is now 4099.
constexpr int OldHomeRefType = 4096;
constexpr int HomeRefType = 4099;

// Entities on these layers are plain shapes of the sheet, not parts.
bool IsPlainShapeLayer(const std::string& ALayer) {
  return ALayer == "Remnant" || ALayer == "PlateCutUpLine" || ALayer == "ClosedRemnant";
}

// Item AIndex of AItems, the split form of AText (split once, not once per
// item); when there are not that many, GetSplitItem raises its error.
std::string ItemOf(const TStringList& AItems, std::string_view AText, int AIndex) {
  if (AIndex < 0 || static_cast<std::size_t>(AIndex) >= AItems.size())
    return TStringUtils::GetSplitItem(AText, ";", AIndex);
  return AItems[static_cast<std::size_t>(AIndex)];
}

constexpr std::string_view MemberPrefix = "NestedInfo";

// The number ADigits spell in their shortest form ("0", "12", not "012"),
// or -1 (also when it is larger than any group or member number can be).
std::int64_t ShortestNumber(std::string_view ADigits) {
  if (ADigits.empty() || ADigits.size() > 10 || (ADigits.size() > 1 && ADigits[0] == '0')) return -1;
  std::int64_t value = 0;
  for (const char c : ADigits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Puts the text of each "NestedInfo..." child of AResultNode (the first of a
// name counts) into every group of AGroups whose number and member number
// its name spells: "NestedInfo110" is member 10 of group 1 and member 0 of
// group 11. Only the elements there are looked at, whatever the counts claim.
void CollectMembers(const pugi::xml_node& AResultNode, std::vector<TGroupMembers>& AGroups) {
  std::unordered_set<std::string_view> seen;
  for (const pugi::xml_node& child : AResultNode.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    if (!name.starts_with(MemberPrefix) || !seen.insert(name).second) continue;
    const std::string_view digits = name.substr(MemberPrefix.size());
    for (std::size_t split = 1; split < digits.size(); ++split) {
      const std::int64_t g = ShortestNumber(digits.substr(0, split));
      const std::int64_t m = ShortestNumber(digits.substr(split));
      if (g < 0 || m < 0 || g >= static_cast<std::int64_t>(AGroups.size())) continue;
      TGroupMembers& group = AGroups[static_cast<std::size_t>(g)];
      if (m >= group.Count) continue;
      const pugi::xml_text text = child.text();
      group.Present.try_emplace(static_cast<int>(m), text ? text.get() : "");
    }
  }
}

// The group table of a result: AGroupCount groups, whose member counts are
// the items of "NestedChildsCount", each stored under item 1 of the last of
// its member texts the file holds. A group with no member there stores
// nothing: it has no text to take a key from.
void ReadGroupTable(const pugi::xml_node& AResultNode, int AGroupCount, TGroupTable& AGroups) {
  const std::string counts = TXmlNodeHelper::ElementText(AResultNode, "NestedChildsCount", "");
  const TStringList countItems = TStringUtils::SplitText(counts, ";");
  // every group needs its count: a table claiming more groups than there
  // are counts fails at the first one missing, before anything is made
  std::vector<TGroupMembers> groups;
  for (int g = 0; g < AGroupCount; ++g)
    groups.push_back({g, std::max(TStringUtils::ToIntDef(ItemOf(countItems, counts, g), 0), 0), {}});
  CollectMembers(AResultNode, groups);
  for (TGroupMembers& group : groups) {
    if (group.Present.empty()) continue;
    const int key = TStringUtils::ToIntDef(TStringUtils::GetSplitItem(group.Present.rbegin()->second, ";", 1), 0);
    AGroups.AddOrSetValue(key, std::make_unique<TGroupMembers>(std::move(group)));
  }
}

// Sheet layouts built at a time per worker thread: enough to share them out
// evenly, few enough that the parsed layouts are freed soon after.
constexpr std::size_t LayoutsPerThread = 16;

// The plate the file names by AHandle, or nullptr.
host::TGksNestPlate* PlateByHandle(const THandleDic& AHandles, std::int32_t AHandle) {
  const auto it = AHandles.find(AHandle);
  return it == AHandles.end() ? nullptr : dynamic_cast<host::TGksNestPlate*>(it->second);
}

}  // namespace

const std::string& TGroupMembers::Text(int AMember) const {
  const auto it = Present.find(AMember);
  if (it == Present.end())
    throw host::EParamError("nest result: group " + std::to_string(Group) + " of \"NestedInfo\" claims " +
                            std::to_string(Count) + " members, but the result has no element \"" +
                            std::string(MemberPrefix) + std::to_string(Group) + std::to_string(AMember) + "\"");
  return it->second;
}

std::int32_t FindEntityPlateHandle(const pugi::xml_node& AResultNode) {
  const pugi::xml_node entities = AResultNode.child("Entities");
  for (const pugi::xml_node& entity : entities.children()) {
    if (entity.type() != pugi::node_element) continue;
    if (const std::int32_t handle = TXmlNodeHelper::ReadInt(entity, "NestPlate", 0)) return handle;
  }
  return 0;
}

void TNsdReader::LoadNestResults(const pugi::xml_node& ANode) {
  FThreads = host::WorkerThreads();
  std::vector<pugi::xml_node> layouts;
  for (const pugi::xml_node& node : ANode.children())
    if (node.type() == pugi::node_element) layouts.push_back(node);
  // a session of fewer layouts than four batches gains less from the threads
  // than their start and their fresh heap pages cost (a 4 MB session of 260
  // layouts took 15 to 30 % longer): its layouts are built one after another,
  // the shared edges of their groups still on the threads
  const std::size_t batch = LayoutsPerThread * static_cast<std::size_t>(FThreads);
  const bool shared = FThreads > 1 && layouts.size() >= 4 * batch;
  if (shared) {
    // what the table's blocks insert (see FInsertedBlocks)
    FInsertedBlocks.clear();
    const auto addNames = [this](const host::TGksShapes& AShapes) {
      for (const auto& shape : AShapes) shape->AddBlockNames(FInsertedBlocks);
    };
    for (const auto& block : FNestDoc->Blocks()) addNames(block->GetShapes());
    for (int i = 0; i < FNestDoc->NestParts().GetCount(); ++i) addNames(FNestDoc->NestParts().GetPart(i)->GetShapes());
    for (int i = 0; i < FNestDoc->NestPlates().GetCount(); ++i)
      addNames(FNestDoc->NestPlates().GetPlate(i)->GetShapes());
  }
  FPendingCoedges.clear();
  try {
    BuildLayouts(ANode, layouts, shared ? FThreads : 1, batch);
    RecordPendingCoedges();
  } catch (...) {
    // the layouts read before a failure or a cancel keep their shared edges
    try {
      RecordPendingCoedges();
    } catch (...) {
      FPendingCoedges.clear();
    }
    throw;
  }
}

void TNsdReader::BuildLayouts(const pugi::xml_node& ANode, const std::vector<pugi::xml_node>& ALayouts, int AThreads,
                              std::size_t ABatch) {
  host::BuildInOrder<TBuiltLayout>(
      ALayouts.size(), AThreads, ABatch,
      [&](std::size_t AIndex, bool AOnWorker) {
        TBuiltLayout built;
        built.Layout.OnWorker = AOnWorker;
        if (const auto before = FMovedBefore.find(AIndex); AOnWorker && before != FMovedBefore.end())
          built.Layout.MovedBefore = &before->second;
        built.InsertedMovesSeen = FInsertedMoves;
        built.Result = BuildLayout(ALayouts[AIndex], built.Layout);
        return built;
      },
      [this](bool ANewBatch, std::size_t AIndex, TBuiltLayout& ABuilt) {
        return ReviewLayout(ANewBatch, AIndex, ABuilt);
      },
      [&](std::size_t, const TBuiltLayout& ABuilt) {
        if (FInsertedMoves != ABuilt.InsertedMovesSeen) return false;
        for (const host::TGksBlock* block : ABuilt.Layout.ReadAway)
          if (TLayoutBuild::AtOrigin(*block)) return false;  // an earlier layout moved it
        return true;
      },
      [&](std::size_t AIndex, TBuiltLayout ABuilt) {
        for (host::TGksBlock* block : ABuilt.Layout.MovesLeft) BlockToOrigin(*block);
        FNestDoc->NestResults().Add(std::move(ABuilt.Result));
        // the element is not looked at again: freeing it keeps the parsed
        // results and the layouts made from them from peaking together
        host::RemoveXmlChild(ANode, ALayouts[AIndex]);
      });
}

bool TNsdReader::ReviewLayout(bool ANewBatch, std::size_t AIndex, TBuiltLayout& ABuilt) {
  if (ANewBatch) {
    FBatchMoves.clear();
    FMovedBefore.clear();
    FBatchCopies.clear();
  }
  // whether a block moves depends on the entities alone, not on where the
  // block stands, so the moves the first build found are those of the layout
  bool again = false;
  for (const host::TGksBlock* block : ABuilt.Layout.ReadAway)
    if (FBatchMoves.count(block)) again = true;
  if (again) FMovedBefore.emplace(AIndex, FBatchMoves);
  for (host::TGksBlock* block : ABuilt.Layout.MovesLeft) {
    if (FBatchMoves.count(block)) continue;
    std::unique_ptr<host::TGksBlock>& copy = ABuilt.Layout.Moved.at(block);
    FBatchMoves.emplace(block, copy.get());
    FBatchCopies.push_back(std::move(copy));
  }
  return again;
}

void TNsdReader::FillLayout(const pugi::xml_node& ANode, host::TGksNestResult& AResult, TLayoutBuild& ALayout) {
  AResult.SetDocument(FNestDoc);
  AResult.SetGUID(GuidFromText(TXmlNodeHelper::ReadString(ANode, "ID", ""), TZeroGuid::Keep));
  AResult.SetExtents(TXmlNodeHelper::ReadPoint2D(ANode, "ExtMin"), TXmlNodeHelper::ReadPoint2D(ANode, "ExtMax"));
  if (const pugi::xml_node home = ANode.child("HomeRef")) {
    AResult.SetHomeRefEnabled(true);
    AResult.SetHomeRefType(TXmlNodeHelper::ReadInt(home, "RefType", AResult.GetHomeRefType()));
    if (AResult.GetHomeRefType() == OldHomeRefType) AResult.SetHomeRefType(HomeRefType);
    AResult.SetHomeRef(host::Point2D(TXmlNodeHelper::ReadDouble(home, "X", 0.0),
                                     TXmlNodeHelper::ReadDouble(home, "Y", 0.0)));
  }
  host::TGksNestPlate* plate = PlateByHandle(FHandleDic, TXmlNodeHelper::ReadInt(ANode, "PlateHandle", 0));
  if (!plate) plate = PlateByHandle(FHandleDic, FindEntityPlateHandle(ANode));
  AResult.SetPlate(plate);
  AResult.SetPlateAmount(TXmlNodeHelper::ReadInt(ANode, "PlateAmount", 0));
  AResult.SetGapDist(TXmlNodeHelper::ReadDouble(ANode, "PlateGap", 2.0));

  TGroupTable groups;
  int entityNo = 0;
  const int groupCount = TXmlNodeHelper::ReadInt(ANode, "NestedCount", 0);
  if (groupCount > 0) ReadGroupTable(ANode, groupCount, groups);

  for (const pugi::xml_node& entity : ANode.child("Entities").children()) {
    if (entity.type() != pugi::node_element) continue;
    if (TXmlNodeHelper::ReadInt(entity, "NestPlate", 0) != 0) continue;  // the plate itself
    if (IsPlainShapeLayer(TXmlNodeHelper::ReadString(entity, "LayerName", ""))) {
      if (std::unique_ptr<host::TGksShape> shape = host::TGksShape::FromXmlNode(entity))
        AResult.GetShapes().Add(std::move(shape));
      continue;
    }
    PlaceEntity(entity, AResult, groups, groupCount, entityNo, ALayout);
  }
}

std::unique_ptr<host::TGksNestResult> TNsdReader::BuildLayout(const pugi::xml_node& ANode, TLayoutBuild& ALayout) {
  auto result = std::make_unique<host::TGksNestResult>();
  try {
    FillLayout(ANode, *result, ALayout);
  } catch (...) {
    // its pending groups go with it (a layout built on a worker has none)
    const host::TGksNestResult* failed = result.get();
    if (!ALayout.OnWorker)
      std::erase_if(FPendingCoedges, [failed](const auto& APending) { return APending.second == failed; });
    throw;
  }
  return result;
}

}  // namespace plugin::legacy
