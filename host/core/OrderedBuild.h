#pragma once
// Pieces of a document built on the worker threads and added in their order,
// so that the document, the budget of the load and the first error are those
// of building the pieces one after another on the calling thread.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/core/ModelBudget.h"
#include "host/core/Parallel.h"

namespace host::inline core {

// Builds pieces 0 .. ACount - 1 and hands each to AAdd(i, piece) in index
// order. A batch of ABatch pieces at a time is built by ABuild(i, true) on up
// to AThreads threads, each piece with a share of the budget of this thread's
// operation (the batch together may make what is left of it). Then AReview(i == first
// of the batch, i, piece) looks at the pieces built, in order up to the first
// that raised, and says which to build once more on the threads (what it
// learnt of the earlier pieces lets ABuild build them as they will stand).
// A piece whose build raised, that would pass the budget where it is added,
// or that AStands(i, piece) refuses (it depended on what an earlier piece
// changed when it was added) is built again by ABuild(i, false) on the
// calling thread, in order, charged as it goes: there it raises its error,
// or passes. ABuild(i, true) must only read what other pieces' builds or
// adds change.
template <class TPiece, class TBuild, class TReview, class TStands, class TAdd>
void BuildInOrder(std::size_t ACount, int AThreads, std::size_t ABatch, TBuild ABuild, TReview AReview,
                  TStands AStands, TAdd AAdd) {
  struct TBuilt {
    std::optional<TPiece> Piece;  // none when the build raised
    std::uint64_t Charged = 0;    // model items the build made
  };
  const std::size_t batch = AThreads > 1 ? std::max<std::size_t>(ABatch, 1) : 1;
  for (std::size_t first = 0; first < ACount; first += batch) {
    const std::size_t count = std::min(batch, ACount - first);
    std::vector<TBuilt> built(count > 1 ? count : 0);
    // builds the pieces AIndexes name on the threads
    const auto buildOnThreads = [&](const std::vector<std::size_t>& AIndexes) {
      const TModelBudget* owner = TModelBudget::Current();
      const std::uint64_t left = owner ? owner->Limit() - std::min(owner->Used(), owner->Limit()) : 0;
      std::atomic<std::uint64_t> made{0};
      ParallelFor(AIndexes.size(), AThreads, [&](std::size_t AAt) {
        TBuilt& piece = built[AIndexes[AAt]];
        piece.Piece.reset();
        std::optional<TModelBudget> share;
        if (owner) share.emplace(*owner, made, left);
        try {
          piece.Piece.emplace(ABuild(first + AIndexes[AAt], true));
        } catch (...) {
          piece.Piece.reset();  // built again below, where it fails in order
        }
        piece.Charged = share ? share->Used() : 0;
      });
    };
    if (count > 1) {
      std::vector<std::size_t> all(count);
      for (std::size_t i = 0; i < count; ++i) all[i] = i;
      buildOnThreads(all);
      std::vector<std::size_t> again;
      for (std::size_t i = 0; i < count && built[i].Piece; ++i)
        if (AReview(i == 0, first + i, *built[i].Piece)) again.push_back(i);
      if (!again.empty()) buildOnThreads(again);
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t index = first + i;
      if (!built.empty() && built[i].Piece) {
        const TModelBudget* budget = TModelBudget::Current();
        const bool fits = !budget || budget->Used() + built[i].Charged <= budget->Limit();
        if (fits && AStands(index, *built[i].Piece)) {
          TModelBudget::Charge(built[i].Charged);
          AAdd(index, std::move(*built[i].Piece));
          continue;
        }
        built[i].Piece.reset();
      }
      AAdd(index, ABuild(index, false));
    }
  }
}

}  // namespace host::core
