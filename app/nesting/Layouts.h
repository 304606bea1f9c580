#pragma once
// A plan written into the document as its sheet layouts.

#include "app/nesting/Job.h"
#include "app/nesting/Plan.h"

namespace app::inline nesting {

// Replaces ADocument's sheet layouts by APlan's: one layout per distinct
// sheet, identical sheets of a plate merged into one layout whose plate
// amount counts them; every copy a placed part of its origin part; on the
// last sheet of each plate, a remnant larger than ARemnantShare of the sheet
// with its cut-up line. AJob must be the job APlan was made for, read from
// ADocument.
void WriteLayouts(host::TCADNestDocument& ADocument, const TNestJob& AJob, const TNestPlan& APlan,
                  double ARemnantShare);

}  // namespace app::nesting
