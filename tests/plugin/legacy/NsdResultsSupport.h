#pragma once
// A session with two nest parts, two plates and the blocks the result tests
// place, and helpers to look at what a result holds.

#include <string>

#include <gtest/gtest.h>

#include "host/model/NestedPart.h"
#include "host/model/PartGroup.h"
#include "tests/support/GeometryExpect.h"
#include "tests/plugin/legacy/NsdTestSupport.h"

namespace tests {

// A closed rectangular polyline from (AX0, AY0) to (AX1, AY1), as the
// element AElement.
inline std::string RectXml(double AX0, double AY0, double AX1, double AY1, const std::string& AElement = "Polyline",
                           const std::string& AAttributes = "") {
  const auto v = [](double x, double y) {
    return "<V X=\"" + std::to_string(x) + "\" Y=\"" + std::to_string(y) + "\"/>";
  };
  return "<" + AElement + " Class=\"Polyline\" Closed=\"true\"" + AAttributes + ">" + v(AX0, AY0) + v(AX1, AY0) +
         v(AX1, AY1) + v(AX0, AY1) + "</" + AElement + ">";
}

inline std::string BlockXml(const std::string& AName, double ABaseX, double ABaseY, const std::string& AShapes) {
  return "<Block Name=\"" + AName + "\"><BasePoint X=\"" + std::to_string(ABaseX) + "\" Y=\"" +
         std::to_string(ABaseY) + "\"/><Shapes>" + AShapes + "</Shapes></Block>";
}

// Part 0 (handle 3) is a 10 x 5 rectangle from block "BlkA", whose base point
// (2, 1) the reader records and takes off; part 1 (handle 4) is a 4 x 4
// square at the origin. Plates: handle 7 "Sheet", handle 8 "Other".
// Blocks the entities name: "EntA" (part 0's outline, base (0, 0)), "Base5"
// (a 4 x 4 square from (5, 5), base (5, 5)), "GroupBlk" (a 12 x 4
// rectangle from (1, 1), base (1, 1)) and "MirBlk" (part 0 mirrored).
inline std::string ResultSession(const std::string& AResults) {
  return "<NsdDocument><HeadInfo AppName=\"Nest\"/><DocHeader/><Blocks>" +
         BlockXml("BlkA", 2, 1, RectXml(2, 1, 12, 6)) + BlockXml("EntA", 0, 0, RectXml(0, 0, 10, 5)) +
         BlockXml("Base5", 5, 5, RectXml(5, 5, 9, 9)) + BlockXml("GroupBlk", 1, 1, RectXml(1, 1, 13, 5)) +
         BlockXml("MirBlk", 0, 0, RectXml(-10, 0, 0, 5)) +
         "</Blocks><NestParts>"
         "<Part Name=\"A\" Handle=\"3\" ShapeCls=\"Shape\"><Shape Class=\"Insert\"><BlockName>BlkA</BlockName></Shape></Part>"
         "<Part Name=\"B\" Handle=\"4\" ShapeCls=\"Outline\">" +
         RectXml(0, 0, 4, 4, "Outline") + "</Part></NestParts>"
         "<NestPlates><Plate Name=\"Sheet\" Handle=\"7\"/><Plate Name=\"Other\" Handle=\"8\"/></NestPlates>"
         "<NestResults>" + AResults + "</NestResults></NsdDocument>";
}

// Shape AIndex of the result's shape list as a placed part (fails the test
// when it is another shape).
inline host::TGksNestedPart& NestedAt(const host::TGksNestResult& AResult, int AIndex) {
  return *host::CheckedCast<host::TGksNestedPart>(AResult.GetShapes().GetShape(AIndex));
}

}  // namespace tests
