#pragma once
// One list of XML fields per shape class drives both reading and writing, so
// the two directions cannot drift apart. A field is an attribute, the text of
// a child element, or a point child element (<Name X="" Y=""/>).

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>

#include <pugixml.hpp>

#include "host/Shape.h"
#include "host/Xml.h"

namespace host {

enum class TShapeFieldKind { Attr, Text, Point };

template <TShapeFieldKind Kind, class C, class M>
struct TShapeField {
  const char* Name;
  M C::*Member;
};

template <class C, class M>
constexpr auto AttrField(const char* AName, M C::*AMember) {
  return TShapeField<TShapeFieldKind::Attr, C, M>{AName, AMember};
}
template <class C, class M>
constexpr auto TextField(const char* AName, M C::*AMember) {
  return TShapeField<TShapeFieldKind::Text, C, M>{AName, AMember};
}
template <class C>
constexpr auto PointField(const char* AName, TPoint2D C::*AMember) {
  return TShapeField<TShapeFieldKind::Point, C, TPoint2D>{AName, AMember};
}

// The attributes every shape element carries.
constexpr auto CommonShapeFields() {
  return std::make_tuple(AttrField("LayerName", &TGksShape::LayerName),
                         AttrField("ColorIdx", &TGksShape::ColorIndex),
                         AttrField("Color", &TGksShape::Color),
                         AttrField("Active", &TGksShape::Active),
                         AttrField("Tag", &TGksShape::Tag));
}

// How one field is read and written.
class TShapeFieldIO {
 public:
  // AText read as an M, or ACurrent when AText is null or does not read.
  template <class M>
  static M ParseFieldText(const char* AText, const M& ACurrent) {
    if (!AText) return ACurrent;
    if constexpr (std::is_same_v<M, double>) {
      return TXmlNodeHelper::ToDouble(AText, ACurrent);
    } else if constexpr (std::is_same_v<M, int>) {
      return TXmlNodeHelper::ToInt(AText, ACurrent);
    } else if constexpr (std::is_same_v<M, bool>) {
      const char c = AText[0];
      return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
    } else {
      static_assert(std::is_same_v<M, std::string>, "unsupported shape field type");
      return std::string(AText);
    }
  }

  template <class M>
  static std::string FormatFieldValue(const M& AValue) {
    if constexpr (std::is_same_v<M, double>) {
      return TXmlNodeHelper::FormatDouble(AValue);
    } else if constexpr (std::is_same_v<M, int>) {
      return std::to_string(AValue);
    } else if constexpr (std::is_same_v<M, bool>) {
      return AValue ? "true" : "false";
    } else {
      return AValue;
    }
  }

  template <class T, TShapeFieldKind Kind, class C, class M>
  static void ReadField(const pugi::xml_node& ANode, T& AShape, const TShapeField<Kind, C, M>& AField) {
    M& value = AShape.*(AField.Member);
    if constexpr (Kind == TShapeFieldKind::Point) {
      value = TXmlNodeHelper::ReadPoint2D(ANode, AField.Name, value);
    } else if constexpr (Kind == TShapeFieldKind::Attr) {
      const pugi::xml_attribute attr = ANode.attribute(AField.Name);
      value = ParseFieldText(attr ? attr.value() : nullptr, value);
    } else {
      const pugi::xml_text text = ANode.child(AField.Name).text();
      value = ParseFieldText(text ? text.get() : nullptr, value);
    }
  }

  template <class T, TShapeFieldKind Kind, class C, class M>
  static void WriteField(pugi::xml_node& ANode, const T& AShape, const TShapeField<Kind, C, M>& AField) {
    const M& value = AShape.*(AField.Member);
    if constexpr (Kind == TShapeFieldKind::Point) {
      TXmlNodeHelper::WritePoint2D(ANode, AField.Name, value);
    } else if constexpr (Kind == TShapeFieldKind::Attr) {
      ANode.append_attribute(AField.Name).set_value(FormatFieldValue(value).c_str());
    } else {
      TXmlNodeHelper::WriteElementText(ANode, AField.Name, FormatFieldValue(value));
    }
  }
};

template <class T, class Fields>
void ReadShapeFields(const pugi::xml_node& ANode, T& AShape, const Fields& AFields) {
  std::apply([&](const auto&... field) { (TShapeFieldIO::ReadField(ANode, AShape, field), ...); }, AFields);
}

template <class T, class Fields>
void WriteShapeFields(pugi::xml_node& ANode, const T& AShape, const Fields& AFields) {
  std::apply([&](const auto&... field) { (TShapeFieldIO::WriteField(ANode, AShape, field), ...); }, AFields);
}

// The part every concrete shape shares: its class name (TSelf::XmlClass),
// copying, and XML through the class's field list (a static Fields()
// returning a tuple of the fields after the common ones).
template <class TSelf>
class TGksFieldShape : public TGksShape {
 public:
  std::string ClassName() const override { return TSelf::XmlClass; }
  std::unique_ptr<TGksShape> Clone() const override {
    return std::make_unique<TSelf>(static_cast<const TSelf&>(*this));
  }
  void LoadFromXml(const pugi::xml_node& ANode) override {
    TGksShape::LoadFromXml(ANode);
    ReadShapeFields(ANode, static_cast<TSelf&>(*this), TSelf::Fields());
  }
  void SaveToXml(pugi::xml_node& ANode) const override {
    TGksShape::SaveToXml(ANode);
    WriteShapeFields(ANode, static_cast<const TSelf&>(*this), TSelf::Fields());
  }
};

}  // namespace host
