// The writing side of TPDFDocument: a document made empty for the library's own
// exporter receives pages drawn on PDF canvases and writes itself, with its fonts,
// pictures, shadings and links, as a whole file (ISO 32000-1, 7.5 and 7.7).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFCMap.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htpdf/PDFCanvas.h"
#include "vyk/htpdf/PDFFontCollection.h"
#include "vyk/htpdf/PDFImage.h"
#include "vyk/htpdf/PDFWriter.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

namespace {

// Packs a table tag with its first character in the highest byte, the order in which font files
// store tags: "DSIG" gives 0x44534947.
constexpr uint32_t TagOf(const char (&Tag)[5]) {
  return (uint32_t(uint8_t(Tag[0])) << 24) | (uint32_t(uint8_t(Tag[1])) << 16) | (uint32_t(uint8_t(Tag[2])) << 8) |
         uint32_t(uint8_t(Tag[3]));
}

// Registers the stream before handing it back, so callers can pass the result straight to SetRef.
// The document keeps the object; the pointer is only borrowed. Data may also be filled in later,
// as AddImage does, because nothing is written until WritePDF reaches its object loop.
TPDFStreamObject* NewStream(TPDFDocument& Document, THtBytes Data) {
  auto stream = std::make_unique<TPDFStreamObject>(&Document, std::make_unique<TPDFDictionary>(&Document));
  stream->FData = std::move(Data);
  stream->FDecoded = true;
  return Document.RegisterObject(std::move(stream));
}

// A decoded picture's colour bytes, three per pixel, and its alpha when not opaque.
void SplitPixels(const THtBitmapData& Bitmap, THtBytes& Rgb, THtBytes& Alpha) {
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  Rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  Alpha.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 255);
  bool opaque = true;
  size_t at = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x, ++at) {
      const uint32_t p = Bitmap.GetPixel(x, y);
      Rgb[at * 3] = static_cast<uint8_t>(p >> 16);
      Rgb[at * 3 + 1] = static_cast<uint8_t>(p >> 8);
      Rgb[at * 3 + 2] = static_cast<uint8_t>(p);
      // Only 32-bit pixels carry alpha in the top byte. For other depths that byte is no alpha, so
      // 255 is stored.
      Alpha[at] = Bitmap.PixelBits() == 32 ? static_cast<uint8_t>(p >> 24) : 255;
      opaque &= Alpha[at] == 255;
    }
  // A single pixel below 255 keeps the whole plane. An empty Alpha is the sign by which AddImage
  // leaves out the soft mask.
  if (opaque) Alpha.clear();
}

// Any picture the image converter can decode: PNG, GIF, JPEG, and the first page of
// a TIFF file; a Windows bitmap file through its device-independent bitmap.
std::unique_ptr<THtBitmapData> DecodePicture(IHtImageConverter* Converter, const THtBytes& Bytes) {
  std::unique_ptr<THtBitmapData> bitmap;
  // A decoder's success is not enough: the bitmap must exist and have an area, or the next format
  // is tried.
  const auto usable = [&] { return bitmap && bitmap->Width() > 0 && bitmap->Height() > 0; };
  if (Bytes.size() > 14 && Bytes[0] == 'B' && Bytes[1] == 'M') {
    try {
      // The first 14 bytes are the bitmap file header. LoadfromDIB is given what follows it, the
      // info header and the pixels.
      platform::TMemoryStream dib;
      dib.WriteBuffer(Bytes.data() + 14, Bytes.size() - 14);
      dib.Seek(0, platform::SeekOrigin::Beginning);
      bitmap = std::make_unique<THtBitmapData>();
      bitmap->LoadfromDIB(dib, nullptr, 24, true);
      if (usable()) return bitmap;
    } catch (const platform::Exception&) {
    }
    // Drops what a failed or empty load left behind, so the decoders below start from a null
    // bitmap.
    bitmap.reset();
  }
  if (!Converter) return nullptr;
  if (THtImage::IsPNG(Bytes) && Converter->DecodePNG(Bytes, bitmap) && usable()) return bitmap;
  if (THtImage::IsJPEG(Bytes) && Converter->DecodeJPEG(Bytes, bitmap) && usable()) return bitmap;
  if (Bytes.size() > 6 && Bytes[0] == 'G' && Bytes[1] == 'I' && Bytes[2] == 'F' && Converter->DecodeGIF(Bytes, bitmap) &&
      usable())
    return bitmap;
  // "II" and "MM" are the two byte-order marks a TIFF file can begin with. DecodeTiff returns its
  // pages as encoded pictures, which is why the first one then goes through DecodePNG.
  if (Bytes.size() > 4 && ((Bytes[0] == 'I' && Bytes[1] == 'I') || (Bytes[0] == 'M' && Bytes[1] == 'M'))) {
    platform::TMemoryStream tiff;
    tiff.WriteBuffer(Bytes.data(), Bytes.size());
    tiff.Seek(0, platform::SeekOrigin::Beginning);
    std::vector<THtBytes> pages;
    if (Converter->DecodeTiff(tiff, pages) && !pages.empty() && Converter->DecodePNG(pages[0], bitmap) && usable())
      return bitmap;
  }
  return nullptr;
}

