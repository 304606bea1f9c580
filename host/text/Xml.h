#pragma once
// Room host/text: text formats and encodings the readers share: typed XML
// reads and writes and the one field list that drives both (XmlVisit.h),
// the JSON value (Json.h), UTF-8 checks and code pages (Codepage.h). It uses
// host/core and host/geometry.
//
// Typed reads and writes of XML values over pugixml. Reads never fail: an
// absent value, or one that does not hold a number, gives the caller's
// default. Numbers are written in the shortest form that reads back to the
// same double, always with '.', whatever the process locale.

#include <string>

#include <pugixml.hpp>

#include "host/geometry/Geometry.h"
#include "nesthost/Api.h"

namespace host::inline text {

class NESTHOST_API TXmlNodeHelper {
 public:
  // The point stored as the child element AName of ANode: <AName X="1.5" Y="2"/>.
  // A missing element or coordinate gives ADefault's.
  static TPoint2D ReadPoint2D(const pugi::xml_node& ANode, const char* AName,
                              const TPoint2D& ADefault = TPoint2D());
  // Appends the child element <AName X="" Y=""/> to ANode.
  static void WritePoint2D(pugi::xml_node& ANode, const char* AName, const TPoint2D& APoint);

  // Attribute AName of ANode, or ADefault when it is absent or not of the type.
  static int ReadInt(const pugi::xml_node& ANode, const char* AName, int ADefault = 0);
  static double ReadDouble(const pugi::xml_node& ANode, const char* AName, double ADefault = 0.0);
  // True for a value starting with 1, t, T, y or Y; false for any other non-empty value.
  static bool ReadBool(const pugi::xml_node& ANode, const char* AName, bool ADefault = false);
  static std::string ReadString(const pugi::xml_node& ANode, const char* AName,
                                const std::string& ADefault = std::string());

  // The text of the child element AName, or ADefault when there is no such
  // element or it holds no text.
  static std::string ElementText(const pugi::xml_node& ANode, const char* AName,
                                 const std::string& ADefault = std::string());
  // Appends <AName>AText</AName> to ANode.
  static void WriteElementText(pugi::xml_node& ANode, const char* AName, const std::string& AText);

  // The number that AText holds as a whole (blanks around it allowed), or
  // ADefault when it holds none: "1.9" is no integer and "12mm" no number,
  // so neither is cut down to its leading digits. Integers take decimal or 0x
  // hexadecimal form and clamp to the int range; doubles must be finite and
  // may be written with a decimal point or a decimal comma ("1,5" is 1.5),
  // whatever the process locale.
  static int ToInt(const char* AText, int ADefault);
  static double ToDouble(const char* AText, double ADefault);
  // The shortest text that reads back to AValue exactly.
  static std::string FormatDouble(double AValue);
  // Sets attribute AName of ANode to AValue in that form (appending it when absent).
  static void WriteDouble(pugi::xml_node& ANode, const char* AName, double AValue);
};

}  // namespace host::text