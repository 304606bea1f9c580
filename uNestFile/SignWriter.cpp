#include "uNestFile/SignWriter.h"

#include "uNestFile/NrpPackSign.h"

namespace uNestFile {

std::shared_ptr<host::IPackSigner> TSignWriter::CreateSigner() { return std::make_shared<TNrpPackSign>(); }

}  // namespace uNestFile
