#include "vyk/htoffice/pdf/PDFFontLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htfonts/BinaryCMap.h"
#include "vyk/htfonts/CFFFont.h"
#include "vyk/htfonts/CMAPFormatTable.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/PdfEncoding.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFCMap.h"
#include "vyk/htoffice/pdf/PDFCMapStream.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFFontStream.h"
#include "vyk/htoffice/pdf/PDFOutputMap.h"
#include "vyk/htoffice/pdf/PDFWebFonts.h"
#include "vyk/htoffice/pdf/PDFReaderUtils.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace vyk {

namespace {

using platform::String;

TPDFFontKind KindOf(std::string_view Subtype) {
  if (Subtype == "CIDFontType0") return fkCIDFontType0;
  if (Subtype == "CIDFontType2") return fkCIDFontType2;
  if (Subtype == "Type3") return fkType3;
  if (Subtype == "Type1") return fkType1;
  if (Subtype == "Type0") return fkType0;
  return fkOtherSimple;
}

int32_t Rounded(double Value) { return static_cast<int32_t>(std::nearbyint(std::clamp(Value, -1e9, 1e9))); }

bool StartsWith(std::u16string_view Text, std::u16string_view Prefix) { return Text.substr(0, Prefix.size()) == Prefix; }

bool EndsWith(std::u16string_view Text, std::u16string_view Suffix) {
  return Text.size() >= Suffix.size() && Text.substr(Text.size() - Suffix.size()) == Suffix;
}

String Trimmed(std::u16string_view Text) {
  while (!Text.empty() && Text.front() == u' ') Text.remove_prefix(1);
  while (!Text.empty() && Text.back() == u' ') Text.remove_suffix(1);
  return String(Text);
}

// The font's own copy of the ToUnicode map it shares with its stream's cache, made
// before the font changes the map: the stream's map serves every font on that stream,
// and two fonts with different code offsets would otherwise overwrite each other's.
THtCMap& OwnToUnicodeMap(TPDFFont& Font) {
  if (!Font.ToUnicodeShared) return *Font.ToUnicodeMap;
  const THtCMap& source = *Font.ToUnicodeMap;
  auto* copy = new TPDFCMap();
  copy->Records() = source.List();
  copy->IsIdentity = source.IsIdentity;
  copy->CIDShift = source.CIDShift;
  copy->CodeSpaceBytes = source.CodeSpaceBytes;
  if (const auto* pdf = dynamic_cast<const TPDFCMap*>(&source)) {
    copy->EncodingKind = pdf->EncodingKind;
    copy->FClusterText = pdf->FClusterText;
  }
  copy->Sort();
  Font.SetToUnicodeMap(copy, false);
  return *copy;
}

void SetToUnicodeShift(TPDFFont& Font, int32_t Shift) {
  if (Font.ToUnicodeMap && Font.ToUnicodeMap->CIDShift != Shift) OwnToUnicodeMap(Font).CIDShift = Shift;
}

void SetToUnicodeCodeBytes(TPDFFont& Font, int32_t Bytes) {
  if (Font.ToUnicodeMap && Font.ToUnicodeMap->CodeSpaceBytes != Bytes) OwnToUnicodeMap(Font).CodeSpaceBytes = Bytes;
}

// Step 2: FontFile2, else FontFile3 (OpenType or bare CFF), else FontFile; one program
// per stream, listed by the document.
void AttachProgram(TPDFDocument& Document, TPDFFont& Font) {
  if (!Font.FontDescriptor || !Document.LoadFonts) return;
  TPDFStreamObject* stream = PdfCast<TPDFStreamObject>(Font.FontDescriptor->GetObject("FontFile2"));
  TPDFFontProgramKind kind = fpSfnt;
  if (!stream) {
    stream = PdfCast<TPDFStreamObject>(Font.FontDescriptor->GetObject("FontFile3"));
    if (stream) {
      const String subtype = platform::AsciiToString(stream->Dictionary()->GetString("Subtype"));
      kind = platform::SameText(subtype, u"Opentype") ? fpSfnt : fpBareCFF;
    }
  }
  if (!stream) {
    stream = PdfCast<TPDFStreamObject>(Font.FontDescriptor->GetObject("FontFile"));
    kind = fpType1;
  }
  if (!stream) return;
  if (!stream->FFontProgram) {
    Document.FFontPrograms.push_back(std::make_unique<TPDFFontStream>(stream, kind));
    stream->FFontProgram = Document.FFontPrograms.back().get();
  }
  stream->FFontProgram->EnsureLoaded();
  Font.FontProgram = stream->FFontProgram;
}

// A Type 1 program drawn by its own encoding, with no ToUnicode map: the glyph names of
// that encoding stand for the map (as readers of such files do), so that the text reads
// as letters and not as the program's codes. A name that says no character keeps its
// code in the private range, where the web font still draws it.
// Text mode loads no programs: there the program is read for its names alone.
void ProgramGlyphNamesToUnicode(const TPDFDocument& Document, TPDFFont& Font) {
  if (Font.ToUnicodeMap || Font.Encoding || Font.FontKind != fkType1 || !Font.FontDescriptor) return;
  std::unique_ptr<TPDFFontStream> namesOnly;
  const TCFFFont* found = nullptr;
  if (Font.FontProgram) {
    if (Font.FontProgram->Kind == fpType1) found = Font.FontProgram->CFFFont.get();
  } else if (auto* stream = PdfCast<TPDFStreamObject>(Font.FontDescriptor->GetObject("FontFile"));
             stream && Document.TextMode) {
    namesOnly = std::make_unique<TPDFFontStream>(stream, fpType1);
    found = namesOnly->CFFFont.get();
  }
  if (!found) return;
  const TCFFFont& program = *found;
  // An encoding by name gives code 0 to every glyph it has no code for: then code 0
  // says nothing.
  const auto zeros = std::count_if(program.Glyphs.begin(), program.Glyphs.end(),
                                   [](const TCFFGlyph& g) { return g.Code == 0 && g.Name != ".notdef"; });
  auto map = std::make_unique<TPDFCMap>();
  for (const TCFFGlyph& g : program.Glyphs) {
    if (g.Code > 0xFF || g.Name == ".notdef" || (g.Code == 0 && zeros > 1)) continue;
    const std::u16string_view letters = LatinLigatureLetters(g.Unicode);
    if (!g.Text.empty() || !letters.empty()) {
      map->AddRec(g.Code, g.Code, 0, String(g.Text.empty() ? letters : std::u16string_view(g.Text)));
    } else if (g.Unicode != 0) {
      map->AddRec(g.Code, g.Code, g.Unicode);
    } else {
      map->AddRec(g.Code, g.Code, 0xE000 + g.Code);
    }
  }
  if (map->Count() == 0) return;
  map->Sort();
  Font.SetToUnicodeMap(map.release(), false);
  Font.CodeOffset = 0;
  if (Font.ToUnicodeMap->Unambiguous(Font.LastChar)) Font.DecodeMode = dmToUnicode;
}

// Step 5, a dictionary: a base encoding with Differences.
void UseEncodingDictionary(TPDFFont& Font, const TPDFDictionary& Dict) {
  TPDFEncodingFont facts;
  facts.LastChar = Font.LastChar;
  facts.IsType1 = Font.FontKind == fkType1;
  facts.HasFontProgram = Font.HasFontProgram();
  if (Font.FontProgram) facts.CFFProgram = Font.FontProgram->CFFFont.get();
  auto* map = new TPDFCMap(Dict, facts);
  Font.SetEncodingMap(map, false);
  Font.EncodingKind = map->EncodingKind;
  if (!map->Unambiguous(Font.LastChar) && Font.FontKind != fkType1) return;
  Font.DecodeMode = dmEncodingMap;
  if (!Font.ToUnicodeMap) return;
  const bool type3Unambiguous = Font.FontKind == fkType3 && Font.ToUnicodeMap->Unambiguous(Font.LastChar);
  if (type3Unambiguous || ToUnicodeCovers(*Font.ToUnicodeMap, *map, Font.LastChar)) {
    Font.DecodeMode = dmToUnicode;
    const auto& records = Font.ToUnicodeMap->List();
    if (std::any_of(records.begin(), records.end(), [](const THtCMapRec& r) { return r.CBase == 0; })) {
      THtCMap& own = OwnToUnicodeMap(Font);
      for (THtCMapRec& r : own.Records())
        if (r.CBase == 0) r.CBase = map->Decode(r.CStart);
      own.Sort();
    }
    return;
  }
  // The ToUnicode map is smaller or disagrees: the encoding decodes, and its control
  // values move out of the way instead of shifting every code. Unlike the design this
  // replaces, which moved them by 0x1E00 onto Latin letters, they become private values.
  const int32_t offset = std::max(0, 32 - static_cast<int32_t>(map->BaseMin()));
  if (offset > 0)
    for (THtCMapRec& r : map->Records())
      if (r.CBase < 32) r.CBase += 0xE000;
  map->Sort();
  Font.CodeOffset = 0;
}

// Step 5, a name. Unlike a failed load, an unknown name keeps the font (with the
// encoding its program or the standard one gives) and says so on the page.
void UseEncodingName(TPDFDocument& Document, const TPDFPage* Page, TPDFFont& Font, const std::string& Name) {
  if (Name == "Identity-H" || Name == "H" || Name == "Identity-V") {
    Font.EncodingKind = 1;
    return;
  }
  THtCMap* map = nullptr;
  if (Name == "WinAnsiEncoding") {
    Font.EncodingKind = 2;
    map = TPDFEncoding::WinAnsiEncoding();
  } else if (Name == "MacRomanEncoding") {
    Font.EncodingKind = 3;
    map = TPDFEncoding::MacRomanEncoding();
  } else if (Name.starts_with("Symbol")) {
    Font.EncodingKind = 3;
    map = TPDFEncoding::SymbolEncoding();
    SetToUnicodeCodeBytes(Font, 1);
  } else {
    Font.EncodingKind = 1;
    map = LoadCMapResource(platform::AsciiToString(Name));
    if (!map) {
      if (Page)
        ReportPageWarning(&Document, Page, "Unknow PDF encoding " + Name);
      else
        ReportWarning("Unknow PDF encoding " + Name);
      return;
    }
    Font.BytesPerCode = map->CodeSpaceBytes;
    // Unlike the fixed width of the format's text, the Shift-JIS and EUC CMaps keep
    // ASCII in one byte: read as two-byte codes, a string of both was garbled.
    Font.SingleByteCodes = CMapSingleByteCodes(platform::AsciiToString(Name));
    // The GB maps come with Unicode values in place of their CIDs.
    const bool unicodeValues = Name.size() >= 2 && (Name[0] | 0x20) == 'g' && (Name[1] | 0x20) == 'b';
    if (Font.FontKind == fkType0 && !unicodeValues) Font.CIDMap = map;
  }
  Font.SetEncodingMap(map, true);
  Font.HasEncodingCMap = true;
  if (Font.DecodeMode != dmToUnicode) Font.DecodeMode = dmEncodingMap;
  Font.CodeOffset = 0;
}

void LoadEncoding(TPDFDocument& Document, const TPDFPage* Page, TPDFFont& Font) {
  if (!Font.Encoding) return;
  if (auto* dict = PdfCast<TPDFDictionary>(Font.Encoding)) {
    UseEncodingDictionary(Font, *dict);
  } else if (auto* stream = PdfCast<TPDFStreamObject>(Font.Encoding)) {
    TPDFCMap* map = ParseCMapStream(*stream);
    Font.SetEncodingMap(map, true);
    Font.HasEncodingCMap = true;
    if (Font.DecodeMode != dmToUnicode) Font.DecodeMode = dmEncodingMap;
    Font.BytesPerCode = map->CodeSpaceBytes;
    Font.CodeOffset = 0;
    if (Font.FontKind == fkType0) Font.CIDMap = map;
  } else if (auto* name = PdfCast<TPDFNameObject>(Font.Encoding)) {
    UseEncodingName(Document, Page, Font, name->Name());
  }
}

// The descriptor's flag for a font whose glyphs lie outside the standard Latin set
// (ISO 32000-1, Table 123).
constexpr int32_t kSymbolicFlag = 4;

// Longest Registry or Ordering read for a character collection's name.
constexpr size_t kMaxCollectionNamePart = 32;

// The CMap name and character collection ("Adobe-Japan1") of a composite font with a
// named encoding and no ToUnicode map; false for any other font.
bool CollectionOf(const TPDFFont& Font, std::string& CMapName, std::string& Collection) {
  const auto* type0 = dynamic_cast<const TPDFType0Font*>(&Font);
  if (!type0 || !type0->Descendant || Font.ToUnicodeMap || Font.EncodingKind != 1) return false;
  auto* name = PdfCast<TPDFNameObject>(Font.Encoding);
  auto* info = PdfCast<TPDFDictionary>(type0->Descendant->GetObject("CIDSystemInfo"));
  if (!name || !info) return false;
  const std::string registry = info->GetString("Registry"), ordering = info->GetString("Ordering");
  if (registry.empty() || ordering.empty() || registry.size() > kMaxCollectionNamePart ||
      ordering.size() > kMaxCollectionNamePart)
    return false;
  CMapName = name->Name();
  Collection = registry + "-" + ordering;
  return true;
}

// A composite font drawn without its program, with a predefined CMap (or Identity) and
// no ToUnicode map: its codes' CIDs read through the Unicode values of the descendant's
// character collection (ISO 32000-1, 9.10.2), where the CIDs alone would write
// characters no reader knows. Answers whether the font now decodes so.
bool UseCollectionUnicode(TPDFFont& Font) {
  std::string cmapName, collection;
  if (!CollectionOf(Font, cmapName, collection)) return false;
  THtCMap* map = LoadCMapToUnicode(platform::AsciiToString(cmapName), platform::AsciiToString(collection));
  if (!map) return false;
  Font.SetEncodingMap(map, true);
  Font.HasEncodingCMap = true;
  Font.BytesPerCode = map->CodeSpaceBytes;
  Font.DecodeMode = dmEncodingMap;
  return true;
}

// The CIDs the embedded program of a composite font draws, ascending, CID 0 left out:
// a CFF program's by its charset, a TrueType program's through CIDToGIDMap (or as its
// glyph ids) when they name a glyph of the program.
std::vector<uint32_t> ProgramCIDs(const TPDFFont& Font, const TPDFFontStream& program) {
  std::vector<uint32_t> cids;
  if (const TCFFFont* cff = program.CFFFont.get(); cff && program.Kind != fpSfnt) {
    for (size_t k = 1; k < cff->Glyphs.size(); ++k)
      cids.push_back(cff->IsCID ? cff->Glyphs[k].Code : static_cast<uint32_t>(k));
  } else if (const TOTFFont* otf = program.OTFFont.get()) {
    const uint32_t glyphs = otf->GlyphCount();
    const size_t entries = Font.CIDToGIDMap.size() / 2;
    if (entries > 0) {
      for (size_t cid = 1; cid < entries; ++cid) {
        const uint32_t glyph = uint32_t{Font.CIDToGIDMap[2 * cid]} << 8 | Font.CIDToGIDMap[2 * cid + 1];
        if (glyph != 0 && glyph < glyphs) cids.push_back(static_cast<uint32_t>(cid));
      }
    } else {
      for (uint32_t cid = 1; cid < glyphs; ++cid)
        if (Font.HasCID(cid)) cids.push_back(cid);
    }
  }
  std::sort(cids.begin(), cids.end());
  cids.erase(std::unique(cids.begin(), cids.end()), cids.end());
  return cids;
}

// The Unicode value of a CID in its collection's map, 0 for none or for a sequence
// (Sequence then holds it).
uint32_t CollectionValue(const THtCMap& CIDUnicode, uint32_t CID, const String** Sequence) {
  *Sequence = nullptr;
  const THtCMapRec* r = CIDUnicode.Find(CID);
  if (!r) return 0;
  if (!r->Ligature.empty()) {
    *Sequence = &r->Ligature.str();
    return 0;
  }
  const uint64_t value = uint64_t{r->CBase} + (CID - r->CStart);
  return value <= 0x10FFFF ? static_cast<uint32_t>(value) : 0;
}

// The font decodes through Decode (two-byte codes under Identity, CIDs as the codes
// then), its widths by the CIDs of CodeCIDs, and its web font draws each CID from the
// character Output gives it.
void DecodeByCIDOutput(TPDFFont& Font, THtCMap* Decode, bool Shared, const THtCMap* CodeCIDs,
                       std::vector<std::pair<uint32_t, uint32_t>>&& Output) {
  Font.BytesPerCode = CodeCIDs ? CodeCIDs->CodeSpaceBytes : 2;
  Font.SetEncodingMap(Decode, Shared);
  Font.CIDMap = CodeCIDs;
  Font.CIDOutput = std::move(Output);
  Font.HasEncodingCMap = true;
  Font.DecodeMode = dmEncodingMap;
  Font.CodeOffset = 0;
}

// The first and last private-use values a CID of the program takes when its
// collection gives it no character to draw by.
constexpr uint32_t kFirstPrivateOutput = 0xE000;
constexpr uint32_t kLastPrivateOutput = 0xF8FF;

// A composite font drawn with its embedded program, with a predefined CMap (or
// Identity) and no ToUnicode map: as without a program, its codes' CIDs read through
// their collection's Unicode values (ISO 32000-1, 9.10.2), where before they were
// written as CIDs or private values that no reader can search. The web font draws each
// of the program's CIDs from the character it is written as (a sequence's first), the
// lowest CID keeping a character that several share (half-width, proportional and
// vertical forms: the text reads right, the forms draw alike). A CID the collection
// gives no character is written as a private value that draws its glyph (rather than
// as its CID, which reads as some unrelated character). Answers whether the font now
// decodes so.
bool UseCollectionUnicodeWithProgram(TPDFFont& Font) {
  std::string cmapName, collection;
  if (!Font.FontProgram || !CollectionOf(Font, cmapName, collection)) return false;
  const bool identity = cmapName == "Identity-H" || cmapName == "Identity-V";
  // The codes' CIDs (the GB maps decode to Unicode values in place of them).
  const THtCMap* codeCIDs = identity ? nullptr : LoadCMapCIDs(platform::AsciiToString(cmapName));
  if (!identity && !codeCIDs) return false;
  const THtCMap* cidUnicode = LoadCMapToUnicode(u"Identity-H", platform::AsciiToString(collection));
  if (!cidUnicode) return false;

  const std::vector<uint32_t> cids = ProgramCIDs(Font, *Font.FontProgram);
  std::vector<bool> taken(0x110000);
  std::vector<uint32_t> values(cids.size());
  for (size_t i = 0; i < cids.size(); ++i) {
    const String* sequence = nullptr;
    uint32_t value = CollectionValue(*cidUnicode, cids[i], &sequence);
    // A sequence draws by its first character (one of 16 bits).
    if (sequence && ((*sequence)[0] < 0xD800 || (*sequence)[0] > 0xDFFF)) value = (*sequence)[0];
    values[i] = value;
    if (value != 0) taken[value] = true;
  }
  std::vector<std::pair<uint32_t, uint32_t>> output;
  output.reserve(cids.size());
  // The CIDs that draw by a private value and read as nothing else, ascending.
  std::vector<uint32_t> privateCIDs;
  uint32_t nextPrivate = kFirstPrivateOutput;
  for (size_t i = 0; i < cids.size(); ++i) {
    if (values[i] == 0) {
      while (nextPrivate <= kLastPrivateOutput && taken[nextPrivate]) ++nextPrivate;
      if (nextPrivate > kLastPrivateOutput) continue;
      values[i] = nextPrivate;
      taken[nextPrivate] = true;
      if (const THtCMapRec* r = cidUnicode->Find(cids[i]); !r || r->Ligature.empty()) privateCIDs.push_back(cids[i]);
    }
    output.emplace_back(cids[i], values[i]);
  }

  // The codes read as without a program, through the map shared by every font of this
  // CMap and collection; only when a CID of the program draws by a private value does
  // the font take its own copy with that value added for the CID's codes.
  THtCMap* shared = LoadCMapToUnicode(platform::AsciiToString(cmapName), platform::AsciiToString(collection));
  if (!shared) return false;
  THtCMap* decode = shared;
  if (!privateCIDs.empty()) {
    decode = new THtCMap();
    decode->Records() = shared->List();
    decode->CodeSpaceBytes = shared->CodeSpaceBytes;
    const auto addPrivate = [&](uint32_t Code, uint32_t CID) {
      if (!std::binary_search(privateCIDs.begin(), privateCIDs.end(), CID)) return;
      const auto at = std::lower_bound(output.begin(), output.end(), std::pair<uint32_t, uint32_t>{CID, 0});
      if (at != output.end() && at->first == CID) decode->AddRec(Code, Code, static_cast<int32_t>(at->second));
    };
    if (identity) {
      for (const uint32_t cid : privateCIDs) addPrivate(cid, cid);
    } else {
      uint64_t work = 0;
      for (const THtCMapRec& r : codeCIDs->List()) {
        if (!r.Ligature.empty()) continue;
        for (uint64_t code = r.CStart; code <= r.CEnd && ++work <= kMaxCMapExpandedCodes; ++code)
          addPrivate(static_cast<uint32_t>(code), static_cast<uint32_t>(r.CBase + (code - r.CStart)));
      }
    }
    decode->Sort();
  }
  DecodeByCIDOutput(Font, decode, decode == shared, codeCIDs, std::move(output));
  return true;
}

// A composite font of the Identity ordering under Identity-H or -V, with an embedded
// TrueType program and no ToUnicode map: its CIDs name no characters, so each reads as
// the character the program's own Unicode cmap gives its glyph (the lowest where
// several give one glyph), as poppler reads such fonts. A CID whose glyph no character
// reaches keeps the private value it had (CID + 0xE000), which draws its glyph. Answers
// whether the font now decodes so. Text mode loads no programs: there the program is
// read for its cmap alone.
bool UseProgramUnicode(const TPDFDocument& Document, TPDFFont& Font) {
  std::string cmapName, collection;
  if (!CollectionOf(Font, cmapName, collection) || (cmapName != "Identity-H" && cmapName != "Identity-V") ||
      !collection.ends_with("-Identity"))
    return false;
  std::unique_ptr<TPDFFontStream> cmapOnly;
  const TPDFFontStream* source = Font.FontProgram;
  if (!source && Document.TextMode && Font.FontDescriptor) {
    if (auto* stream = PdfCast<TPDFStreamObject>(Font.FontDescriptor->GetObject("FontFile2"))) {
      cmapOnly = std::make_unique<TPDFFontStream>(stream, fpSfnt);
      source = cmapOnly.get();
    }
  }
  if (!source || source->Kind != fpSfnt) return false;
  const TOTFFont* program = source->OTFFont.get();
  const TCMAPFormatTable* subtable = program ? UnicodeSubtable(*program) : nullptr;
  if (!subtable) return false;
  const uint32_t glyphs = program->GlyphCount();
  // Glyph to its lowest character.
  std::vector<uint32_t> glyphCharacter(glyphs, 0);
  const uint32_t last = std::min<uint32_t>(std::max<uint32_t>(subtable->LastCode(), 0xFFFF), 0x10FFFF);
  bool any = false;
  for (uint32_t c = 1; c <= last; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const uint16_t g = subtable->CharToGlyph(c);
    if (g == 0 || g >= glyphs || glyphCharacter[g] != 0) continue;
    glyphCharacter[g] = c;
    any = true;
  }
  if (!any) return false;
  const size_t mapEntries = Font.CIDToGIDMap.size() / 2;
  const auto glyphOf = [&](uint32_t CID) -> uint32_t {
    if (mapEntries == 0) return CID;
    return CID < mapEntries ? uint32_t{Font.CIDToGIDMap[2 * size_t{CID}]} << 8 | Font.CIDToGIDMap[2 * size_t{CID} + 1]
                            : 0;
  };
  const std::vector<uint32_t> cids = ProgramCIDs(Font, *source);
  std::vector<bool> taken(0x110000);
  std::vector<uint32_t> values(cids.size(), 0);
  for (size_t i = 0; i < cids.size(); ++i) {
    const uint32_t g = glyphOf(cids[i]);
    if (g > 0 && g < glyphs) values[i] = glyphCharacter[g];
    if (values[i] != 0) taken[values[i]] = true;
  }
  // The private values; one a character already took moves to plane 15's private use.
  uint32_t nextPrivate = 0xF0000;
  std::vector<std::pair<uint32_t, uint32_t>> output;
  output.reserve(cids.size());
  for (size_t i = 0; i < cids.size(); ++i) {
    uint32_t value = values[i];
    if (value == 0) {
      value = cids[i] + kFirstPrivateOutput;
      if (taken[value]) {
        while (nextPrivate <= 0xFFFFD && taken[nextPrivate]) ++nextPrivate;
        if (nextPrivate > 0xFFFFD) continue;
        value = nextPrivate;
      }
      taken[value] = true;
    }
    output.emplace_back(cids[i], value);
  }
  // Every code, the program's CIDs by their values and the rest by their private ones,
  // in ranges of consecutive values.
  auto* decode = new THtCMap();
  decode->CodeSpaceBytes = 2;
  size_t at = 0;
  uint32_t runStart = 0, runValue = kFirstPrivateOutput;
  for (uint32_t code = 1; code <= 0x10000; ++code) {
    uint32_t value = code + kFirstPrivateOutput;
    if (code <= 0xFFFF) {
      while (at < output.size() && output[at].first < code) ++at;
      if (at < output.size() && output[at].first == code) value = output[at].second;
    }
    if (code <= 0xFFFF && value == runValue + (code - runStart)) continue;
    decode->AddRec(runStart, code - 1, static_cast<int32_t>(runValue));
    runStart = code;
    runValue = value;
  }
  decode->Sort();
  DecodeByCIDOutput(Font, decode, false, nullptr, std::move(output));
  return true;
}

// A Type 1 font with no Encoding, no ToUnicode map and no program anywhere in its
// descriptor is one of the standard fonts a reader supplies: its codes mean what that
// font's built-in encoding says (ISO 32000-1, 9.6.6.1 and Annex D): the standard
// encoding for the Latin faces and Symbol's own for Symbol. Read as raw codes, its
// quotes and dashes came out as Latin-1 letters. ZapfDingbats keeps its own map (step
// 16), and a symbolic face of another name has no encoding to go by.
void UseBuiltInEncoding(TPDFFont& Font) {
  if (Font.FontKind != fkType1 || Font.Encoding || Font.ToUnicodeMap || Font.EncodingMap || Font.HasFontProgram())
    return;
  if (const TPDFDictionary* d = Font.FontDescriptor;
      d && (d->HasKey("FontFile") || d->HasKey("FontFile2") || d->HasKey("FontFile3")))
    return;
  THtCMap* map = nullptr;
  if (StartsWith(Font.BaseFont, u"Symbol"))
    map = TPDFEncoding::SymbolEncoding();
  else if (!StartsWith(Font.BaseFont, u"ZapfDingbats") && !(Font.Flags & kSymbolicFlag))
    map = TPDFEncoding::StandardEncoding();
  if (map) Font.SetEncodingMap(map, true);
}

// Step 10.
void ReadDescriptor(TPDFFont& Font) {
  const TPDFDictionary* d = Font.FontDescriptor;
  if (!d) return;
  Font.Flags = static_cast<int32_t>(d->GetInt("Flags", 0));
  if (auto* box = PdfCast<TPDFArray>(d->GetObject("FontBBox")))
    for (size_t i = 0; i < 4 && i < box->Count(); ++i)
      if (TPDFObject* item = box->Items(i)) Font.FontBBox[i] = static_cast<float>(item->AsNumber());
  if (Font.FontName.empty())
    Font.FontName = SanitizeFontName(platform::AsciiToString(d->GetString("FontName")));
  else if (d->HasKey("FontFamily"))
    Font.FontName = SanitizeFontName(platform::AsciiToString(d->GetString("FontFamily")));
  Font.Ascent = Rounded(d->GetFloat("Ascent", 0));
  Font.Descent = Rounded(d->GetFloat("Descent", 0));
  const int64_t span = std::abs(int64_t{Font.Descent}) + Font.Ascent;
  if (span > 0) {
    Font.Ascent = Rounded(Font.Ascent * 1000.0 / static_cast<double>(span));
    Font.Descent = Rounded(Font.Descent * 1000.0 / static_cast<double>(span));
  }
  Font.ItalicAngle = Rounded(d->GetFloat("ItalicAngle", 0));
  if (Font.ItalicAngle > 0) Font.Style.Include(hfsItalic);
  Font.UnderlinePosition = Rounded(d->GetFloat("UnderlinePosition", 0));
  Font.UnderlineThickness = Rounded(d->GetFloat("UnderlineThickness", 50));
  Font.MissingWidth = Rounded(d->GetFloat("MissingWidth", 600));
  if (d->GetFloat("FontWeight", 0) > 400) Font.Style.Include(hfsBold);
}

// Steps 11 and 12.
void NameFamily(TPDFFont& Font) {
  String name = Font.FontName;
  const size_t comma = name.find(u',');
  if (comma != String::npos) {
    const String style = Trimmed(std::u16string_view(name).substr(comma + 1));
    if (style == u"Bold" || style == u"BoldMT") Font.Style.Include(hfsBold);
    if (style == u"Italic") Font.Style.Include(hfsItalic);
    if (style == u"BoldItalic") {
      Font.Style.Include(hfsBold);
      Font.Style.Include(hfsItalic);
    }
    if (!Font.HasFontProgram()) name.resize(comma);
  }
  if (Font.HasFontProgram()) {
    // The program has its own weight; the number keeps every embedded family apart.
    Font.Style.Exclude(hfsBold);
    const size_t dash = name.find(u'-');
    if (dash != String::npos) name.resize(dash);
    name += platform::AsciiToString(std::to_string(Font.FontObjectNumber));
    Font.FamilyName = name;
    return;
  }
  std::replace(name.begin(), name.end(), u'-', u' ');
  if (EndsWith(name, u" Bold") || EndsWith(name, u" BoldMT")) {
    Font.Style.Include(hfsBold);
    name.resize(name.find(u" Bold"));
  }
  if (name.empty() || StartsWith(name, u"Helvetica") || name == u"ArialMT")
    name = u"Arial";
  else if (StartsWith(name, u"Times") || StartsWith(name, u"Roman"))
    name = u"Times New Roman";
  else if (name.find(u"Verdana") != String::npos)
    name = u"Verdana";
  else if (name.find(u"Cambria") != String::npos)
    name = u"Cambria";
  else if (name.find(u"Wingdings") != String::npos)
    name = u"Wingdings";
  else if (name == u"TrebuchetMS")
    name = u"Trebuchet MS";
  else if (name == u"LucidaConsole")
    name = u"Lucida Console";
  else if (name == u"OpenSans")
    name = u"Lucida Sans";
  else if (StartsWith(name, u"Courier"))
    name = u"Courier New";
  Font.FamilyName = name;
}

}  // namespace

