#include "host/shapes/ShapeTypes.h"

#include "host/core/FactoryTable.h"

#include "host/core/ModelBudget.h"

namespace host::inline shapes {

namespace {

template <class T>
std::unique_ptr<TGksShape> Make() {
  return std::make_unique<T>();
}

TFactoryTable<TShapeFactory>& ShapeClasses() {
  static TFactoryTable<TShapeFactory> table{
      {TGksLine::XmlClass, &Make<TGksLine>},         {TGksArc::XmlClass, &Make<TGksArc>},
      {TGksCircle::XmlClass, &Make<TGksCircle>},     {TGksPolyline::XmlClass, &Make<TGksPolyline>},
      {TGksText::XmlClass, &Make<TGksText>},         {TGksInsert::XmlClass, &Make<TGksInsert>}};
  return table;
}

}  // namespace

void RegisterShapeClass(std::string_view AClassName, TShapeFactory AFactory) {
  ShapeClasses().Register(AClassName, AFactory);
}

std::unique_ptr<TGksShape> CreateShape(std::string_view AClassName) {
  const TShapeFactory factory = ShapeClasses().Find(AClassName);
  return factory ? factory() : nullptr;
}

std::unique_ptr<TGksShape> TGksShape::FromXmlNode(const pugi::xml_node& ANode) {
  if (ANode.type() != pugi::node_element) return nullptr;
  const char* className = ANode.attribute("Class").value();
  if (className[0] == '\0') className = ANode.name();
  std::unique_ptr<TGksShape> shape = CreateShape(className);
  if (!shape) return nullptr;
  TModelBudget::ChargeBlock(shape->RecordBytes());
  shape->LoadFromXml(ANode);
  return shape;
}

}  // namespace host::shapes