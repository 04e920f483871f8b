// TPdfFont: the base of every font the writer puts into a file, as far as pages and the
// canvas use it: its PDF name, the short resource name the document gives it, and the
// width of an 8-bit character. Standard and TrueType fonts derive from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tarnel/PdfCatalog.h"

namespace tarnel {

class TPdfXref;

class TPdfFont : public TPdfDictionaryWrapper {
 public:
  // A new font dictionary, registered as an indirect object of AXref.
  TPdfFont(TPdfXref* AXref, std::string_view AName);

  const std::string& Name() const { return fName; }
  // "F0", "F1" ... as the document registers the font; empty before.
  const std::string& ShortCut() const { return fShortCut; }
  void SetShortCut(std::string_view Value) { fShortCut = Value; }

  // The width in thousandths of an em of the byte at APos (from 1) of AText; 0 here.
  virtual uint16_t GetAnsiCharWidth(std::string_view AText, int32_t APos) const;

 protected:
  std::string fName;
  std::string fShortCut;
};

}  // namespace tarnel
