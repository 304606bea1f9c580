// TPartStream: a large part's text written a few elements at a time.

#include <string_view>

#include "host/core/Exceptions.h"
#include "host/core/Limits.h"
#include "host/package/Package.h"
#include "host/package/PackagePart.h"

namespace host::inline package {

struct TPartStream::TText {
  std::vector<std::uint8_t> Bytes;  // the text so far, from the declaration on
  std::vector<std::uint8_t> End;    // what follows the last element: the root's end
};

TPartStream::TPartStream(TDbPackage& APackage, const std::string& APartName)
    : FPart(APackage.GetPart(APartName)), FText(std::make_unique<TText>()) {
  pugi::xml_document& xml = FPart->GetXml();
  FRoot = xml.document_element();
  if (!FRoot || FRoot.first_child()) throw ECADWriter("A part streamed must hold its root element alone");
  // the text around the elements is that of the tree with one element in
  // it, cut at that element's line
  const pugi::xml_node mark = FRoot.append_child("M");
  std::vector<std::uint8_t> whole;
  AppendPartText(xml, whole);
  std::vector<std::uint8_t> line;
  AppendPartText(mark, 1, line);
  FRoot.remove_child(mark);
  const std::string_view text(reinterpret_cast<const char*>(whole.data()), whole.size());
  const std::size_t at = text.find(std::string_view(reinterpret_cast<const char*>(line.data()), line.size()));
  if (at == std::string_view::npos) throw ECADWriter("A part's text does not show its elements on lines of their own");
  FText->Bytes.assign(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(at));
  FText->End.assign(whole.begin() + static_cast<std::ptrdiff_t>(at + line.size()), whole.end());
}

TPartStream::~TPartStream() = default;

void TPartStream::Flush() {
  while (const pugi::xml_node element = FRoot.first_child()) {
    AppendPartText(element, 1, FText->Bytes);
    FRoot.remove_child(element);
    ++FCount;
    if (FText->Bytes.size() + FText->End.size() > MaxPackEntrySize) throw PartTooLarge(FPart->GetName());
  }
}

int TPartStream::Finish() {
  Flush();
  if (FCount > 0) {
    FText->Bytes.insert(FText->Bytes.end(), FText->End.begin(), FText->End.end());
    CheckedCast<TDbPackPart>(FPart.get())->SetStoredXml(std::move(FText->Bytes));
  }
  return FCount;
}

}  // namespace host::package
