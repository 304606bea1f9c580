#pragma once
// Room host/model: the nest document and everything it owns: tables,
// portions, blocks, nest parts, plates and results (sheet layouts), placed
// parts and their groups, attached infos, and the ways through a layout
// (PlacedParts.h) and its figures (Figures.h). It uses host/core,
// host/geometry, host/text and host/shapes.
//
// Documents: the nest document (a host/core TCADDocument) with its header,
// technical settings, drawing tables, block table, main portion and the nest
// part, plate and result tables.

#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "host/core/CADDocument.h"
#include "host/core/Guid.h"
#include "host/core/Object.h"
#include "host/model/Nest.h"
#include "host/model/Portion.h"
#include "host/model/Tables.h"
#include "nesthost/Api.h"

namespace host::inline model {

// Document-wide flags and values.
class NESTHOST_API TGksDocHeader {
 public:
  void SetFlagBit(int ABit, bool AValue);
  bool GetFlagBit(int ABit) const { return ABit >= 0 && ABit < 32 && ((FFlags >> ABit) & 1U) != 0; }
  std::uint32_t GetFlags() const { return FFlags; }

  double PipeRadius = 0.0;  // "PipeRadius"
  std::string PartName;     // "PartName"
  std::string DocType;      // "DocType"

 private:
  std::uint32_t FFlags = 0;  // bit 1 edit part, 2 edit nested part, 3 new part, 5 pipe cut, 6 pipe on X
};

// The technical settings: material and thickness, and attached infos such as
// the nest session info.
class NESTHOST_API TGksTechnical : public TGksObject {
 public:
  const std::string& GetMaterialName() const { return FMaterialName; }
  void SetMaterialName(const std::string& AName) { FMaterialName = AName; }
  double GetThickness() const { return FThickness; }
  void SetThickness(double AThickness) { FThickness = AThickness; }

  // Reads "Material" and "Thickness"; no element leaves the settings as they are.
  void LoadFromXml(const pugi::xml_node& ANode);
  void SaveToXml(pugi::xml_node& ANode) const;

 private:
  std::string FMaterialName;  // "Material"
  double FThickness = 0.0;    // "Thickness"
};

class NESTHOST_API TCADNestDocument : public TCADDocument {
 public:
  TCADNestDocument();
  ~TCADNestDocument() override;

  TGksNestParts& NestParts() { return FNestParts; }
  TGksNestPlates& NestPlates() { return FNestPlates; }
  TGksNestResults& NestResults() { return FNestResults; }
  const TGksNestParts& NestParts() const { return FNestParts; }
  const TGksNestPlates& NestPlates() const { return FNestPlates; }
  const TGksNestResults& NestResults() const { return FNestResults; }

  TGksTechnical& Technical() { return FTechnical; }
  const TGksTechnical& Technical() const { return FTechnical; }
  TGksDocHeader& Header() { return FHeader; }
  const TGksDocHeader& Header() const { return FHeader; }
  TGksCADBlockTable& Blocks() { return FBlocks; }
  const TGksCADBlockTable& Blocks() const { return FBlocks; }
  TGksDocPortion& MainPortion() { return FMainPortion; }
  const TGksDocPortion& MainPortion() const { return FMainPortion; }
  TGksLayerTable& Layers() { return FLayers; }
  const TGksLayerTable& Layers() const { return FLayers; }
  TGksTextStyleTable& TextStyles() { return FTextStyles; }
  const TGksTextStyleTable& TextStyles() const { return FTextStyles; }
  TGksViewportTable& Viewports() { return FViewports; }
  const TGksViewportTable& Viewports() const { return FViewports; }

  int GetDefaultChannel() const { return FDefaultChannel; }
  void SetDefaultChannel(int AChannel) { FDefaultChannel = AChannel; }
  int GetHandleSeed() const { return FHandleSeed; }
  void SetHandleSeed(int ASeed) { FHandleSeed = ASeed; }
  const TGUID& GetGUID() const { return FGUID; }
  void SetGUID(const TGUID& AGUID) { FGUID = AGUID; }

  // Drops the blocks of the block table that no insert or nest object of the
  // document refers to any more: a block is in use when a shape of the main
  // portion, of a nest part, plate or result, or of a block in use names it
  // (TGksShape::AddBlockNames).
  void RemoveNonuseBlocks();

 private:
  TGksNestParts FNestParts;
  TGksNestPlates FNestPlates;
  TGksNestResults FNestResults;
  TGksTechnical FTechnical;
  TGksDocHeader FHeader;
  TGksCADBlockTable FBlocks;
  TGksDocPortion FMainPortion;
  TGksLayerTable FLayers;
  TGksTextStyleTable FTextStyles;
  TGksViewportTable FViewports;
  int FDefaultChannel = 1;
  int FHandleSeed = 1;
  TGUID FGUID = TGUID::New();
};

}  // namespace host::model