#include "plugin/jobs/Registration.h"

#include "host/core/IO.h"
#include "plugin/jobs/NestJobReader.h"

namespace plugin::jobs {

void Initialize() {
  // one reader for both extensions; only the category tells them apart
  host::CADReaders().RegisterReader(".qxjob", "QxJob", "Quarvix Job", host::ReaderClass<TNestJobReader>(), 0);
  host::CADReaders().RegisterReader(".json", "QxJob", "Quarvix Job", host::ReaderClass<TNestJobReader>(), 2);
}

}  // namespace plugin::jobs
