/*
 * Turns the fonts embedded in a package into CSS @font-face rules, one font table entry at a time.
 * An entry's face leads through the font table's relationships to a zip entry, whose bytes are
 * read, unmasked when the face has a key, loaded as a font and written out as WOFF. Entries
 * without a usable face, path or part are skipped.
 */
#include "vyk/htoffice/docx/DOCXEmbeddedFonts.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/rtl/String.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/ooxml/ZipEntries.h"

namespace vyk {

namespace {

int HexValue(char16_t C) {
  if (C >= u'0' && C <= u'9') return C - u'0';
  if (C >= u'a' && C <= u'f') return C - u'a' + 10;
  if (C >= u'A' && C <= u'F') return C - u'A' + 10;
  return -1;
}

// The face a font brings: the regular one, else the bold one. The italic faces are
// never used, so at most one rule is written per font.
const THtXMLNode* EmbeddedFace(const THtXMLNode& Font) {
  if (const THtXMLNode* face = Font.NodebyName(u"w:embedRegular")) return face;
  return Font.NodebyName(u"w:embedBold");
}

}  // namespace

TDocxFontKey ParseDocxFontKey(std::u16string_view Text) {
  // "{" 8 "-" 4 "-" 4 "-" 4 "-" 12 "}": 38 characters; no group splits a digit pair.
  const auto isDash = [](size_t i) { return i == 9 || i == 14 || i == 19 || i == 24; };
  // The size test comes first, so front() and back() are not reached on empty text.
  bool valid = Text.size() == 38 && Text.front() == u'{' && Text.back() == u'}';
  TDocxFontKey key{};
  size_t count = 0;
  for (size_t i = 1; valid && i < 37;) {
    if (isDash(i)) {
      valid = Text[i] == u'-';
      ++i;
      continue;
    }
    const int high = HexValue(Text[i]);
    // Reading i + 1 stays in range: the last pair starts at 35, and the groups give 4 + 2 + 2 + 2
    // + 6 = 16 bytes, exactly the key's size. "3F" gives 3 * 16 + 15 = 63.
    const int low = HexValue(Text[i + 1]);
    valid = high >= 0 && low >= 0;
    key[count++] = uint8_t(high * 16 + low);
    i += 2;
  }
  if (!valid) throw EHtOfficeFileCorrupted(u"Font key \"" + String(Text) + u"\" is not a GUID");
  return key;
}

void DeobfuscateDocxFont(THtBytes& Data, const TDocxFontKey& Key) {
  const size_t n = std::min<size_t>(Data.size(), 32);
  // Bytes 0 and 16 both use Key[15], bytes 15 and 31 Key[0]. XOR is its own inverse, so a second
  // call with the same key masks the data again.
  for (size_t i = 0; i < n; ++i) Data[i] ^= Key[15 - i % 16];
}

String TDOCXDocument::EmbeddedFontFaces() {
  String rules;
  if (!FontTableXml || !FontTableRels || !Package) return rules;
  for (int32_t i = 0; i < FontTableXml->Count(); ++i) {
    // Deliberately one guard per font: a font that does not read leaves the others.
    try {
      const auto* font = dynamic_cast<const THtXMLNode*>(FontTableXml->GetNode(i));
      if (!font || font->Tag().empty()) continue;
      const THtXMLNode* face = EmbeddedFace(*font);
      if (!face) continue;
      const String path = FontTableRels->GetFileName(face->GetAttribute(u"r:id"));
      if (path.empty()) continue;
      const std::string entry = platform::StringToUtf8(path);
      if (Package->IndexOf(entry) < 0) continue;
      THtBytes data = ReadZipPart(*Package, entry);
      // A face without a key is loaded from its bytes as stored.
      if (const String keyText = face->GetAttribute(u"w:fontKey"); !keyText.empty())
        DeobfuscateDocxFont(data, ParseDocxFontKey(keyText));
      TOTFFont otf;
      otf.RawLayoutTables = true;
      otf.LoadFromBytes(data);
      // The rule is complete before it is appended, so a throw while building it leaves no partial
      // text in rules.
      rules += otf.AsWOFFFontFace(CssEscapeFontFace(font->GetAttribute(u"w:name")));
      rules += u"\r\n";
    } catch (const std::exception&) {
    }
  }
  return rules;
}

}  // namespace vyk
