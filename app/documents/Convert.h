#pragma once
// One conversion, as `nestio convert` and each child of a batch run it.

#include <string>
#include <vector>

namespace app::inline documents {

struct TConversion {
  std::string ReaderClass, WriterClass;
  std::vector<std::string> Warnings;  // the reader's messages, then what the output could not hold
};

// Whether conversions give the same bytes for the same input every time
// (--reproducible, or SOURCE_DATE_EPOCH set): the identifiers a conversion
// creates are then derived from the input's content and a counter
// (host::TGUID::DeriveFrom), and the run works on one thread.
void SetReproducible(bool AReproducible);
bool Reproducible();

// When the run is reproducible, makes the identifiers created from now on
// derive from AIn's content (a conversion's or a nest's input); else nothing.
void DeriveIdentifiersFrom(const std::string& AIn);

// Opens AIn through the registries, refuses it when it holds no nest data,
// saves it through the writer for AOut's extension and names what the
// output could not hold (ConversionLosses). Raises with the reason when any step fails; nothing is
// written then.
// A ticket finds its templates in AOwnFolder (default: the folder AIn is in)
// after the named folders (TemplateFoldersFor).
TConversion ConvertDocument(const std::string& AIn, const std::string& AOut, const std::string* AOwnFolder = nullptr);

}  // namespace app::documents