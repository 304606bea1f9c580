#include "app/drawing/OrderDrawing.h"

#include <cmath>

#include <fmt/core.h>

namespace app::inline drawing {

std::string OrderStyle(double ALine) {
  return fmt::format(
      ".order path.rapid {{ fill: none; stroke: #1a4fd0; stroke-width: {0}; }}\n"
      ".order path.head {{ fill: #1a4fd0; stroke: none; }}\n"
      ".order text.step {{ fill: #0a2a80; paint-order: stroke; stroke: #ffffff; stroke-width: 0.15em; }}\n",
      SvgNumber(0.8 * ALine));
}

void AppendCuttingOrder(const TSvgDrawing& ASvg, const TCuttingOrder& AOrder, const TTextSizes& ASizes) {
  pugi::xml_node g = ASvg.AddGroup(ASvg.Content(), "order");
  const double text = 0.8 * ASizes.Smallest, head = 0.6 * ASizes.Smallest;
  std::string lines, heads;
  host::TPoint2D at = AOrder.Home;
  const auto number = [](double AValue) { return SvgNumber(std::round(AValue * 100.0) / 100.0); };
  for (std::size_t i = 0; i < AOrder.Steps.size(); ++i) {
    const TCutStep& step = AOrder.Steps[i];
    const host::TPoint2D d = step.Pierce - at;
    const double length = std::hypot(d.X, d.Y);
    if (length > 1e-9) {
      lines += fmt::format("M {} {} L {} {} ", number(at.X), number(at.Y), number(step.Pierce.X),
                           number(step.Pierce.Y));
      // a head pointing at the pierce point, no longer than half the move
      const double h = std::min(head, 0.5 * length);
      const host::TPoint2D u{d.X / length, d.Y / length}, n{-u.Y, u.X};
      const host::TPoint2D base = step.Pierce - u * h;
      const host::TPoint2D l = base + n * (0.45 * h), r = base - n * (0.45 * h);
      heads += fmt::format("M {} {} L {} {} L {} {} Z ", number(step.Pierce.X), number(step.Pierce.Y), number(l.X),
                           number(l.Y), number(r.X), number(r.Y));
    }
    at = step.End;
  }
  if (!lines.empty()) lines.pop_back();
  if (!heads.empty()) heads.pop_back();
  ASvg.AddPath(g, lines, "rapid");
  ASvg.AddPath(g, heads, "head");
  // the numbers over the arrows
  for (std::size_t i = 0; i < AOrder.Steps.size(); ++i) {
    const host::TPoint2D& p = AOrder.Steps[i].Pierce;
    pugi::xml_node t =
        ASvg.AddText(g, {p.X + 0.3 * text, p.Y + 0.3 * text}, text, 0.0, std::to_string(i + 1), "step");
    t.append_attribute("data-step") = static_cast<unsigned long long>(i + 1);
  }
}

}  // namespace app::drawing
