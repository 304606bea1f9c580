#pragma once
// The drawing's tables: layers, text styles, viewports and blocks.

#include <string>

#include <pugixml.hpp>

#include "host/core/Object.h"
#include "host/geometry/Geometry.h"
#include "host/model/Portion.h"
#include "nesthost/Api.h"

namespace host::inline model {

struct NESTHOST_API TGksLayer {
  std::string Name;     // "Name"
  int ColorIndex = 7;   // "ColorIdx"
  bool Visible = true;  // "Visible"
  bool Locked = false;  // "Locked"
};

struct NESTHOST_API TGksTextStyle {
  std::string Name;          // "Name"
  std::string FontName;      // "Font"
  double Height = 0.0;       // "Height"
  double WidthFactor = 1.0;  // "WidthFactor"
};

struct NESTHOST_API TGksViewport {
  std::string Name;   // "Name"
  TPoint2D Center;    // <Center>
  double Height = 0;  // "Height"
};

// A table of plain records read from and written to the children of one
// element (<Layers><Layer .../></Layers>). Loading appends; no element adds nothing.
template <class T>
class NESTHOST_API TGksRecordTable : public TGksDictionary<T> {
 public:
  void LoadFromXml(const pugi::xml_node& ANode);
  void SaveToXml(pugi::xml_node& ANode) const;
  // The record named AName, or nullptr.
  T* ByName(const std::string& AName) const;
};

class TGksLayerTable : public TGksRecordTable<TGksLayer> {};
class TGksTextStyleTable : public TGksRecordTable<TGksTextStyle> {};
class TGksViewportTable : public TGksRecordTable<TGksViewport> {};

class NESTHOST_API TGksCADBlockTable : public TGksDictionary<TGksBlock> {
 public:
  // The block named AName (exact case), or nullptr.
  TGksBlock* BlockByName(const std::string& AName) const;
  // Appends one block per child element; no element adds nothing.
  void LoadFromXml(const pugi::xml_node& ANode);
  void SaveToXml(pugi::xml_node& ANode) const;
};

extern template class TGksRecordTable<TGksLayer>;
extern template class TGksRecordTable<TGksTextStyle>;
extern template class TGksRecordTable<TGksViewport>;

}  // namespace host::model