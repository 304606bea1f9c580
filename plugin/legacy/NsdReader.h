#pragma once
// The reader of legacy nest session files (".nsd"): one XML document holding
// a whole nesting session (drawing, nest parts, plates and nest results),
// imported into the host's nest document. Layout in docs/nsd-format.md.

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "host/core/IO.h"
#include "host/geometry/Geometry.h"
#include "host/model/Document.h"
#include "plugin/legacy/NsdGroupTable.h"

namespace host::inline shapes {
class TGksInsertClass;
}  // namespace host::shapes
namespace host::inline model {
class TGksNestedGroup;
class TGksNestedPart;
class TGsPartGroupNode;
}  // namespace host::model

namespace plugin::legacy {

// Handle of a nest part or plate within one file, to that object (not owned).
using THandleDic = std::unordered_map<std::int32_t, host::TGksObject*>;
// Each nest part read, to its base point as the file gave it (keys not owned).
using TBasePointRec = std::unordered_map<const host::TGksObject*, host::TPoint2D>;

class TNsdReader : public host::TCADReader {
 public:
  static constexpr const char* ClassName = "TNsdReader";

  // Binds the reader to ADoc, which must be a TCADNestDocument (else
  // EInvalidCast).
  explicit TNsdReader(host::TCADDocument* ADoc);
  ~TNsdReader() override;

  // Imports the session in AStream (from its current position) into the
  // document. A stream of fewer than 10 bytes is ignored. A cancelled read
  // ends quietly; every other failure raises EReadError with the cause's
  // text, and what was read before it stays in the document. AFileFormat is
  // not consulted.
  void LoadFromStream(host::TStream& AStream, const std::string& AFileFormat) override;

  // What the loads through this reader recorded; entries are kept for the
  // life of the reader.
  const THandleDic& HandleDic() const { return FHandleDic; }
  const TBasePointRec& BasePointRec() const { return FBasePointRec; }
  // The document's block table once a document level has been read, else nullptr.
  const host::TGksCADBlockTable* OldBlocks() const { return FOldBlocks; }

 private:
  // The "AppName" and "ProductVersionStr" attributes of "HeadInfo".
  static void ReadHeadInfo(const pugi::xml_node& ANode, std::string& AAppName, std::string& AProductVersion);
  // The document level, then the nest sections in their required order.
  void ReadDocument(const pugi::xml_node& ARoot);
  void ReadDocHeader(const pugi::xml_node& ADocHeader);

  // Nest parts and plates ("NestParts", "NestPlates").
  void LoadNestParts(const pugi::xml_node& ANode);
  void LoadNestPlates(const pugi::xml_node& ANode);
  // "Amount", "Name" and "GUID" of a part or plate.
  static void ReadPortionInfo(const pugi::xml_node& ANode, host::TGksDocPortion& APortion);
  // The shape (a block copy or one serialised shape) and colours of a part or plate.
  void ReadPortionShape(const pugi::xml_node& ANode, host::TGksBlock& APortion);
  // Moves the portion's shapes and outline so that its base point becomes (0, 0).
  static void ResetBasePoint(host::TGksBlock& APortion);

