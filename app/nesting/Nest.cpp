#include "app/nesting/Nest.h"

#include <fmt/core.h>

#include "app/nesting/CommonLine.h"
#include "app/nesting/LayoutCheck.h"
#include "app/nesting/Layouts.h"

namespace app::inline nesting {

TNestOutcome NestDocument(host::TCADNestDocument& ADocument, const TNestOptions& AOptions, double ARemnantShare) {
  TNestOutcome outcome;
  outcome.Job = ReadJob(ADocument);
  if (AOptions.CommonLine) {
    const TJoinedJob joined = JoinCopies(outcome.Job, AOptions.Rotations);
    outcome.Notes = joined.Notes;
    outcome.Plan = joined.Joined() ? SplitBlocks(joined, PlanNest(joined.Job, AOptions)) : PlanNest(outcome.Job, AOptions);
  } else {
    outcome.Plan = PlanNest(outcome.Job, AOptions);
  }
  WriteLayouts(ADocument, outcome.Job, outcome.Plan, ARemnantShare);
  const TLayoutCheck check = CheckLayouts(ADocument);
  if (!check.Faults.empty()) {
    ADocument.NestResults().Clear();
    std::string faults;
    for (std::size_t i = 0; i < check.Faults.size() && i < 5; ++i) faults += (i ? "; " : "") + check.Faults[i];
    if (check.Faults.size() > 5) faults += fmt::format("; and {} more", check.Faults.size() - 5);
    throw ELayoutFault("the nest failed the layout check, so nothing of it is saved: " + faults);
  }
  return outcome;
}

}  // namespace app::nesting
