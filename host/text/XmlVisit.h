#pragma once
// One field list drives both directions of a record's XML: a record offers
// `template <class V> void Visit(V&)` naming each field once, and the reader
// and writer visitors below fill or write the attributes.

#include <string>

#include <pugixml.hpp>

#include "host/core/Guid.h"
#include "host/geometry/Geometry.h"
#include "host/text/Xml.h"

namespace host::inline text {

// Reads every visited field from the attributes (and point children) of one
// element; absent values keep the field's current value.
class TXmlReadVisitor {
 public:
  explicit TXmlReadVisitor(const pugi::xml_node& ANode) : FNode(ANode) {}
  void Field(const char* AName, int& AValue) { AValue = TXmlNodeHelper::ReadInt(FNode, AName, AValue); }
  void Field(const char* AName, double& AValue) {
    AValue = TXmlNodeHelper::ReadDouble(FNode, AName, AValue);
  }
  void Field(const char* AName, bool& AValue) { AValue = TXmlNodeHelper::ReadBool(FNode, AName, AValue); }
  void Field(const char* AName, std::string& AValue) {
    AValue = TXmlNodeHelper::ReadString(FNode, AName, AValue);
  }
  void Field(const char* AName, TGUID& AValue) {
    if (auto g = TGUID::Parse(TXmlNodeHelper::ReadString(FNode, AName, ""))) AValue = *g;
  }
  void Point(const char* AName, TPoint2D& AValue) {
    if (FNode.child(AName)) AValue = TXmlNodeHelper::ReadPoint2D(FNode, AName);
  }

 private:
  pugi::xml_node FNode;
};

// Writes every visited field as an attribute (points as child elements).
class TXmlWriteVisitor {
 public:
  explicit TXmlWriteVisitor(pugi::xml_node& ANode) : FNode(ANode) {}
  void Field(const char* AName, const int& AValue) { FNode.append_attribute(AName) = AValue; }
  void Field(const char* AName, const double& AValue) { TXmlNodeHelper::WriteDouble(FNode, AName, AValue); }
  void Field(const char* AName, const bool& AValue) { FNode.append_attribute(AName) = AValue; }
  void Field(const char* AName, const std::string& AValue) {
    FNode.append_attribute(AName) = AValue.c_str();
  }
  void Field(const char* AName, const TGUID& AValue) {
    FNode.append_attribute(AName) = AValue.ToString().c_str();
  }
  void Point(const char* AName, const TPoint2D& AValue) { TXmlNodeHelper::WritePoint2D(FNode, AName, AValue); }

 private:
  pugi::xml_node& FNode;
};

}  // namespace host::text