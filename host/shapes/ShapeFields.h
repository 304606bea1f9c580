#pragma once
// One list of XML fields per shape class drives both reading and writing, so
// the two directions cannot drift apart. A field is an attribute, the text of
// a child element, or a point child element (<Name X="" Y=""/>).

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <pugixml.hpp>

#include "host/shapes/Shape.h"
#include "host/text/Xml.h"
#include "nesthost/Api.h"

namespace host::inline shapes {

enum class TShapeFieldKind { Attr, Text, Point };

template <TShapeFieldKind AKind, class C, class M>
struct TShapeField {
  static constexpr TShapeFieldKind Kind = AKind;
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
class NESTHOST_API TShapeFieldIO {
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

  // The first letters tell most field names apart without a call.
  static bool SameName(const char* AName, const char* AFieldName) {
    return AName[0] == AFieldName[0] && std::strcmp(AName, AFieldName) == 0;
  }

  // Reads AField from AAttr when the field is an attribute of that name not
  // read yet (ATaken); the first attribute of a name counts.
  template <class T, TShapeFieldKind Kind, class C, class M>
  static void ReadFromAttribute([[maybe_unused]] const pugi::xml_attribute& AAttr,
                                [[maybe_unused]] const char* AName, [[maybe_unused]] T& AShape,
                                [[maybe_unused]] const TShapeField<Kind, C, M>& AField,
                                [[maybe_unused]] bool& ATaken) {
    if constexpr (Kind == TShapeFieldKind::Attr) {
      if (ATaken || !SameName(AName, AField.Name)) return;
      ATaken = true;
      M& value = AShape.*(AField.Member);
      value = ParseFieldText(AAttr.value(), value);
    }
  }

  // Reads AField from AChild when the field is a text or point child of that
  // name not read yet (ATaken); the first child of a name counts.
  template <class T, TShapeFieldKind Kind, class C, class M>
  static void ReadFromChild([[maybe_unused]] const pugi::xml_node& AChild, [[maybe_unused]] const char* AName,
                            [[maybe_unused]] T& AShape, [[maybe_unused]] const TShapeField<Kind, C, M>& AField,
                            [[maybe_unused]] bool& ATaken) {
    if constexpr (Kind != TShapeFieldKind::Attr) {
      if (ATaken || !SameName(AName, AField.Name)) return;
      ATaken = true;
      M& value = AShape.*(AField.Member);
      if constexpr (Kind == TShapeFieldKind::Point) {
        value = {TXmlNodeHelper::ReadDouble(AChild, "X", value.X), TXmlNodeHelper::ReadDouble(AChild, "Y", value.Y)};
      } else {
        const pugi::xml_text text = AChild.text();
        value = ParseFieldText(text ? text.get() : nullptr, value);
      }
    }
  }

  // True when a field list holds a text or point field.
  template <class Fields>
  static constexpr bool HasChildFields() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
      return ((std::tuple_element_t<I, Fields>::Kind != TShapeFieldKind::Attr) || ...);
    }(std::make_index_sequence<std::tuple_size_v<Fields>>());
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

// Reads AFields from ANode in one pass over its attributes and, when there are
// text or point fields, one pass over its children: the first attribute or
// child of a field's name counts, absent ones keep the field's value.
template <class T, class Fields>
void ReadShapeFields(const pugi::xml_node& ANode, T& AShape, const Fields& AFields) {
  bool taken[std::tuple_size_v<Fields>] = {};
  std::apply(
      [&](const auto&... field) {
        for (const pugi::xml_attribute& attr : ANode.attributes()) {
          const char* name = attr.name();
          std::size_t i = 0;
          (TShapeFieldIO::ReadFromAttribute(attr, name, AShape, field, taken[i++]), ...);
        }
        if constexpr (TShapeFieldIO::HasChildFields<Fields>()) {
          for (pugi::xml_node child = ANode.first_child(); child; child = child.next_sibling()) {
            const char* name = child.name();
            std::size_t i = 0;
            (TShapeFieldIO::ReadFromChild(child, name, AShape, field, taken[i++]), ...);
          }
        }
      },
      AFields);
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
  std::size_t RecordBytes() const override { return sizeof(TSelf); }
  // The common fields and the class's in one pass.
  void LoadFromXml(const pugi::xml_node& ANode) override {
    ReadShapeFields(ANode, static_cast<TSelf&>(*this), std::tuple_cat(CommonShapeFields(), TSelf::Fields()));
  }
  void SaveToXml(pugi::xml_node& ANode) const override {
    TGksShape::SaveToXml(ANode);
    WriteShapeFields(ANode, static_cast<const TSelf&>(*this), TSelf::Fields());
  }
};

}  // namespace host::shapes