// "Times New Roman", "Courier New" and "Arial" by their standard names; other names
// without their blanks; then the style.
std::string BaseFontName(const String& Name, THtFontStyles Style) {
  // Lower case serves the comparison only; other names keep their own case. "Arial" in bold italic
  // gives "Helvetica,BoldItalic", and "Segoe UI" in regular gives "SegoeUI".
  const String lower = AnsiLowerCase(Name);
  String base;
  if (lower == u"times new roman")
    base = u"Times";
  else if (lower == u"courier new")
    base = u"Courier";
  else if (lower == u"arial")
    base = u"Helvetica";
  else
    for (const char16_t c : Name)
      if (c != u' ') base += c;
  const bool bold = Style.Contains(hfsBold), italic = Style.Contains(hfsItalic);
  if (bold && italic)
    base += u",BoldItalic";
  else if (italic)
    base += u",Italic";
  else if (bold)
    base += u",Bold";
  return platform::StringToUtf8(base);
}

}  // namespace

// Sets up the skeleton that AddPage and WritePDF build on. The number counter is set before the
// first registration, which takes a number from it, and the page tree is registered before the
// catalog refers to it. Kids must exist from the start because AddPage appends to it; Count stays
// 0 until WritePDF knows the number of pages.
std::unique_ptr<TPDFDocument> TPDFDocument::CreateForExport() {
  auto document = std::make_unique<TPDFDocument>();
  TPDFDocument& d = *document;
  d.FNextObjNum = 1;
  d.FCatalog = d.RegisterObject(std::make_unique<TPDFDictionary>(&d));
  d.FCatalog->SetName("Type", "Catalog");
  d.FPagesRoot = d.RegisterObject(std::make_unique<TPDFDictionary>(&d));
  d.FPagesRoot->SetName("Type", "Pages");
  d.FPagesRoot->SetObject("Kids", std::make_unique<TPDFArray>(&d));
  d.FPagesRoot->SetInt("Count", 0);
  d.FCatalog->SetRef("Pages", d.FPagesRoot);
  // AddPage passes raw pointers to these two to the canvas of each page, so they must exist before
  // the first page and stay in place while pages are drawn.
  d.FFontCollection = std::make_unique<THtPDFFontCollection>(&THtPDFCanvas::ClassInfo, false);
  d.FImages = std::make_unique<THtObjectList>(true);
  return document;
}

