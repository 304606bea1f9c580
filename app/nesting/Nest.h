#pragma once
// Room app/nesting: laying a document's parts out on its plates. The
// nesting engine (libnest2d) places footprints (Engine.h is the only door
// to it); around it the job read from the document (Job.h), the part orders
// tried within a time bound (Planner.h), the pairs of parts that share an
// edge (CommonLine.h), the remnants (Remnant.h) and the sheet layouts
// written back (Layouts.h). It uses the host only.
//
// Nesting a document in one call: its parts and plates read, the plan
// searched, the sheet layouts written.

#include <stdexcept>

#include "app/nesting/Job.h"
#include "app/nesting/Plan.h"
#include "app/nesting/Planner.h"
#include "app/nesting/Remnant.h"

namespace app::inline nesting {

// A nest whose layouts failed the independent check.
struct ELayoutFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct TNestOutcome {
  TNestJob Job;  // refers to ADocument's parts and plates
  TNestPlan Plan;
  std::vector<std::string> Notes;  // with CommonLine: the parts that keep their gap although allowed to share edges
};

// Nests every part of ADocument on its plates and replaces its sheet
// layouts by the result (WriteLayouts); with AOptions.CommonLine copies of
// rectangular parts go as blocks whose copies share edges (CommonLine.h), then holds them to the independent
// layout check (LayoutCheck.h): layouts that fail it are taken out again
// and ELayoutFault raised with what failed, so they are never saved.
TNestOutcome NestDocument(host::TCADNestDocument& ADocument, const TNestOptions& AOptions,
                          double ARemnantShare = DefaultRemnantShare);

}  // namespace app::nesting
