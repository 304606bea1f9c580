#pragma once
// Text helpers of the session reader: taking apart texts whose items are
// separated by a separator ("1;3", "0;1;90;10.5;20"), and converting items
// to numbers without ever raising.

#include <string>
#include <string_view>
#include <vector>

namespace plugin::legacy {

using TStringList = std::vector<std::string>;

class TStringUtils {
 public:
  TStringUtils() = delete;

  // The non-empty items of AText between occurrences of ASeparator (exact,
  // case-sensitive, may be longer than one character). Separators at either
  // end or in a row give no empty items; an empty separator is never found,
  // so the whole non-empty text is the one item.
  static TStringList SplitText(std::string_view AText, std::string_view ASeparator);

  // Item AIndex (from 0) of SplitText(AText, ASeparator). Raises EParamError
  // when there are not that many items.
  static std::string GetSplitItem(std::string_view AText, std::string_view ASeparator, int AIndex);

  // AText as a whole read as a decimal 32-bit signed integer (an optional
  // sign, then digits), or ADefault when it does not read so.
  static int ToIntDef(std::string_view AText, int ADefault);

  // AText as a whole read as a finite decimal number written with a decimal
  // point or a decimal comma ("2.5" and "2,5" are both 2.5, whatever the
  // process locale), or ADefault; a text with both gives ADefault.
  static double ToFloatDef(std::string_view AText, double ADefault);
  // The same with the one decimal separator given.
  static double ToFloatDef(std::string_view AText, double ADefault, char ADecimalSeparator);
};

}  // namespace plugin::legacy
