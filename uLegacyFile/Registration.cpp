#include "uLegacyFile/Registration.h"

namespace uLegacyFile {

void Initialize() {}

}  // namespace uLegacyFile
