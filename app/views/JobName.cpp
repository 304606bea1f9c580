#include "app/views/JobName.h"

#include "host/model/SessionInfo.h"

namespace app::inline views {

std::string JobName(const host::TCADNestDocument& ADocument) {
  const auto* session = ADocument.Technical().GetInfo<host::TNestSessionInfo>();
  if (session && !session->TaskName.empty()) return session->TaskName;
  return ADocument.MainPortion().GetName();
}

}  // namespace app::views
