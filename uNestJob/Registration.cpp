#include "uNestJob/Registration.h"

#include "host/IO.h"
#include "uNestJob/NestJobReader.h"

namespace uNestJob {

void Initialize() {
  // one reader for both extensions; only the category tells them apart
  host::CADReaders().RegisterReader(".qxjob", "QxJob", "Quarvix Job", host::ReaderClass<TNestJobReader>(), 0);
  host::CADReaders().RegisterReader(".json", "QxJob", "Quarvix Job", host::ReaderClass<TNestJobReader>(), 2);
}

}  // namespace uNestJob