  // Nest results ("NestResults") with their placed parts and shared-edge
  // groups (plugin/legacy/NsdResults.cpp). With several threads the sheet
  // layouts are built a batch at a time on the worker threads and added in
  // file order; a layout whose build depended on what an earlier one changed,
  // or that failed, is built again on the calling thread, so the document,
  // the budget and the first error are those of a single-threaded read.
  void LoadNestResults(const pugi::xml_node& ANode);
  // How one sheet layout being built sees the block table, and what it
  // leaves to be done when it is added (plugin/legacy/NsdPlacement.cpp).
  struct TLayoutBuild;
  // A layout built on a worker thread, waiting to be added.
  struct TBuiltLayout;
  // Blocks of the table to copies of them moved to the origin.
  using TMovedBlocks = std::unordered_map<const host::TGksBlock*, host::TGksBlock*>;
  // Looks at a layout built on a worker, in file order within its batch
  // (ANewBatch for the first): true when it read a block an earlier layout of
  // the batch moves, so that it is built again seeing that block moved.
  bool ReviewLayout(bool ANewBatch, std::size_t AIndex, TBuiltLayout& ABuilt);
  // The layouts ALayouts of ANode built on AThreads threads, ABatch at a
  // time, and added to the document in file order.
  void BuildLayouts(const pugi::xml_node& ANode, const std::vector<pugi::xml_node>& ALayouts, int AThreads,
                    std::size_t ABatch);
  // One sheet layout read from ANode, with its placed parts and their shared
  // edges (those of groups left pending are found later).
  std::unique_ptr<host::TGksNestResult> BuildLayout(const pugi::xml_node& ANode, TLayoutBuild& ALayout);
  void FillLayout(const pugi::xml_node& ANode, host::TGksNestResult& AResult, TLayoutBuild& ALayout);
  // Places the parts one entity of AResult stands for; AEntityNo is the
  // running number of the entities that use the group table.
  void PlaceEntity(const pugi::xml_node& AEntity, host::TGksNestResult& AResult, const TGroupTable& AGroups,
                   int AGroupCount, int& AEntityNo, TLayoutBuild& ALayout);
  // One placed instance of AOrigin for AEntity, placed by AChild (a child of
  // its "NestedPart") or, when AChild is empty, by the entity itself; ABlock
  // is the entity's block or nullptr.
  std::unique_ptr<host::TGksNestedPart> CreateNestedPart(const host::TGksInsertClass& AInstanceClass,
                                                         const pugi::xml_node& AEntity,
                                                         const pugi::xml_node& AChild, host::TGksNestPart& AOrigin,
                                                         const host::TGksBlock* ABlock);
  // The working values of one entity being placed (plugin/legacy/NsdPlacement.cpp).
  struct TEntityPlacement;
  // The parts of an entity's "NestedPart" children.
  void PlaceNestedParts(const pugi::xml_node& AEntity, const pugi::xml_node& ANestedPart,
                        host::TGksNestResult& AResult, TEntityPlacement& APlace);
  // The parts of the group table entry AMembers that an entity stands for.
  void PlaceGroupEntry(const pugi::xml_node& AEntity, const TGroupMembers& AMembers, host::TGksNestResult& AResult,
                       TEntityPlacement& APlace);
  // Brings the entity's block geometry onto the sheet: into the group node's
  // path, or into the placed part's own shapes.
  void FinishEntity(const pugi::xml_node& AEntity, TEntityPlacement& APlace);
  // Hands a group of several parts to AResult and finds the edges its
  // members share, at once or, when the layout is built on the calling
  // thread with several threads to use, among the pending groups; returns
  // the group's node.
  host::TGsPartGroupNode* AddGroup(std::unique_ptr<host::TGksNestedGroup> AGroup, host::TGksNestResult& AResult,
                                   TLayoutBuild& ALayout);
  // Finds the shared edges of the pending groups on the worker threads and
  // records them in their layouts, in the order the groups were placed.
  void RecordPendingCoedges();
  // Moves ABlock, a block of the table, so that its base point becomes the
  // origin, for the entities that name it later.
  void BlockToOrigin(host::TGksBlock& ABlock);
  // The geometry of ABlock as it stands, which the parts placed from it
  // share: copied (and charged) once for all the layouts built on the calling
  // thread, once per layout for a layout built on a worker, whose charges
  // count only if it is kept.
  std::shared_ptr<const host::TGksShapes> SharedBlockShapes(const host::TGksBlock& ABlock, TLayoutBuild& ALayout);

  host::TCADNestDocument* FNestDoc;             // the target document, not owned
  host::TGksCADBlockTable* FOldBlocks = nullptr;  // the document's block table, not owned
  // The first block of each name in FOldBlocks, built once the blocks are
  // read (parts, plates and every placed entity look up their block here;
  // the table does not change until the unused blocks are dropped at the end).
  std::unordered_map<std::string, host::TGksBlock*> FBlockIndex;
  // The shared geometry of the table's blocks (SharedBlockShapes), made on
  // the calling thread and read by the workers.
  std::mutex FSharedBlocksLock;
  std::unordered_map<const host::TGksBlock*, std::shared_ptr<const host::TGksShapes>> FSharedBlocks;
  THandleDic FHandleDic;
  TBasePointRec FBasePointRec;
  // Threads the results may use.
  int FThreads = 1;
  // The names of the blocks that shapes of the table, the parts or the
  // plates insert: moving such a block moves geometry that any later layout
  // may read, so a layout that moves one is built on the calling thread, and
  // layouts built beside it are built again. How many times one was moved.
  std::set<std::string> FInsertedBlocks;
  std::uint64_t FInsertedMoves = 0;
  // The batch being built: the blocks its layouts move so far, by the first
  // layout that moves each (the copies are kept here), and for each layout
  // built again the blocks moved before it.
  TMovedBlocks FBatchMoves;
  std::vector<std::unique_ptr<host::TGksBlock>> FBatchCopies;
  std::unordered_map<std::size_t, TMovedBlocks> FMovedBefore;
  // Groups placed by layouts built on the calling thread whose shared edges
  // are still to be found (not owned).
  std::vector<std::pair<host::TGksNestedGroup*, host::TGksNestResult*>> FPendingCoedges;
};

// The first non-zero "NestPlate" among the children of AResultNode's
// "Entities", else 0.
std::int32_t FindEntityPlateHandle(const pugi::xml_node& AResultNode);
// Records in AResult's co-edge relation recorder the edges the members of
// AGroup share, each earlier member against all later ones.
void AddCoedgeRelations(host::TGksNestedGroup& AGroup, host::TGksNestResult& AResult);

}  // namespace plugin::legacy
