#include "host/text/XmlBudget.h"

#include <algorithm>
#include <cstring>

#include "host/core/ModelBudget.h"

namespace host::inline text {

namespace {

// pugixml's records on a 64-bit machine: a node is eight words, an
// attribute five.
constexpr std::uint64_t XmlNodeBytes = 64;
constexpr std::uint64_t XmlAttributeBytes = 40;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::uint64_t XmlTreeBytes(std::string_view AText) {
  std::uint64_t nodes = 1, attributes = 0;  // the document node
  const char* p = AText.data();
  const char* const end = p + AText.size();
  while (p < end) {
    const auto* open = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
    if (!open) break;
    p = open + 1;
    if (p < end && *p != '/') ++nodes;  // a closing tag makes none
    const auto* close = static_cast<const char*>(std::memchr(p, '>', static_cast<std::size_t>(end - p)));
    if (!close) break;
    attributes += static_cast<std::uint64_t>(std::count(p, close, '='));
    p = close + 1;
    // text other than blanks before the next tag is a node of its own
    while (p < end && Blank(*p)) ++p;
    if (p < end && *p != '<') ++nodes;
  }
  return nodes * XmlNodeBytes + attributes * XmlAttributeBytes + AText.size();
}

void ChargeXmlTree(std::string_view AText) {
  if (TModelBudget::Current()) TModelBudget::Charge(XmlTreeBytes(AText));
}

}  // namespace host::text
