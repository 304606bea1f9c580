#include "app/drawing/SvgDrawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <vector>

#include <fmt/core.h>

#include "host/core/AtomicFile.h"
#include "host/text/Codepage.h"

namespace app::inline drawing {

namespace {

std::string Rgb(double AHue, double ASaturation, double AValue) {
  // HSV to RGB, hue in turns
  const double h = (AHue - std::floor(AHue)) * 6.0;
  const double c = AValue * ASaturation;
  const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
  const double m = AValue - c;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
  }
  auto byte = [m](double v) { return static_cast<int>(std::lround((v + m) * 255.0)); };
  return fmt::format("#{:02x}{:02x}{:02x}", byte(r), byte(g), byte(b));
}

}  // namespace

std::string SvgText(const std::string& AText) {
  std::string out;
  out.reserve(AText.size());
  for (std::size_t i = 0; i < AText.size();) {
    const unsigned char c = static_cast<unsigned char>(AText[i]);
    const std::size_t len = c < 0x20 && c != '\t' && c != '\n' ? 0 : host::Utf8SequenceLength(AText, i);
    if (len > 0) {
      out.append(AText, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

std::size_t Utf8Length(const std::string& AText) {
  std::size_t n = 0;
  for (const char c : AText) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

void AppendSvgNumber(std::string& AOut, double AValue) {
  if (!std::isfinite(AValue)) {
    AOut += '0';
    return;
  }
  // the largest double in fixed notation has 309 digits before the point
  char buffer[400];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, AValue, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) {
    AOut += '0';
    return;
  }
  const char* end = r.ptr;
  while (end[-1] == '0') --end;  // six decimals, so a point comes first
  if (end[-1] == '.') --end;
  if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {
    AOut += '0';
    return;
  }
  AOut.append(buffer, static_cast<std::size_t>(end - buffer));
}

std::string SvgNumber(double AValue) {
  std::string s;
  AppendSvgNumber(s, AValue);
  return s;
}

std::string PaletteColour(int AIndex) {
  // golden-angle steps keep neighbouring indexes apart; every second turn is lighter
  const double hue = 0.08 + 0.618033988749895 * std::max(AIndex, 0);
  return Rgb(hue, AIndex % 2 == 0 ? 0.45 : 0.35, AIndex % 4 < 2 ? 0.95 : 0.85);
}

TSvgDrawing::TSvgDrawing(const host::TRect2D& AView, double AMargin, const std::string& ATitle) {
  host::TRect2D view = AView;
  if (view.Empty) view.Include(host::TPoint2D::FZero);
  if (view.Width() <= 0.0 || view.Height() <= 0.0) {
    const double grow = std::max({view.Width(), view.Height(), 1.0}) / 2.0;
    view.Include(view.Min - host::TPoint2D{grow, grow});
    view.Include(view.Max + host::TPoint2D{grow, grow});
  }
  const double margin = std::max(AMargin, 0.0);
  const double w = view.Width() + 2 * margin, h = view.Height() + 2 * margin;
  const double big = std::max(w, h);
  FLineWidth = big / 800.0;

  pugi::xml_node decl = FDoc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node svg = FDoc.append_child("svg");
  svg.append_attribute("xmlns") = "http://www.w3.org/2000/svg";
  svg.append_attribute("version") = "1.1";
  // y is flipped in the content group, so the view's top edge is at -Max.Y
  svg.append_attribute("viewBox") = fmt::format("{} {} {} {}", SvgNumber(view.Min.X - margin),
                                                SvgNumber(-view.Max.Y - margin), SvgNumber(w), SvgNumber(h))
                                        .c_str();
  svg.append_attribute("width") = SvgNumber(SvgDisplaySize * w / big).c_str();
  svg.append_attribute("height") = SvgNumber(SvgDisplaySize * h / big).c_str();
  svg.append_child("title").text() = SvgText(ATitle).c_str();
  FStyle = svg.append_child("style");
  FStyle.text() = fmt::format(
                      "path {{ stroke: #202020; stroke-width: {0}; fill: none; stroke-linejoin: round; "
                      "stroke-linecap: round; }}\n"
                      "text {{ font-family: sans-serif; fill: #101010; }}\n",
                      SvgNumber(FLineWidth))
                      .c_str();
  // white behind everything, so the drawing reads the same on any background
  pugi::xml_node back = svg.append_child("rect");
  back.append_attribute("x") = SvgNumber(view.Min.X - margin).c_str();
  back.append_attribute("y") = SvgNumber(-view.Max.Y - margin).c_str();
  back.append_attribute("width") = SvgNumber(w).c_str();
  back.append_attribute("height") = SvgNumber(h).c_str();
  back.append_attribute("fill") = "#ffffff";
  FContent = svg.append_child("g");
  FContent.append_attribute("transform") = "scale(1,-1)";
}

pugi::xml_node TSvgDrawing::AddGroup(pugi::xml_node AParent, const std::string& AClass) const {
  pugi::xml_node g = AParent.append_child("g");
  if (!AClass.empty()) g.append_attribute("class") = AClass.c_str();
  return g;
}

pugi::xml_node TSvgDrawing::AddPath(pugi::xml_node AParent, const std::string& AData,
                                    const std::string& AClass) const {
  if (AData.empty()) return {};
  pugi::xml_node p = AParent.append_child("path");
  if (!AClass.empty()) p.append_attribute("class") = AClass.c_str();
  p.append_attribute("d") = AData.c_str();
  return p;
}

pugi::xml_node TSvgDrawing::AddText(pugi::xml_node AParent, const host::TPoint2D& AAt, double AHeight,
                                    double ARotation, const std::string& AText, const std::string& AClass) const {
  pugi::xml_node t = AParent.append_child("text");
  if (!AClass.empty()) t.append_attribute("class") = AClass.c_str();
  // the glyphs' own x runs along the rotated base line and their y (down in
  // SVG) against the content group's upward Y, so the text stays upright
  const double c = std::cos(ARotation), s = std::sin(ARotation);
  t.append_attribute("transform") = fmt::format("matrix({} {} {} {} {} {})", SvgNumber(c), SvgNumber(s),
                                                SvgNumber(s), SvgNumber(-c), SvgNumber(AAt.X), SvgNumber(AAt.Y))
                                        .c_str();
  t.append_attribute("font-size") = SvgNumber(AHeight).c_str();
  t.text() = SvgText(AText).c_str();
  return t;
}

void TSvgDrawing::AddStyle(const std::string& ACss) {
  FStyle.text() = (std::string(FStyle.text().get()) + ACss).c_str();
}

std::string TSvgDrawing::ToString() const {
  std::ostringstream out;
  FDoc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  return out.str();
}

void WriteSvgFile(const std::string& AFileName, const std::string& ASvg) {
  host::WriteFileAtomically(AFileName, std::vector<std::uint8_t>(ASvg.begin(), ASvg.end()));
}

}  // namespace app::drawing