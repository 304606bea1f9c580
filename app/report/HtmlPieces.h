#pragma once
// Pieces of the HTML report that keep document text and drawings from
// changing the page: escaped text and drawings whose style stays their own.

#include <string>

namespace app::inline report {

// AText as HTML text or attribute value: invalid UTF-8 and control
// characters become U+FFFD, and & < > " ' become character references, so a
// name read from a file never turns into markup.
std::string HtmlText(const std::string& AText);

// The SVG drawing ASvg (a whole SVG file, as the drawing code writes it) as an
// element for an HTML page: without the XML declaration, with id AId, and
// with the rules of its style sheet limited to itself (a style sheet inside
// an HTML page applies to the whole page otherwise). A text that is not
// well-formed SVG gives a short note in its place.
std::string InlineSvg(const std::string& ASvg, const std::string& AId);

}  // namespace app::report