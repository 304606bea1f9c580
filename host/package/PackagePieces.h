#pragma once
// Lists of a package read in pieces on the worker threads: the drawing's
// shapes ("Shapes2D") and the block table ("Blocks"). An item reads nothing
// but its own element, so pieces of PiecesOfElements elements are built side
// by side and added in the elements' order, with the rules of
// host::BuildInOrder: each piece is built with a share of the load's model
// budget, and a piece whose build failed, or that would pass the budget
// where it is added, is built again on the calling thread, charged as it
// goes, where it raises its error in order. The list is the one its own
// LoadFromXml gives.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <pugixml.hpp>

#include "host/core/ModelBudget.h"

namespace host::inline package {

// The elements one piece reads: enough that a thread's start costs nothing
// beside it.
inline constexpr std::size_t PiecesOfElements = 4096;

// What is left of the budget of the calling thread's operation, for the
// pieces built beside it to share.
class TBudgetShare {
 public:
  TBudgetShare()
      : FOwner(TModelBudget::Current()),
        FLeft(FOwner ? FOwner->Limit() - std::min(FOwner->Used(), FOwner->Limit()) : 0) {}
  // Opens in AShare the budget a piece has on its thread while it is built
  // (none while the calling thread has none).
  void Open(std::optional<TModelBudget>& AShare) {
    if (FOwner) AShare.emplace(*FOwner, FMade, FLeft);
  }

 private:
  const TModelBudget* FOwner;
  std::uint64_t FLeft;
  std::atomic<std::uint64_t> FMade{0};
};

// The items of ARoot's element children, made by AMake (nullptr: no item),
// in pieces. ARoot and AShare must outlive this object.
template <class TItem>
class TPieces {
 public:
  using TMake = std::function<std::unique_ptr<TItem>(const pugi::xml_node&)>;

  TPieces(const pugi::xml_node& ARoot, TMake AMake, TBudgetShare& AShare) : FMake(std::move(AMake)), FShare(AShare) {
    std::size_t elements = 0;
    for (const pugi::xml_node& child : ARoot.children())
      if (child.type() == pugi::node_element && elements++ % PiecesOfElements == 0) FPieces.push_back({child, {}, false, 0});
  }

  std::size_t Count() const { return FPieces.size(); }

  // One piece of work per piece, for any thread, to be run before AddTo.
  void AddWork(std::vector<std::function<void()>>& AWork) {
    for (TPiece& piece : FPieces) AWork.emplace_back([this, &piece] { Build(piece); });
  }

  // On the calling thread: hands the items of every piece to AAdd in order
  // (see above).
  void AddTo(const std::function<void(std::unique_ptr<TItem>)>& AAdd) {
    for (TPiece& piece : FPieces) {
      const TModelBudget* budget = TModelBudget::Current();
      if (piece.Built && (!budget || budget->Used() + piece.Charged <= budget->Limit())) {
        TModelBudget::Charge(piece.Charged);
      } else {
        piece.Made.clear();
        Read(piece);
      }
      for (auto& item : piece.Made) AAdd(std::move(item));
      piece.Made.clear();
    }
  }

 private:
  struct TPiece {
    pugi::xml_node First;  // its first element
    std::vector<std::unique_ptr<TItem>> Made;
    bool Built = false;
    std::uint64_t Charged = 0;
  };

  void Read(TPiece& APiece) const {
    APiece.Made.reserve(PiecesOfElements);
    std::size_t n = 0;
    for (pugi::xml_node child = APiece.First; child && n < PiecesOfElements; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      ++n;
      if (auto item = FMake(child)) APiece.Made.push_back(std::move(item));
    }
  }

  void Build(TPiece& APiece) {
    std::optional<TModelBudget> share;
    FShare.Open(share);
    try {
      Read(APiece);
      APiece.Built = true;
    } catch (...) {
      APiece.Made.clear();  // built again in AddTo, where it fails in order
    }
    if (share) APiece.Charged = share->Used();
  }

  TMake FMake;
  TBudgetShare& FShare;
  std::vector<TPiece> FPieces;
};

}  // namespace host::package
