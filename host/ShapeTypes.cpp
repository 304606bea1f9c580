#include "host/ShapeTypes.h"

#include <map>
#include <mutex>

#include "host/ModelBudget.h"

namespace host {

namespace {

template <class T>
std::unique_ptr<TGksShape> Make() {
  return std::make_unique<T>();
}

struct TShapeClassTable {
  std::mutex Lock;
  std::map<std::string, TShapeFactory, std::less<>> Factories{
      {TGksLine::XmlClass, &Make<TGksLine>},         {TGksArc::XmlClass, &Make<TGksArc>},
      {TGksCircle::XmlClass, &Make<TGksCircle>},     {TGksPolyline::XmlClass, &Make<TGksPolyline>},
      {TGksText::XmlClass, &Make<TGksText>},         {TGksInsert::XmlClass, &Make<TGksInsert>}};
};

TShapeClassTable& ShapeClasses() {
  static TShapeClassTable table;
  return table;
}

}  // namespace

void RegisterShapeClass(std::string_view AClassName, TShapeFactory AFactory) {
  TShapeClassTable& table = ShapeClasses();
  const std::lock_guard<std::mutex> lock(table.Lock);
  if (AFactory) {
    table.Factories.insert_or_assign(std::string(AClassName), AFactory);
  } else if (const auto it = table.Factories.find(AClassName); it != table.Factories.end()) {
    table.Factories.erase(it);
  }
}

std::unique_ptr<TGksShape> CreateShape(std::string_view AClassName) {
  TShapeClassTable& table = ShapeClasses();
  TShapeFactory factory = nullptr;
  {
    const std::lock_guard<std::mutex> lock(table.Lock);
    const auto it = table.Factories.find(AClassName);
    if (it != table.Factories.end()) factory = it->second;
  }
  return factory ? factory() : nullptr;
}

std::unique_ptr<TGksShape> TGksShape::FromXmlNode(const pugi::xml_node& ANode) {
  if (ANode.type() != pugi::node_element) return nullptr;
  const char* className = ANode.attribute("Class").value();
  if (className[0] == '\0') className = ANode.name();
  std::unique_ptr<TGksShape> shape = CreateShape(className);
  if (!shape) return nullptr;
  TModelBudget::Charge(1);
  shape->LoadFromXml(ANode);
  return shape;
}

}  // namespace host
