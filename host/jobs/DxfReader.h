#pragma once
// The structure of an ASCII DXF file, read for part templates: the header
// variables the geometry needs, the blocks and the model-space entities,
// each entity as the list of its group codes and values. What the entities
// mean is host/jobs/DxfShapes.h's business.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace host::inline jobs {

// One group: its code and its value as the file gives it (trailing blanks
// and carriage returns taken off).
struct TDxfGroup {
  int Code = 0;
  std::string Value;
};

// One entity: its type ("LINE"), its groups after the type, and for a
// POLYLINE its VERTEX entities (an INSERT's ATTRIB entities are counted in
// Attributes and not kept).
struct TDxfEntity {
  std::string Type;
  std::vector<TDxfGroup> Groups;
  std::vector<TDxfEntity> Vertices;
  int Attributes = 0;
  int Line = 0;  // the line of the file the entity starts on (its group's number in a binary file)
  bool Binary = false;

  // The value of the first group of code ACode, or nullptr.
  const std::string* Find(int ACode) const;
  // That value as a number, ADefault when the group is absent; EReadError
  // naming the entity's line when it does not read as one.
  double Number(int ACode, double ADefault = 0.0) const;
  // The values of every group of code ACode, in file order, as numbers.
  std::vector<double> Numbers(int ACode) const;
  // Where the entity starts: "line N", or "group N" in a binary file.
  std::string Where() const;
  int Integer(int ACode, int ADefault = 0) const;
  std::string Text(int ACode, const std::string& ADefault = "") const;
  // AGroup's value (a group of this entity) as a finite number; EReadError
  // naming the entity's line when it is none.
  double NumberIn(const TDxfGroup& AGroup) const;
};

// A group and the line its code stands on (its number in a binary file).
struct TDxfLineGroup {
  TDxfGroup Group;
  int Line = 0;
};

struct TDxfBlock {
  std::string Name;
  double BaseX = 0.0, BaseY = 0.0;
  std::vector<TDxfEntity> Entities;
};

struct TDxfFile {
  int InsUnits = 0;       // "$INSUNITS", 0 when absent
  int Measurement = -1;   // "$MEASUREMENT" (0 imperial, 1 metric), -1 when absent
  std::map<std::string, TDxfBlock> Blocks;  // by name, exact case
  std::vector<TDxfEntity> Entities;         // the ENTITIES section, in file order
};

// The most bytes a template file may have.
inline constexpr std::size_t MaxDxfBytes = 64u << 20;
// The most groups a template file may hold (one line pair each).
inline constexpr std::size_t MaxDxfGroups = 4u << 20;

// Reads AText as a DXF file, ASCII (lines ending in LF, CR LF or CR) or
// binary. Raises EReadError for a group code that is not a number, a file cut short inside a section or an
// entity, or more than MaxDxfGroups groups; the message names the line.
// Sections other than HEADER, BLOCKS and ENTITIES are skipped, and so is
// extended data.
TDxfFile ReadDxf(std::string_view AText);

}  // namespace host::jobs
