#include "host/text/XmlText.h"

#include "host/text/XmlEncoding.h"
#include "host/text/XmlEntities.h"

namespace host::inline text {

bool PrepareXmlText(std::string_view AText, std::string& AOut) {
  std::string utf8;
  const bool converted = XmlTextToUtf8(AText, utf8);
  std::string expanded;
  if (ExpandXmlEntities(converted ? std::string_view(utf8) : AText, expanded)) {
    AOut = std::move(expanded);
    return true;
  }
  if (converted) AOut = std::move(utf8);
  return converted;
}

void PrepareXmlText(std::vector<std::uint8_t>& ABytes) {
  std::string text;
  if (PrepareXmlText(std::string_view(reinterpret_cast<const char*>(ABytes.data()), ABytes.size()), text))
    ABytes.assign(text.begin(), text.end());
}

}  // namespace host::text