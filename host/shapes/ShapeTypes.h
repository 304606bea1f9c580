#pragma once
// Every concrete shape class, and the table that makes a shape from its
// class name when one is read from XML.

#include <memory>
#include <string>
#include <string_view>

#include "host/shapes/ShapeArc.h"
#include "host/shapes/ShapeCircle.h"
#include "host/shapes/ShapeInsert.h"
#include "host/shapes/ShapeLine.h"
#include "host/shapes/ShapePolyline.h"
#include "host/shapes/ShapeText.h"
#include "nesthost/Api.h"

namespace host::inline shapes {

using TShapeFactory = std::unique_ptr<TGksShape> (*)();

// Makes AFactory the maker of shapes of class AClassName (exact case) for
// TGksShape::FromXmlNode, replacing an earlier one; a null AFactory removes
// the class. The built-in classes are there from the start; composite shapes
// of the document model add theirs.
NESTHOST_API void RegisterShapeClass(std::string_view AClassName, TShapeFactory AFactory);
// A new, default shape of class AClassName, or nullptr for an unknown class.
NESTHOST_API std::unique_ptr<TGksShape> CreateShape(std::string_view AClassName);

}  // namespace host::shapes