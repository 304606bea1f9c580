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
  // Opens on this thread a budget for one piece of work that several threads
  // share out: its charges count here and in AShared, the charges of all the
  // pieces, which may reach ALimit (what was left of AOwner's budget when
  // the work was shared out) and no more. Its error names AOwner's limit.
  // The charges reach AShared SharedBatch at a time (and when the budget
  // closes), so that threads charging item by item do not contend for it:
  // the pieces together may pass ALimit by less than that many items each
  // before one of them notices.
  TModelBudget(const TModelBudget& AOwner, std::atomic<std::uint64_t>& AShared, std::uint64_t ALimit);
  ~TModelBudget();
  TModelBudget(const TModelBudget&) = delete;
  TModelBudget& operator=(const TModelBudget&) = delete;

  std::uint64_t Limit() const { return FLimit; }
  std::uint64_t Used() const { return FUsed; }

  // Counts AItems against the innermost open budget of this thread. Raises
  // EReadError naming the limit when that budget is exceeded; does nothing
  // while no budget is open (a model built by a program, not a reader).
  static void Charge(std::uint64_t AItems);
  // The innermost open budget of this thread, or nullptr.
  static TModelBudget* Current();
  static constexpr std::uint64_t SharedBatch = 1024;

 private:
  [[noreturn]] void Exceeded() const;

  std::uint64_t FInput, FLimit, FUsed = 0;
  TModelBudget* FOuter;
  std::atomic<std::uint64_t>* FShared = nullptr;
  std::uint64_t FPending = 0;     // charged here, not yet added to FShared
  std::uint64_t FSharedSeen = 0;  // FShared as this budget last added to it
  std::uint64_t FOwnerLimit;
};

}  // namespace host::core