#include "app/nesting/Nest.h"

#include "app/nesting/Layouts.h"

namespace app::inline nesting {

TNestOutcome NestDocument(host::TCADNestDocument& ADocument, const TNestOptions& AOptions, double ARemnantShare) {
  TNestOutcome outcome;
  outcome.Job = ReadJob(ADocument);
  outcome.Plan = PlanNest(outcome.Job, AOptions);
  WriteLayouts(ADocument, outcome.Job, outcome.Plan, ARemnantShare);
  return outcome;
}

}  // namespace app::nesting
