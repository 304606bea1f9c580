#include "app/views/Outcome.h"

#include <fmt/core.h>

namespace app::inline views {

TJson OutcomeJson(const TFileOutcome& AOutcome) {
  TJson j{{"schema", OutcomeSchema}, {"file", AOutcome.File}, {"outcome", AOutcome.Outcome}, {"message", AOutcome.Message}};
  for (const auto& [key, value] : AOutcome.Extra.items()) j[key] = value;
  j["warnings"] = AOutcome.Warnings;
  return j;
}

void PrintOutcomeJson(const TFileOutcome& AOutcome) {
  fmt::print("{}\n", OutcomeJson(AOutcome).dump(-1, ' ', false, TJson::error_handler_t::replace));
}

}  // namespace app::views