#pragma once
// Every concrete shape class, and the table that makes a shape from its
// class name when one is read from XML.

#include <memory>
#include <string>
#include <string_view>

#include "host/ShapeArc.h"
#include "host/ShapeCircle.h"
#include "host/ShapeInsert.h"
#include "host/ShapeLine.h"
#include "host/ShapePolyline.h"
#include "host/ShapeText.h"

namespace host {

using TShapeFactory = std::unique_ptr<TGksShape> (*)();

// Makes AFactory the maker of shapes of class AClassName (exact case) for
// TGksShape::FromXmlNode, replacing an earlier one; a null AFactory removes
// the class. The built-in classes are there from the start; composite shapes
// of the document model add theirs.
void RegisterShapeClass(std::string_view AClassName, TShapeFactory AFactory);
// A new, default shape of class AClassName, or nullptr for an unknown class.
std::unique_ptr<TGksShape> CreateShape(std::string_view AClassName);

}  // namespace host
