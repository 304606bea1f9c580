#pragma once
// The cutting compensation a job applies to every part it adds.

namespace plugin::jobs {

struct TAutoTechParam {
  double OuterCompensation = 0.0;  // "AutoTech"."OuterCompensation", never below 0
  double InnerCompensation = 0.0;  // "AutoTech"."InnerCompensation", never below 0
  int CompensationStyle = 1;       // not in the ticket: always 1
  int CornerStyle = -1;            // "AutoTech"."CornerStyle"; -1 without "AutoTech", never below 0 with it
};

}  // namespace plugin::jobs
