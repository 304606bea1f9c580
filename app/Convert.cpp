#include "app/Convert.h"

#include "app/Documents.h"

namespace app {

TConversion ConvertDocument(const std::string& AIn, const std::string& AOut) {
  TOpenedDocument opened = OpenDocument(AIn);
  RequireNestData(*opened.Document, AIn);
  TConversion done{opened.ReaderClass, SaveDocument(*opened.Document, AOut), opened.Warnings};
  for (std::string& loss : ConversionLosses(*opened.Document, AOut)) done.Warnings.push_back(std::move(loss));
  return done;
}

}  // namespace app
