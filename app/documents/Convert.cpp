#include "app/documents/Convert.h"

#include "app/documents/Documents.h"
#include "host/core/Guid.h"
#include "host/core/InputFile.h"
#include "host/package/Md5.h"

namespace app::inline documents {

namespace {
bool GReproducible = false;
}  // namespace

void SetReproducible(bool AReproducible) { GReproducible = AReproducible; }
bool Reproducible() { return GReproducible; }

void DeriveIdentifiersFrom(const std::string& AIn) {
  if (!GReproducible || AIn == "-") return;  // standard input is read once, by the reader
  host::TInputFileStream input(AIn, host::MaxInputFileSizeFor(host::FileExtension(AIn)));
  host::TGUID::DeriveFrom(host::Md5OfStream(input));
}

TConversion ConvertDocument(const std::string& AIn, const std::string& AOut, const std::string* AOwnFolder) {
  DeriveIdentifiersFrom(AIn);
  TOpenedDocument opened = OpenDocumentWith(ReaderClassFor(AIn), AIn, AOwnFolder);
  RequireNestData(*opened.Document, AIn);
  const TSavedDocument saved = SaveDocumentAs(*opened.Document, AOut);
  TConversion done{opened.ReaderClass, saved.WriterClass, opened.Warnings};
  for (std::string& loss : ConversionLosses(*opened.Document, saved, AOut)) done.Warnings.push_back(std::move(loss));
  return done;
}

}  // namespace app::documents