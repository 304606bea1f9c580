#pragma once
// The names of the files drawn from one document (render, export): one per
// sheet layout and one per origin part, inside the output folder whatever
// the document's names hold.

#include <string>

namespace app::inline drawing {

// "STEM-sheet-N.EXT" for sheet AIndex (counting from 0) of the document file
// ADocument; AExt without its dot.
std::string SheetFileName(const std::string& ADocument, int AIndex, const std::string& AExt);

// "STEM-part-N-NAME.EXT" for part AIndex named APartName ("STEM-part-N.EXT"
// without a name). The stem and the name keep letters, digits, '-' and '_'
// only, others become '_', at most 40 of them, so a name read from a
// document can never point outside the folder.
std::string PartFileName(const std::string& ADocument, int AIndex, const std::string& APartName,
                         const std::string& AExt);

}  // namespace app::drawing
