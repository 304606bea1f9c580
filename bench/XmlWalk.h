#pragma once
// The peer's work on a session: every attribute and text converted with
// std::from_chars where it holds a number, the rest counted.

#include <charconv>
#include <cstddef>
#include <cstring>

#include <pugixml.hpp>

namespace bench {

inline double ConvertNumber(const char* AText, const char* AEnd, std::size_t& ATexts) {
  double value = 0.0;
  if (std::from_chars(AText, AEnd, value).ec == std::errc()) return value;
  ++ATexts;
  return 0.0;
}

inline double ConvertNumber(const char* AText, std::size_t& ATexts) {
  return ConvertNumber(AText, AText + std::strlen(AText), ATexts);
}

// Every attribute and text below ANode, converted as a number where it holds one.
inline double Walk(const pugi::xml_node& ANode, std::size_t& ATexts) {
  double sum = 0.0;
  for (const pugi::xml_attribute& attribute : ANode.attributes()) sum += ConvertNumber(attribute.value(), ATexts);
  for (const pugi::xml_node& child : ANode.children()) {
    if (child.type() == pugi::node_element) sum += Walk(child, ATexts);
    else if (child.type() == pugi::node_pcdata) sum += ConvertNumber(child.value(), ATexts);
  }
  return sum;
}

}  // namespace bench
