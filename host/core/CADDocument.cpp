#include "host/core/CADDocument.h"

namespace host::inline core {

TCADDocument::~TCADDocument() = default;

}  // namespace host::core
