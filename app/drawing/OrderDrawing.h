#pragma once
// The cutting order over a sheet drawing (`nestio render --order`): from the
// plate's corner an arrow to every pierce point in the order they are cut,
// each pierce point numbered.

#include <pugixml.hpp>

#include "app/cutting/CuttingOrder.h"
#include "app/drawing/PartDrawing.h"
#include "app/drawing/SvgDrawing.h"

namespace app::inline drawing {

// The style rules of the order's group, for a drawing of line width ALine.
std::string OrderStyle(double ALine);

// Appends a <g class="order"> with the rapid moves of AOrder as arrows and
// the step numbers, at text size ASizes.Smallest.
void AppendCuttingOrder(const TSvgDrawing& ASvg, const TCuttingOrder& AOrder, const TTextSizes& ASizes);

}  // namespace app::drawing