// Gives an object its number and its place in the file. Anything not already indirect is wrapped,
// and the number is put on both: WritePDF reads it from the wrapper for the "obj" line, while
// callers hold the inner object and refer to it by the same number. The document takes ownership
// and the caller gets the inner pointer back.
TPDFObject* TPDFDocument::RegisterNewObject(std::unique_ptr<TPDFObject> Object) {
  TPDFObject* inner = Object.get();
  const auto number = static_cast<uint32_t>(NewObjectNumber());
  std::unique_ptr<TPDFObject> wrapper;
  if (Object->Kind() == TPDFKind::Indirect) {
    wrapper = std::move(Object);
  } else {
    auto indirect = std::make_unique<TPDFIndirectObject>(this);
    indirect->FContent = std::move(Object);
    wrapper = std::move(indirect);
  }
  wrapper->FObjNum = number;
  wrapper->FGenNum = 0;
  inner->FObjNum = number;
  inner->FGenNum = 0;
  TPDFObject* registered = AddObject(std::move(wrapper));
  RegisterObject(number, registered);
  // The order of this list is the order of the objects in the file. An object missing from it
  // would be referred to but not written.
  FExportObjects.push_back(registered);
  return inner;
}

TPDFPage* TPDFDocument::AddPage(float WidthMM, float HeightMM) {
  TPDFDictionary* dict = RegisterObject(std::make_unique<TPDFDictionary>(this));
  dict->SetName("Type", "Page");
  dict->SetRef("Parent", FPagesRoot);
  // Points, whole, halves to even.
  const auto points = [](float MM) { return static_cast<int64_t>(std::nearbyint(double{MM} * 72 / 25.4)); };
  // An A4 page of 210 by 297 mm is 595.28 by 841.89 points and gets the box 0 0 595 842.
  dict->AddArray("MediaBox", {int64_t{0}, int64_t{0}, points(WidthMM), points(HeightMM)});
  auto page = std::make_unique<TPDFPage>(this, dict);
  dict->FGenNum = 0;
  // The canvases share one font collection and one image list, so WritePDF can write each entry
  // once and let the pages refer to it by name.
  page->Canvas = std::make_unique<THtPDFCanvas>(FFontCollection.get(), FImages.get());
  if (auto* kids = PdfCast<TPDFArray>(FPagesRoot->GetObject("Kids"))) kids->AddRef(dict);
  page->PageIndex = static_cast<int32_t>(FPages.size());
  FPages.push_back(std::move(page));
  return FPages.back().get();
}

