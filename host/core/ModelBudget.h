#pragma once
// The budget of one load: how many bytes of memory (host/core/Limits.h) the
// reader may fill from its input, with the model it makes and the parsed text
// it makes it from. A reader opens a TModelBudget for the length of its load;
// the places that parse text or make model objects (shapes, vertices, placed
// parts, parts, plates, sheet layouts, blocks, layers, infos) charge it what
// they take as they go, so a document that inflates past its budget is
// refused while it is being built, not after it has taken the memory.
//
// The budget is part of the operation context (host/core/Operation.h): it
// opens an operation of its own, part of the calling thread's, whose budget
// it is, so what is charged on the thread reaches it, and the pool's workers
// that help a call made during the load charge it through the context the
// pool hands them (host/core/Parallel.h).

#include <atomic>
#include <cstdint>

#include "host/core/Limits.h"
#include "host/core/Operation.h"
#include "nesthost/Api.h"

namespace host::inline core {

// The bytes a load of that many input bytes may fill, at ABytesPerInputByte
// bytes per byte of input between the floor and the ceiling.
NESTHOST_API std::uint64_t ModelByteLimit(std::uint64_t AInputBytes,
                                          std::uint64_t ABytesPerInputByte = ModelBytesPerInputByte);

// What the heap keeps beside each block it hands out (glibc's chunk header).
inline constexpr std::uint64_t HeapBlockOverhead = 16;

class NESTHOST_API TModelBudget {
 public:
  // Opens the budget for a load of AInputBytes bytes in the calling thread's
  // operation; a budget opened while another is open (a template file read
  // during a ticket) is charged instead of it until it closes.
  explicit TModelBudget(std::uint64_t AInputBytes, std::uint64_t ABytesPerInputByte = ModelBytesPerInputByte);
  // Opens in the calling thread's operation a budget for one piece of work
  // that several threads share out: its charges count here and in AShared, the charges of all the
  // pieces, which may reach ALimit (what was left of AOwner's budget when
  // the work was shared out) and no more. Its error names AOwner's limit.
  // The charges reach AShared SharedBatch bytes at a time (and when the
  // budget closes), so that threads charging object by object do not contend
  // for it: the pieces together may pass ALimit by less than that many bytes
  // each before one of them notices.
  TModelBudget(const TModelBudget& AOwner, std::atomic<std::uint64_t>& AShared, std::uint64_t ALimit);
  ~TModelBudget();
  TModelBudget(const TModelBudget&) = delete;
  TModelBudget& operator=(const TModelBudget&) = delete;

  std::uint64_t Limit() const { return FLimit; }
  std::uint64_t Used() const { return FUsed; }

  // Counts ABytes against the calling thread's operation's budget. Raises
  // EReadError naming the limit when that budget is exceeded; does nothing
  // while no budget is open (a model built by a program, not a reader).
  static void Charge(std::uint64_t ABytes);
  // Charges ACount objects of type T, each a block of its own on the heap.
  template <class T>
  static void ChargeNew(std::uint64_t ACount = 1) {
    Charge(ACount * (sizeof(T) + HeapBlockOverhead));
  }
  // Charges one heap block of ABytes.
  static void ChargeBlock(std::uint64_t ABytes) { Charge(ABytes + HeapBlockOverhead); }
  // The calling thread's operation's budget, or nullptr.
  static TModelBudget* Current();
  static constexpr std::uint64_t SharedBatch = 64 * 1024;

 private:
  [[noreturn]] void Exceeded() const;

  std::uint64_t FInput, FLimit, FUsed = 0;
  std::atomic<std::uint64_t>* FShared = nullptr;
  std::uint64_t FPending = 0;     // charged here, not yet added to FShared
  std::uint64_t FSharedSeen = 0;  // FShared as this budget last added to it
  std::uint64_t FOwnerLimit;
  TOperation FOperation;  // the budget's, part of the one it was opened in
  TOperationScope FScope;
};

// Charges made on this thread while it lives go to no budget: for work
// during a load that keeps nothing in the model (a search over it whose
// copies are gone when it returns), run on the pool's workers.
class TUncharged {
 public:
  TUncharged() : FOperation(CurrentOperation(), nullptr), FScope(&FOperation) {}
  TUncharged(const TUncharged&) = delete;
  TUncharged& operator=(const TUncharged&) = delete;

 private:
  TOperation FOperation;
  TOperationScope FScope;
};

}  // namespace host::core