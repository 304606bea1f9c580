#pragma once
// A sheet layout of a session being built, alone on the calling thread or
// beside others on the worker threads (plugin/legacy/NsdResults.cpp).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/model/Portion.h"
#include "host/model/PartGroup.h"
#include "host/model/NestResult.h"
#include "plugin/legacy/NsdReader.h"

namespace plugin::legacy {

struct TNsdReader::TLayoutBuild {
  // Built on a worker thread beside other layouts: the block table is only
  // read. A block the layout moves to its origin is moved in a copy of the
  // layout's own, and the move is left to be done when the layout is added.
  bool OnWorker = false;
  std::unordered_map<const host::TGksBlock*, std::unique_ptr<host::TGksBlock>> Moved;  // table block -> copy
  std::vector<host::TGksBlock*> MovesLeft;  // the table's blocks to move when the layout is added, in order
  // The table's blocks the layout read while they were away from their
  // origin: if an earlier layout moves one, this layout is built again.
  std::vector<const host::TGksBlock*> ReadAway;
  // Blocks of the table that layouts before this one move, to their copies
  // at the origin (not owned), or nullptr.
  const TMovedBlocks* MovedBefore = nullptr;
  // On a worker: the geometry of the blocks this layout's parts share that
  // the calling thread had not shared yet (TNsdReader::SharedBlockShapes).
  std::unordered_map<const host::TGksBlock*, std::shared_ptr<const host::TGksShapes>> SharedBlocks;

  // The block of the table named AName as this layout sees it, or nullptr.
  host::TGksBlock* Find(const std::unordered_map<std::string, host::TGksBlock*>& AIndex, const std::string& AName) {
    const auto found = AIndex.find(AName);
    if (found == AIndex.end()) return nullptr;
    host::TGksBlock* block = found->second;
    if (!OnWorker) return block;
    if (const auto copy = Moved.find(block); copy != Moved.end()) return copy->second.get();
    if (MovedBefore)
      if (const auto copy = MovedBefore->find(block); copy != MovedBefore->end()) return copy->second;
    if (!AtOrigin(*block)) ReadAway.push_back(block);
    return block;
  }

  // Raised on a worker by a layout that would move an inserted block: it is
  // built on the calling thread instead.
  struct TInsertedBlockMoved {};

  static bool AtOrigin(const host::TGksBlock& ABlock) {
    return host::TGeTolerance::DefTol.PointEquals(ABlock.GetBasePoint(), host::TPoint2D::FZero);
  }
};

struct TNsdReader::TBuiltLayout {
  TLayoutBuild Layout;
  std::unique_ptr<host::TGksNestResult> Result;
  std::uint64_t InsertedMovesSeen = 0;  // FInsertedMoves when the layout was built
};

}  // namespace plugin::legacy
