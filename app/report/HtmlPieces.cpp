#include "app/report/HtmlPieces.h"

#include <sstream>

#include <pugixml.hpp>

#include "app/drawing/SvgDrawing.h"

namespace app::inline report {

namespace {

std::string Trim(const std::string& AText) {
  const auto first = AText.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return AText.substr(first, AText.find_last_not_of(" \t\r\n") - first + 1);
}

// The rules of ACss (plain "selectors { declarations }" rules, as the drawing
// code writes them) with every selector placed under AScope.
std::string ScopeCss(const std::string& ACss, const std::string& AScope) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = ACss.find('{', at);
    if (open == std::string::npos) break;
    const std::size_t close = ACss.find('}', open);
    if (close == std::string::npos) break;
    std::string selectors;
    std::istringstream list(ACss.substr(at, open - at));
    for (std::string one; std::getline(list, one, ',');) {
      one = Trim(one);
      if (one.empty()) continue;
      if (!selectors.empty()) selectors += ", ";
      selectors += AScope + " " + one;
    }
    out += selectors + " " + ACss.substr(open, close - open + 1) + "\n";
    at = close + 1;
  }
  return out;
}

}  // namespace

std::string HtmlText(const std::string& AText) {
  const std::string clean = SvgText(AText);
  std::string out;
  out.reserve(clean.size());
  for (const char c : clean) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string InlineSvg(const std::string& ASvg, const std::string& AId) {
  pugi::xml_document doc;
  pugi::xml_node svg = doc.load_string(ASvg.c_str()) ? doc.child("svg") : pugi::xml_node();
  if (!svg) return "<p class=\"no-drawing\">(no drawing)</p>";
  svg.remove_attribute("id");
  svg.prepend_attribute("id") = AId.c_str();
  for (pugi::xml_node style : svg.children("style")) style.text() = ScopeCss(style.text().get(), "#" + AId).c_str();
  std::ostringstream out;
  svg.print(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

}  // namespace app::report