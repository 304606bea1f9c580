#include "uNestJob/Registration.h"

namespace uNestJob {

void Initialize() {}

}  // namespace uNestJob
