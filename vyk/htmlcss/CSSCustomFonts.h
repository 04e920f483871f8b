// The fonts a style sheet's @font-face rules declare, one family per name with its
// faces, and the process-wide registry of extension sheets that documents take in when
// they use certain class names.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htutils/FontStyles.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class TCSSStyleSheet;
class THtStringList;

class TCSSCustomFont : public TObject {
 public:
  // Derives the style fields from StyleText and WeightText.
  TCSSCustomFont(std::u16string_view AFamily, const String& AURL, const String& ALoadedName,
                 std::u16string_view AStyleText, std::u16string_view AWeightText);
  // Lower case.
  String Family;
  String URL;
  // Set by the document layer once the face is loaded.
  String LoadedName;
  // Lower case; "normal" when none was given.
  String StyleText;
  // Lower case; "400" when none was given, "normal" as "400", "bold" as "700".
  String WeightText;
  // The local() source names, joined by ";".
  String LocalNames;
  THtFontStyles StyleBits;
  TCSSFontStyle FontStyle = cfsNormal;
  TCSSFontWeight FontWeight = fwNormal;
  // 1 to 1000.
  int32_t Weight = 400;
};

class TCSSCustomFontFamily : public TObject {
 public:
  explicit TCSSCustomFontFamily(std::u16string_view AName);
  // Lower case; the key of the sheet's CustomFonts.
  String Name;
  // Owned, in declaration order.
  std::vector<std::unique_ptr<TCSSCustomFont>> Faces;

  void AddFace(TCSSCustomFont* Face);
  // Copies of Source's name and faces.
  void Assign(const TCSSCustomFontFamily& Source);
  int32_t Count() const { return static_cast<int32_t>(Faces.size()); }
  // ERangeError "Font index out of range" outside 0 .. Count - 1.
  TCSSCustomFont* GetFont(int32_t Index) const;
  // The face that best fits Style (underline and strike-out ignored); nil without faces.
  TCSSCustomFont* FindFace(THtFontStyles Style) const;
};

class TCSSExtension : public TObject {
 public:
  TCSSExtension();
  ~TCSSExtension() override;
  std::vector<String> KeyClasses;
  std::unique_ptr<TCSSStyleSheet> CSS;

  // Registers a sheet to add to documents that use one of AKeyClasses.
  static void RegisterExtension(const std::vector<String>& AKeyClasses, const String& ACSS);
  // Assigns into StyleSheet every registered sheet one of whose key classes is in
  // ClassList, in registration order.
  static void AddExtensions(const THtStringList& ClassList, TCSSStyleSheet& StyleSheet);
  static void FreeExtensions();
};

}  // namespace vyk
