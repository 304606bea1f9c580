#include "app/views/SheetText.h"

#include <fmt/core.h>

#include "host/model/PlacedParts.h"

namespace app::inline views {

std::string SheetLayoutText(const host::TGksNestResult& AResult) {
  const int alone = static_cast<int>(host::PartsPlacedAloneOf(AResult).size());
  const int plain = AResult.GetShapes().GetCount() - alone;
  int grouped = 0;
  for (const auto& group : AResult.GetGroups()) grouped += group->GetCount();
  const int groups = AResult.GetGroups().GetCount();
  if (alone + plain + groups == 0) return "";
  std::string s = fmt::format("      parts: {} alone", alone);
  if (groups > 0) {
    int shared = 0;
    for (const auto& r : AResult.GetCoedgeRecorder().GetRelations()) shared += r.Count;
    s += fmt::format(", {} in {} shared-edge group{} ({} shared edge{})", grouped, groups, groups == 1 ? "" : "s",
                     shared, shared == 1 ? "" : "s");
  }
  return s + fmt::format("; {} plain shape{}\n", plain, plain == 1 ? "" : "s");
}

}  // namespace app::views