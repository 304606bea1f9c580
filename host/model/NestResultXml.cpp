// A sheet layout as XML, for packages: everything TGksNestResult holds, with
// the plate and the origin parts of placed parts named by their positions in
// the document's stored nest tables.

#include <unordered_map>
#include <vector>

#include "host/model/Nest.h"
#include "host/model/NestMirrorPart.h"
#include "host/model/NestRefs.h"
#include "host/model/NestResult.h"
#include "host/model/NestedPart.h"
#include "host/model/PartGroup.h"
#include "host/text/XmlVisit.h"

namespace host::inline model {

namespace {

// Names the part APart is placed from: "OriginPart" (its position, -1 for
// none) and "Mirrored" (placed as the mirror part of that origin part).
void SaveOrigin(const TGksNestedPart& APart, pugi::xml_node& ANode, const TNestTableRefs& ARefs) {
  const TGksNestPart* origin = APart.GetOriginPart();
  const bool mirrored = APart.IsMirrored();
  if (mirrored) origin = static_cast<const TGksNestMirrorPart*>(origin)->GetSource();
  ANode.append_attribute("OriginPart") = ARefs.PartIndex(origin);
  if (mirrored) ANode.append_attribute("Mirrored") = true;
}

void LoadOrigin(TGksNestedPart& APart, const pugi::xml_node& ANode, const TNestTableRefs& ARefs) {
  TGksNestPart* origin = ARefs.Part(TXmlNodeHelper::ReadInt(ANode, "OriginPart", -1));
  if (!origin) return;
  if (TXmlNodeHelper::ReadBool(ANode, "Mirrored", false))
    if (auto* originPart = dynamic_cast<TGksNestOriginPart*>(origin)) origin = originPart->GetMirrorPart();
  APart.SetOriginPart(origin);
}

// The placed parts of a layout in the order its relations name them: those
// placed alone in shape-list order, then the members of every group. TPart
// is const for a layout being written.
template <class TPart>
class TPlacedOrder {
 public:
  void Add(TPart* APart) {
    FIndex.emplace(APart, static_cast<int>(FParts.size()));
    FParts.push_back(APart);
  }
  int IndexOf(const TGksNestedPart* APart) const {
    const auto it = FIndex.find(APart);
    return it == FIndex.end() ? -1 : it->second;
  }
  TPart* At(int AIndex) const {
    return AIndex >= 0 && static_cast<std::size_t>(AIndex) < FParts.size() ? FParts[static_cast<std::size_t>(AIndex)]
                                                                           : nullptr;
  }

 private:
  std::vector<TPart*> FParts;
  std::unordered_map<const TGksNestedPart*, int> FIndex;
};

}  // namespace

// The layout's own values beside the portion's.
template <class V, class Self>
void TGksNestResult::VisitFields(V& AVisitor, Self& ASelf) {
  AVisitor.Field("PlateAmount", ASelf.FPlateAmount);
  AVisitor.Field("PlateGap", ASelf.FGapDist);
  AVisitor.Point("ExtMin", ASelf.FExtMin);
  AVisitor.Point("ExtMax", ASelf.FExtMax);
}

void TGksNestResult::SaveToNode(pugi::xml_node& ANode) const { SaveToNode(ANode, TNestTableRefs()); }

void TGksNestResult::LoadFromXml(const pugi::xml_node& ANode) { LoadFromXml(ANode, TNestTableRefs()); }

void TGksNestResult::SaveToNode(pugi::xml_node& ANode, const TNestTableRefs& ARefs) const {
  SaveValuesToNode(ANode);
  ANode.append_attribute("Plate") = ARefs.PlateIndex(FPlate);
  TXmlWriteVisitor v(ANode);
  VisitFields(v, *this);

  TPlacedOrder<const TGksNestedPart> order;
  pugi::xml_node shapes = ANode.append_child("Shapes");
  FShapes.SaveToXml(shapes, [&](const TGksShape& AShape, pugi::xml_node& AElement) {
    if (const auto* part = dynamic_cast<const TGksNestedPart*>(&AShape)) {
      SaveOrigin(*part, AElement, ARefs);
      order.Add(part);
    }
  });

  if (!FGroups.Empty()) {
    pugi::xml_node groups = ANode.append_child("Groups");
    for (const auto& group : FGroups) {
      pugi::xml_node groupNode = groups.append_child("Group");
      groupNode.append_attribute("Type") = group->GetGroupType();
      pugi::xml_node members = groupNode.append_child("Members");
      for (const auto& member : *group) {
        pugi::xml_node element = members.append_child(member->ClassName().c_str());
        member->SaveToXml(element);
        SaveOrigin(*member, element, ARefs);
        order.Add(member.get());
      }
      if (const TGsPartGroupNode* node = group->GetNode()) {
        pugi::xml_node path = groupNode.append_child("Path");
        node->GetPath().SaveToXml(path);
      }
    }
  }

  const auto& relations = FCoedgeRecorder.GetRelations();
  if (!relations.empty()) {
    pugi::xml_node coedges = ANode.append_child("Coedges");
    for (const auto& r : relations) {
      const int first = order.IndexOf(r.First), second = order.IndexOf(r.Second);
      if (first < 0 || second < 0) continue;  // a part this layout does not hold cannot be named
      pugi::xml_node relation = coedges.append_child("Relation");
      relation.append_attribute("First") = first;
      relation.append_attribute("Second") = second;
      relation.append_attribute("Count") = r.Count;
    }
  }
}

void TGksNestResult::LoadFromXml(const pugi::xml_node& ANode, const TNestTableRefs& ARefs) {
  if (!ANode) return;
  LoadValuesFromXml(ANode);
  FPlate = ARefs.Plate(TXmlNodeHelper::ReadInt(ANode, "Plate", -1));
  TXmlReadVisitor v(ANode);
  VisitFields(v, *this);

  TPlacedOrder<TGksNestedPart> order;
  FShapes.LoadFromXml(ANode.child("Shapes"), [&](TGksShape& AShape, const pugi::xml_node& AElement) {
    if (auto* part = dynamic_cast<TGksNestedPart*>(&AShape)) {
      LoadOrigin(*part, AElement, ARefs);
      order.Add(part);
    }
  });

  for (const pugi::xml_node& groupNode : ANode.child("Groups").children("Group")) {
    auto group = std::make_unique<TGksNestedGroup>(TXmlNodeHelper::ReadInt(groupNode, "Type", 0));
    for (const pugi::xml_node& element : groupNode.child("Members").children()) {
      if (element.type() != pugi::node_element) continue;
      std::unique_ptr<TGksShape> shape = TGksShape::FromXmlNode(element);
      if (!dynamic_cast<TGksNestedPart*>(shape.get())) continue;  // a group holds placed parts only
      TGksNestedPart* member =
          group->Add(std::unique_ptr<TGksNestedPart>(static_cast<TGksNestedPart*>(shape.release())));
      LoadOrigin(*member, element, ARefs);
      order.Add(member);
    }
    if (const pugi::xml_node path = groupNode.child("Path")) group->CreateNode()->GetPath().LoadFromXml(path);
    FGroups.Add(std::move(group));
  }

  for (const pugi::xml_node& relation : ANode.child("Coedges").children("Relation"))
    FCoedgeRecorder.AddRelation(order.At(TXmlNodeHelper::ReadInt(relation, "First", -1)),
                                order.At(TXmlNodeHelper::ReadInt(relation, "Second", -1)),
                                TXmlNodeHelper::ReadInt(relation, "Count", 1));
}

}  // namespace host::model