// Adds one picture as an image object under Name. JPEG data go in as they are, a PNG is encoded
// again as JPEG, and other decodable pictures become plain RGB pixels. Transparency goes into a
// second, grey image, because neither JPEG nor RGB data have room for it here.
void TPDFDocument::AddImage(THtImage& Image, const std::string& Name) {
  // Made with the first picture. Without pictures it stays null, and WritePDF then gives the pages
  // no XObject entry.
  if (!FXObjects) FXObjects = RegisterObject(std::make_unique<TPDFDictionary>(this));
  TPDFStreamObject* stream = NewStream(*this, {});
  TPDFDictionary& dict = *stream->Dictionary();
  dict.SetName("Subtype", "Image");
  const THtBytes bytes = Image.AsBytes();
  std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
  int32_t width = Image.Width, height = Image.Height;
  THtBytes mask;
  bool done = false;
  // The bytes are not decoded, so width and height remain those the image itself reports.
  if (THtImage::IsJPEG(bytes)) {
    stream->FData = bytes;
    dict.SetName("Filter", "DCTDecode");
    done = true;
  } else {
    std::unique_ptr<THtBitmapData> bitmap = DecodePicture(converter.get(), bytes);
    if (bitmap) {
      width = bitmap->Width();
      height = bitmap->Height();
      THtBytes jpeg;
      if (THtImage::IsPNG(bytes) && converter && converter->EncodeJPEG(*bitmap, jpeg) && !jpeg.empty()) {
        stream->FData = std::move(jpeg);
        dict.SetName("Filter", "DCTDecode");
        if (bitmap->PixelBits() == 32) {
          // Turns the bitmap into its mask in place, so it has to come after EncodeJPEG has read
          // the colours.
          bitmap->ConverttoMask();
          mask = bitmap->Data();
          // The mask's rows are padded to four bytes: the stream holds them unpadded.
          if (bitmap->Stride() != width) {
            // For a width of 5 and a stride of 8, each row keeps its first 5 bytes and loses 3 of
            // padding. Left in, the padding would shift every row after the first.
            THtBytes rows;
            rows.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
            for (int32_t y = 0; y < height; ++y)
              rows.insert(rows.end(), mask.begin() + static_cast<std::ptrdiff_t>(y) * bitmap->Stride(),
                          mask.begin() + static_cast<std::ptrdiff_t>(y) * bitmap->Stride() + width);
            mask = std::move(rows);
          }
        }
      } else {
        // Unlike an image without data, every other picture goes in as its pixels,
        // deflated when written, with its alpha as a soft mask.
        SplitPixels(*bitmap, stream->FData, mask);
      }
      done = true;
    }
  }
  if (!done) {
    // Nothing decodes: one transparent pixel keeps the page's reference valid.
    width = height = 1;
    stream->FData = {255, 255, 255};
    mask = {0};
  }
  dict.SetInt("Width", width);
  dict.SetInt("Height", height);
  dict.SetName("ColorSpace", "DeviceRGB");
  dict.SetInt("BitsPerComponent", 8);
  // The mask has the picture's own width and height and one byte per pixel. Its stream is
  // registered here so that SMask can refer to it.
  if (!mask.empty()) {
    TPDFStreamObject* smask = NewStream(*this, std::move(mask));
    TPDFDictionary& m = *smask->Dictionary();
    m.SetName("Subtype", "Image");
    m.SetInt("Width", width);
    m.SetInt("Height", height);
    m.SetName("ColorSpace", "DeviceGray");
    m.SetInt("BitsPerComponent", 8);
    dict.SetRef("SMask", smask);
  }
  FXObjects->SetRef(Name, stream);
}

