#pragma once
// The budget of one load: how many model items (host/core/Limits.h) the reader
// may make from its input. A reader opens a TModelBudget for the length of
// its load; the places that make shapes, vertices and placed parts charge it
// as they go, so a document that inflates past its budget is refused while
// it is being built, not after it has taken the memory.

#include <atomic>
#include <cstdint>

namespace host::inline core {

// The items a load of that many input bytes may make.
std::uint64_t ModelItemLimit(std::uint64_t AInputBytes);

class TModelBudget {
 public:
  // Opens the budget for a load of AInputBytes bytes on this thread; a
  // budget opened while another is open (a template file read during a
  // ticket) is charged instead of it until it closes.
  explicit TModelBudget(std::uint64_t AInputBytes);
  ~TModelBudget();
  TModelBudget(const TModelBudget&) = delete;
  TModelBudget& operator=(const TModelBudget&) = delete;

  std::uint64_t Limit() const { return FLimit; }
  std::uint64_t Used() const { return FUsed; }

  // The innermost budget open on this thread, or nullptr.
  static TModelBudget* Current();

  // While it lives, charges ABudget (open on another thread; nullptr for
  // none) for what this thread makes: work a load hands to worker threads
  // counts against the load's budget.
  class TJoin {
   public:
    explicit TJoin(TModelBudget* ABudget);
    ~TJoin();
    TJoin(const TJoin&) = delete;
    TJoin& operator=(const TJoin&) = delete;

   private:
    TModelBudget* FOuter;
  };

  // Counts AItems against the innermost open budget of this thread. Raises
  // EReadError naming the limit when that budget is exceeded; does nothing
  // while no budget is open (a model built by a program, not a reader).
  static void Charge(std::uint64_t AItems);

 private:
  std::uint64_t FInput, FLimit;
  std::atomic<std::uint64_t> FUsed{0};
  TModelBudget* FOuter;
};

}  // namespace host::core