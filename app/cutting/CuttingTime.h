#pragma once
// The estimate of the time cutting a document's sheets takes: per plate the
// cut length at the cutting speed, a pierce time per pierce, and the rapid
// moves of the cutting order at the rapid speed; per layout times its
// plates; for the job over every layout. Marking lines and the machine's
// handling between plates are left out.

#include <optional>
#include <string>
#include <vector>

#include "app/cutting/CuttingTable.h"
#include "host/model/Document.h"
#include "host/model/Figures.h"

namespace app::inline cutting {

struct TCuttingTime {
  double CutSeconds = 0.0;
  double PierceSeconds = 0.0;
  double RapidSeconds = 0.0;
  double RapidLength = 0.0;  // document units (mm)

  double Seconds() const { return CutSeconds + PierceSeconds + RapidSeconds; }
  TCuttingTime& operator+=(const TCuttingTime& AOther);
  TCuttingTime Times(long long ACount) const;
};

struct TCuttingEstimate {
  std::optional<TCuttingParameters> Parameters;  // none: no estimate, Error says why
  std::string Error;
  std::vector<TCuttingTime> PerPlate;  // per sheet layout, one plate
  std::vector<TCuttingTime> Sheets;    // per sheet layout, all its plates
  TCuttingTime Job;                    // over every plate used
};

// The estimate for ADocument, whose figures are AFigures, by ATable.
TCuttingEstimate EstimateCutting(const host::TCADNestDocument& ADocument, const host::TDocumentFigures& AFigures,
                                 const TCuttingTable& ATable);

// ASeconds for people: "42 s", "3 min 20 s", "2 h 05 min".
std::string DurationText(double ASeconds);

}  // namespace app::cutting
