#include "app/documents/Convert.h"

#include "app/documents/Documents.h"

namespace app::inline documents {

TConversion ConvertDocument(const std::string& AIn, const std::string& AOut) {
  TOpenedDocument opened = OpenDocument(AIn);
  RequireNestData(*opened.Document, AIn);
  TConversion done{opened.ReaderClass, SaveDocument(*opened.Document, AOut), opened.Warnings};
  for (std::string& loss : ConversionLosses(*opened.Document, AOut)) done.Warnings.push_back(std::move(loss));
  return done;
}

}  // namespace app::documents