#include "tarnel/PdfFontBitmap.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/text/GlyphBitmap.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfFontTrueType.h"
#include "tarnel/PdfImage.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfPictures.h"
#include "tarnel/PdfWrite.h"
#include "tarnel/PdfXref.h"

namespace tarnel {

TPdfFontBitmap::TPdfFontBitmap(TPdfDocument* ADoc, TPdfFontTrueType* AFace)
    : TPdfFont(ADoc->Xref(), AFace->Name()), fDoc(ADoc), fFace(AFace) {
  FData->SetSaveAtTheEnd(true);
  FData->AddItem("Type", std::string_view("Font"));
  FData->AddItem("Subtype", std::string_view("Type3"));
  fAscent = AFace->Ascent();
  fDescent = AFace->Descent();
}

uint8_t TPdfFontBitmap::AddGlyph(uint16_t Glyph, uint16_t Width) {
  fGlyphs.push_back(Glyph);
  fWidths.push_back(Width);
  return static_cast<uint8_t>(fGlyphs.size());
}

void TPdfFontBitmap::PrepareForSaving() {
  if (fPrepared || fGlyphs.empty()) return;
  fPrepared = true;
  TPdfXref* xref = fDoc->Xref();
  // Glyph space is a thousandth of the em, as the widths are.
  FData->Add("FontMatrix", std::make_unique<TPdfRawText>("[0.001 0 0 0.001 0 0]"));
  auto* procs = FData->Add("CharProcs", std::make_unique<TPdfDictionary>(xref));
  auto* resources = FData->Add("Resources", std::make_unique<TPdfDictionary>(xref));
  auto* pictures = resources->Add("XObject", std::make_unique<TPdfDictionary>(xref));
  // Code 0 is an "m" of 0.6 em that no text uses: text extraction guesses a Type 3
  // font's scale from its "m" (else from any glyph, taking it for half an em), and
  // without one an emoji's box came out two and a half times too tall, on a line of
  // its own.
  std::string differences = "[0 /m", widths = "[600 ";
  {
    TPdfStream* m = xref->Add(std::make_unique<TPdfStream>(fDoc));
    m->Writer().Add(std::string_view("600 0 d0"));
    procs->AddItem("m", m);
  }
  double box[4] = {0, 0, 0, 0};
  bool boxed = false;
  platform::text::TColorBitmapReader reader(fFace->Face());
  platform::text::TColorGlyphBitmap bitmap;
  for (size_t i = 0; i < fGlyphs.size(); ++i) {
    const size_t code = i + 1;
    const std::string name = "c" + std::to_string(code);
    differences += " /" + name;
    widths += std::to_string(fWidths[i]) + ' ';
    // A colour glyph's procedure: d0 lets it paint in its own colours.
    std::string text = std::to_string(fWidths[i]) + " 0 d0\n";
    if (reader.Read(fGlyphs[i], kMaxBitmapSide, bitmap)) {
      TPdfBitmap picture(bitmap.Width, bitmap.Height, pf32bit);
      picture.SetHasAlpha(true);
      for (int32_t y = 0; y < bitmap.Height; ++y)
        std::memcpy(picture.ScanLine(y), bitmap.Pixels.data() + size_t(y) * size_t(bitmap.Width) * 4,
                    size_t(bitmap.Width) * 4);
      TPdfImage* image = xref->Add(std::make_unique<TPdfImage>(fDoc, picture, false));
      pictures->AddItem("I" + std::to_string(code), image);
      const double unit = 1000.0 / bitmap.PixelsPerEm;
      const double x = bitmap.Left * unit, y = (bitmap.Top - bitmap.Height) * unit;
      const double w = bitmap.Width * unit, h = bitmap.Height * unit;
      text += "q " + RealToText(w, 2) + " 0 0 " + RealToText(h, 2) + ' ' + RealToText(x, 2) + ' ' + RealToText(y, 2) +
              " cm /I" + std::to_string(code) + " Do Q";
      if (!boxed) {
        box[0] = x, box[1] = y, box[2] = x + w, box[3] = y + h;
        boxed = true;
      } else {
        box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x + w), box[3] = std::max(box[3], y + h);
      }
    }
    TPdfStream* proc = xref->Add(std::make_unique<TPdfStream>(fDoc));
    proc->Writer().Add(text);
    procs->AddItem(name, proc);
  }
  differences += ']';
  widths += ']';
  FData->Add("FontBBox", TPdfArray::CreateReals(xref, box));
  auto* encoding = FData->Add("Encoding", std::make_unique<TPdfDictionary>(xref));
  encoding->AddItem("Type", std::string_view("Encoding"));
  encoding->Add("Differences", std::make_unique<TPdfRawText>(differences));
  fFirstChar = 0;
  fLastChar = static_cast<int32_t>(fGlyphs.size());
  FData->AddItem("FirstChar", fFirstChar);
  FData->AddItem("LastChar", fLastChar);
  FData->Add("Widths", std::make_unique<TPdfRawText>(widths));
  // The text of each code, as the face's glyphs read.
  std::vector<std::pair<uint8_t, std::u16string>> texts;
  for (size_t i = 0; i < fGlyphs.size(); ++i)
    if (std::u16string text = fFace->TextOfGlyph(fGlyphs[i]); !text.empty())
      texts.emplace_back(static_cast<uint8_t>(i + 1), std::move(text));
  TPdfStream* toUnicode = xref->Add(std::make_unique<TPdfStream>(fDoc));
  toUnicode->Writer().Add(ByteCodesToUnicode(ShortCut(), texts));
  FData->AddItem("ToUnicode", toUnicode);
}

}  // namespace tarnel