// Works in two stages. First images, fonts and page resources are turned into registered objects,
// then all of them are written in one pass. Whatever registers an object must come before that
// pass, or the object is left out of the file.
void TPDFDocument::WritePDF(platform::TStream& Stream) {
  FPagesRoot->SetInt("Count", static_cast<int64_t>(FPages.size()));
  for (int32_t i = 0; i < FImages->Count(); ++i)
    AddImage(*static_cast<THtImage*>(FImages->Get(i)), "Im" + std::to_string(i));
  // Only a number is reserved here, since the fonts need it for their references. The object is
  // not in FExportObjects, so its text is written by hand after the header.
  const int32_t cidSystemInfo = NewObjectNumber();

  std::vector<std::unique_ptr<TPDFFont>> fonts;
  TPDFDictionary* fontResources = nullptr;
  std::vector<std::pair<std::string, TPDFDictionary*>> resourceNames;
  // Line breaks at both ends let the search below match whole lines only: "arial" is found in the
  // list, while "arial black" does not match on the strength of its first word.
  const String notEmbedded = u"\r\n" + AnsiLowerCase(FNotEmbeddedFonts) + u"\r\n";
  for (int32_t i = 0; i < FFontCollection->FaceCount(); ++i) {
    const THtPDFFontCollection::TFace& face = FFontCollection->Face(i);
    TPDFFontData& data = *face.Data;
    // A face asked for but never drawn with has nothing to write.
    if (!data.OTFFont || data.CIDMin == 0 || data.Glyphs.empty()) continue;
    TOTFFont& file = *data.OTFFont;
    // DSIG holds a digital signature of the font file, which no longer fits once the tables are
    // changed.
    file.DeleteTable(TagOf("DSIG"));
    // Glyph 0, the one shown for missing characters, is always kept. It is put in first and
    // skipped in the loop, so it is not listed twice.
    std::vector<uint16_t> drawn{0};
    for (const auto& entry : data.Glyphs)
      if (entry.first != 0) drawn.push_back(entry.first);
    // Outlines still in a CFF program are built for the glyphs drawn alone.
    if (file.OutlinesPending()) file.EnsureOutlinesFor(drawn);
    std::unique_ptr<TPDFFont> font =
        TPDFFont::CreateForOutput(*this, file, platform::Utf8ToString(BaseFontName(face.Name, face.Style)), cidSystemInfo);
    font->WriteWidths(data.GIDMin, data.GIDMax, file);
    font->WriteToUnicode(data.CIDMin, data.CIDMax, file, &data.Glyphs);

    platform::TMemoryStream cmap;
    {
      // The inner block ends the writer's life before the stream's bytes are taken.
      THtPDFWriter writer(cmap);
      WriteToUnicodeCMap(*font->ToUnicodeMap, writer);
    }
    TPDFStreamObject* toUnicode = NewStream(*this, cmap.Bytes());
    font->FontDict->SetRef("ToUnicode", toUnicode);

    const String key = u"\r\n" + AnsiLowerCase(face.Name) + u"\r\n";
    if (notEmbedded.find(key) == String::npos) {
      // Order matters: the drawn glyphs are marked first, UpdateTables then works from the marks,
      // and only after that is the program saved.
      if (file.glyf)
        for (const uint16_t g : drawn) file.glyf->MarkUsed(g);
      file.UpdateTables();
      platform::TMemoryStream program;
      file.SaveToStream(program);
      TPDFStreamObject* fontFile = NewStream(*this, program.Bytes());
      font->FontDescriptor->SetRef("FontFile2", fontFile);
    }
    // The name carries the face's index in the collection, not a count of the fonts written. If
    // face 1 was never drawn with, the names are F0 and F2, and later faces keep theirs.
    resourceNames.emplace_back("F" + std::to_string(i), font->FontDict);
    fonts.push_back(std::move(font));
  }
  // One dictionary serves all pages, and it is registered even when no font was written.
  fontResources = RegisterObject(std::make_unique<TPDFDictionary>(this));
  for (const auto& [name, dict] : resourceNames) fontResources->SetRef(name, dict);

  for (const std::unique_ptr<TPDFPage>& page : FPages) {
    TPDFDictionary* resources = PdfCast<TPDFDictionary>(page->PageDict->GetObject("Resources"));
    if (!resources) {
      page->PageDict->SetObject("Resources", std::make_unique<TPDFDictionary>(this));
      resources = PdfCast<TPDFDictionary>(page->PageDict->GetObject("Resources"));
    }
    // Entries a page already has are left alone; only missing ones are pointed at the shared
    // dictionaries.
    if (!resources->HasKey("Font")) resources->SetRef("Font", fontResources);
    if (FXObjects && !resources->HasKey("XObject")) resources->SetRef("XObject", FXObjects);
    page->WriteShadings();
    page->WriteLinkAnnots();
    resources->AddArray("ProcSet", {std::string_view("PDF"), std::string_view("Text"), std::string_view("ImageC")});
    TPDFStreamObject* content = NewStream(*this, page->Canvas ? page->Canvas->Data() : THtBytes{});
    page->PageDict->SetRef("Contents", content);
  }

  // From here on bytes go to Stream. Each AddXRef takes the position just before its object is
  // written, and the table needs offsets from the start of the file, so Stream should be at
  // position 0 on entry.
  THtPDFWriter writer(Stream);
  writer.WriteHeader();
  writer.AddXRef(cidSystemInfo, 0, Stream.Position());
  writer.Int(cidSystemInfo).Name("0 obj <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> endobj\n");
  for (TPDFObject* object : FExportObjects) {
    writer.AddXRef(static_cast<int32_t>(object->FObjNum), 0, Stream.Position());
    writer.Int(object->FObjNum).Int(0).Name("obj ");
    object->WriteTo(writer);
    writer.Name("endobj\n");
  }
  // Comes last, when every object's offset has been recorded, and names the catalog as the root.
  writer.WriteTrailer(static_cast<int32_t>(FCatalog->FObjNum));
}

}  // namespace vyk
