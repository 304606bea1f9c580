// The model budget as part of the operation: what the pool's workers charge
// while they help a load reaches the load's budget, and two loads at once
// keep their budgets apart.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "host/core/Exceptions.h"
#include "host/core/Limits.h"
#include "host/core/ModelBudget.h"
#include "host/core/Operation.h"
#include "host/core/Parallel.h"

namespace {

// Charges APieces pieces of ABytes each (in a hundred charges) on AThreads
// threads within a load's budget (that of an input of no bytes, the floor);
// gives what the budget counted, or the error that refused it.
std::string ChargeInPieces(int AThreads, std::size_t APieces, std::uint64_t ABytes) {
  host::TOperation operation;
  operation.SetThreads(AThreads);
  const host::TOperationScope scope(&operation);
  const host::TModelBudget budget(0);
  try {
    host::ParallelFor(APieces, AThreads, [ABytes](std::size_t) {
      for (int i = 0; i < 100; ++i) host::TModelBudget::Charge(ABytes / 100);
    });
  } catch (const host::EReadError& e) {
    return e.what();
  }
  return std::to_string(budget.Used());
}

const std::string Refusal =
    "The document takes more than 16 MiB of memory to load (its model and the text it is read from), the limit for "
    "an input of 0 bytes";

// Every byte charged on a worker is counted once in the load's budget, and
// pieces that together pass it (each far below it) are refused with the
// words of one thread.
TEST(ModelBudget, WhatThePoolsWorkersChargeReachesTheLoadsBudget) {
  ASSERT_EQ(host::MinModelBytes, 16777216u);
  const struct {
    std::size_t Pieces;
    std::uint64_t Bytes;  // each piece's
    std::string Outcome;
  } cases[] = {
      {64, 1000, "64000"},
      {1000, 16700, "16700000"},  // just within the floor
      {1000, 16800, Refusal},     // just past it
      {8, 4 * 1024 * 1024, Refusal},
  };
  for (const auto& c : cases)
    for (const int threads : {1, 2, 4})
      EXPECT_EQ(ChargeInPieces(threads, c.Pieces, c.Bytes), c.Outcome)
          << c.Pieces << " pieces of " << c.Bytes << " bytes, " << threads << " threads";
}

// Two loads at once, each in its operation, both helped by the pool: the one
// that passes its budget is refused, the other counts what it made alone.
TEST(ModelBudget, TwoLoadsAtOnceKeepTheirBudgetsApart) {
  for (int round = 0; round < 20; ++round) {
    std::string heavy;
    std::thread other([&] { heavy = ChargeInPieces(4, 1000, 16800); });
    const std::string light = ChargeInPieces(4, 1000, 1000);
    other.join();
    EXPECT_EQ(heavy, Refusal) << round;
    EXPECT_EQ(light, "1000000") << round;
  }
}

}  // namespace