TPDFFont* LoadPDFFont(TPDFDocument& Document, TPDFDictionary& FontDict, const TPDFPage* Page) {
  if (FontDict.FObjNum != 0) {
    const auto known = Document.FFontTable.find(FontDict.FObjNum);
    if (known != Document.FFontTable.end()) return known->second;
  }
  // Step 1.
  const TPDFFontKind kind = KindOf(FontDict.GetString("Subtype"));
  std::unique_ptr<TPDFFont> owned = kind == fkType0 ? std::make_unique<TPDFType0Font>(&Document, &FontDict, kind)
                                                    : std::make_unique<TPDFFont>(&Document, &FontDict, kind);
  TPDFFont& font = *owned;
  font.FontObjectNumber = static_cast<int32_t>(FontDict.FObjNum);
  const bool textMode = Document.TextMode;

  AttachProgram(Document, font);
  // Step 3.
  font.LoadWidths();
  font.LoadToUnicode();
  font.HasToUnicode = font.ToUnicodeMap != nullptr;
  ProgramGlyphNamesToUnicode(Document, font);
  // Step 4: cluster maps keep only their single characters when the program draws.
  if (auto* map = dynamic_cast<TPDFCMap*>(font.ToUnicodeMap);
      map && map->FClusterText && kind == fkType0 && font.HasFontProgram() && Document.EmbedFonts && !textMode) {
    font.SetToUnicodeMap(map->CopyWithoutLigatures().release(), false);
    font.HasToUnicode = false;
  }
  // Steps 5 and 6.
  LoadEncoding(Document, Page, font);
  if (!(font.HasFontProgram() && UseCollectionUnicodeWithProgram(font))) UseProgramUnicode(Document, font);
  if (font.EncodingKind == 2 || font.EncodingKind == 3) SetToUnicodeCodeBytes(font, 1);
  // Step 7.
  if (font.DecodeMode == dmRawCodes) {
    if (font.LastChar > 0 && font.LastChar - font.FirstChar <= 95)
      font.CodeOffset = 33 - font.FirstChar;
    else if (font.LastChar > 0 && font.LastChar - font.FirstChar <= 1073)
      font.CodeOffset = 255 - font.FirstChar;
    else
      font.CodeOffset = 0xE000;
  }
  // Step 8. A map shared with the stream is copied when this font's offset differs.
  if (textMode && font.ToUnicodeMap) font.DecodeMode = dmToUnicode;
  SetToUnicodeShift(font, font.CodeOffset);
  if (font.EncodingMap && !font.EncodingMapShared) font.EncodingMap->CIDShift = font.CodeOffset;
  // Step 9. Unique characters serve the web font made from the program: without one the
  // text draws in an installed family, where private values would show no letters.
  if (font.DecodeMode == dmRawCodes && font.ToUnicodeMap && !font.EncodingMap && font.HasFontProgram()) {
    BuildOutputMap(font);
    if (kind == fkType0 && font.FontProgram->Kind == fpSfnt && Document.EmbedFonts) AssignLigatureCodes(font);
  }
  // Steps 10 to 12.
  ReadDescriptor(font);
  // A composite font measures what W leaves out by DW, never by the descriptor's
  // MissingWidth (a simple font's fallback).
  if (kind == fkType0) font.MissingWidth = static_cast<TPDFType0Font&>(font).DefaultWidth;
  NameFamily(font);
  // Step 13.
  if (!font.HasFontProgram() && !(textMode && font.ToUnicodeMap) &&
      !(kind == fkType3 && font.DecodeMode == dmToUnicode)) {
    font.DecodeMode = dmEncodingMap;
    font.CodeOffset = 0;
    SetToUnicodeShift(font, 0);
    if (font.EncodingMap && !font.EncodingMapShared) font.EncodingMap->CIDShift = 0;
  }
  const bool collectionUnicode = !font.HasFontProgram() && !font.CIDOutput && UseCollectionUnicode(font);
  if (font.DecodeMode == dmEncodingMap) UseBuiltInEncoding(font);
  // Step 14.
  const uint32_t spaceGlyph = font.UnicodetoGID(32);
  if (spaceGlyph >= static_cast<uint32_t>(font.FirstChar) &&
      spaceGlyph - static_cast<uint32_t>(font.FirstChar) < font.Widths.size())
    font.SpaceWidth = font.Widths[spaceGlyph - static_cast<uint32_t>(font.FirstChar)];
  if (font.DecodeMode == dmRawCodes)
    font.SpaceCode = 0xFFFF;
  else if (font.DecodeMode == dmEncodingMap && (!font.EncodingMap || font.EncodingMap->Decode(32) == 32))
    font.SpaceCode = 32;
  else if (font.DecodeMode == dmToUnicode && font.ToUnicodeMap && font.ToUnicodeMap->Decode(32) == 32)
    font.SpaceCode = 32;
  // Step 15.
  if (kind == fkType3) {
    font.CharProcs = PdfCast<TPDFDictionary>(FontDict.GetObject("CharProcs"));
    if (TPDFObject* matrix = PdfCast<TPDFArray>(FontDict.GetObject("FontMatrix"))) matrix->AsMatrix(font.FontMatrix);
  }
  // Step 16.
  if (font.FontName == u"ZapfDingbats" && !font.EncodingMap) {
    EnsureGlyphTables();
    if (DingbatsMap) {
      auto* copy = new THtCMap();
      copy->Assign(*DingbatsMap, 0);
      copy->CodeSpaceBytes = DingbatsMap->CodeSpaceBytes;
      copy->Sort();
      font.SetEncodingMap(copy, false);
    }
  }
  // Step 17.
  const int32_t span = std::abs(font.Descent) + font.Ascent;
  font.EmSpan = span == 0 ? 1000 : span;
  // Step 18.
  if (TPDFFontStream* program = font.FontProgram) {
    const TPDFFont* last = program->FFonts.empty() ? nullptr : program->FFonts.back();
    if (last && last->FontDescriptor == font.FontDescriptor && MapsEqual(last->ToUnicodeMap, font.ToUnicodeMap) &&
        MapsEqual(last->EncodingMap, font.EncodingMap) && last->Widths.size() == font.Widths.size()) {
      font.FontName = last->FontName;
      font.FamilyName = last->FamilyName;
    } else {
      program->FFonts.push_back(&font);
    }
  } else if (kind == fkType0 && !font.ToUnicodeMap && !collectionUnicode) {
    std::unique_ptr<THtCMap> installed;
    InstalledFontCodeMap(font.FontName, installed);
    if (installed) font.SetToUnicodeMap(installed.release(), false);
  }
  // Step 19.
  Document.FFontList.push_back(std::move(owned));
  if (font.FontObjectNumber != 0) Document.FFontTable.emplace(FontDict.FObjNum, &font);
  return &font;
}

}  // namespace vyk
