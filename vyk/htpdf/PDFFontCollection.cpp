#include "vyk/htpdf/PDFFontCollection.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htfonts/FontManager.h"
#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFOS2Table.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

HT_FONT_CLASS_IMPL(THtFontPDF, THtFont, THtFontClassInfo);

namespace {

// Names longer than this are cut for the font object; the keys keep the whole name.
constexpr size_t kMaxFontNameLength = 31;
// Underline and strike-out do not make another font.
constexpr uint32_t kFaceStyleMask = 0xFFF3;

String Decimal(uint64_t Value) { return platform::AsciiToString(std::to_string(Value)); }

}  // namespace

void TPDFFontData::RecordGlyphs(const THtLayout& Layout, std::u16string_view Text, bool Spanned) {
  const auto& glyphs = Layout.Glyphs;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const THtLayoutGlyph& g = glyphs[i];
    String text;
    // The cluster's text goes to its first glyph; it runs to the next larger cluster.
    const bool first = i == 0 || glyphs[i - 1].Cluster != g.Cluster;
    const bool alone = (i == 0 || glyphs[i - 1].Cluster != g.Cluster) &&
                       (i + 1 == glyphs.size() || glyphs[i + 1].Cluster != g.Cluster);
    if (first && g.Glyph != 0 && g.Cluster < Text.size() && (alone || !Spanned)) {
      size_t end = Text.size();
      for (size_t k = i + 1; k < glyphs.size(); ++k)
        if (glyphs[k].Cluster > g.Cluster) {
          end = std::min<size_t>(end, glyphs[k].Cluster);
          break;
        }
      text = String(Text.substr(g.Cluster, end - g.Cluster));
    }
    auto [it, added] = Glyphs.emplace(g.Glyph, text);
    if (!added && it->second.empty()) it->second = std::move(text);
  }
}

THtPDFFontCollection::THtPDFFontCollection(THtCanvasClass ACanvasClass, bool AShared)
    : THtFontCollection(ACanvasClass, AShared), FontFileSource(&THtFontManager::GetFontFile) {}

namespace {

// The face's font model from its file; null when there is no file or it cannot be read.
std::unique_ptr<TOTFFont> LoadFace(const THtFontFileSource& Source, std::u16string_view Family, THtFontStyles Style) {
  if (!Source) return nullptr;
  const THtFontFile file = Source(Family, Style);
  if (file.Bytes.empty()) return nullptr;
  auto font = std::make_unique<TOTFFont>();
  // Kern, GPOS and GSUB are parsed: the canvas shapes with them. TrueType outlines of
  // a CFF font are built when the file is written, for the glyphs drawn.
  font->RawLayoutTables = false;
  font->DeferOutlines = true;
  try {
    THtFontManager::LoadFontFile(*font, file);
  } catch (const platform::Exception&) {
    return nullptr;
  }
  return font;
}

}  // namespace

THtPDFFontCollection::~THtPDFFontCollection() = default;

THtFont* THtPDFFontCollection::GetFont(const String& AName, float ASize, THtFontStyles AStyle,
                                       std::span<const String>) {
  THtFontStyles style;
  for (uint32_t bits = AStyle.Bits() & kFaceStyleMask, b = 0; bits; bits >>= 1, ++b)
    if (bits & 1) style.Include(static_cast<THtFontStyle>(b));
  const String lowerName = AnsiLowerCase(AName);
  const String styleText = Decimal(style.Bits());
  const String key = lowerName + u"|" + HtFloatToStr(ASize, 2) + u"|" + styleText;

  TObject* hit = nullptr;
  THtFont* font;
  if (TryGetValue(key, hit)) {
    font = static_cast<THtFont*>(hit);
  } else {
    THtFontClass fontClass = CanvasClass ? CanvasClass->FontClass() : nullptr;
    if (!fontClass) fontClass = &THtFontPDF::ClassInfo;
    font = fontClass->Create(this, AName.substr(0, kMaxFontNameLength), ASize, style);
    font->SetFontKey(key);
    AddObject(font);
    if (auto* pdf = dynamic_cast<THtFontPDF*>(font)) {
      const String faceKey = lowerName + u"|" + styleText;
      int32_t n;
      auto found = FFaceIndex.find(faceKey);
      if (found == FFaceIndex.end()) {
        auto face = std::make_unique<TFace>();
        face->Key = faceKey;
        face->Name = AName;
        face->Style = style;
        // Unlike letting a file that cannot be read raise out of here, such a face (an
        // unreadable or unknown format) falls back as a missing one does, to the "Arial"
        // face; when that fails too, the face has no font and draws nothing.
        face->FontFile = LoadFace(FontFileSource, AName, AStyle);
        if (!face->FontFile) {
          face->Name = u"Arial";
          pdf->SetFamily(u"Arial");
          face->FontFile = LoadFace(FontFileSource, u"Arial", AStyle);
        }
        if (!face->FontFile) face->FontFile = std::make_unique<TOTFFont>();
        face->Data = std::make_unique<TPDFFontData>();
        face->Data->OTFFont = face->FontFile.get();
        pdf->FOwnsData = true;
        pdf->FontData = face->Data.get();
        n = static_cast<int32_t>(FFaces.size());
        FFaceIndex.emplace(faceKey, n);
        FFaces.push_back(std::move(face));
      } else {
        n = found->second;
        pdf->FontData = FFaces[static_cast<size_t>(n)]->Data.get();
      }
      const TOTFFont& file = *pdf->FontData->OTFFont;
      const float height = pdf->Height();
      pdf->Ascent = file.Ascent(height);
      pdf->Descent = file.Descent(height);
      const float gap = file.OS2 ? file.OS2->sTypoLineGap * height / static_cast<float>(file.UnitsPerEm()) : 0;
      pdf->LineHeight = pdf->Ascent + pdf->Descent + gap;
      pdf->ID = u"F" + Decimal(static_cast<uint64_t>(n));
    }
  }
  font->SetStyle(AStyle);
  return font;
}

}  // namespace vyk
