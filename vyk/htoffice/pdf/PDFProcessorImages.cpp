// The handlers of TPDFProcessor that paint XObjects and inline images (ISO 32000-1,
// 8.8, 8.9.5 and 8.10): Do hands an image to its TPDFImage or runs a form in a nested
// processor; BI ... ID ... EI builds a stream object of the inline image and draws it
// the same way; the text mode skips inline images undecoded.
#include <algorithm>
#include <cmath>
#include <exception>

#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFColorSpace.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFImage.h"
#include "vyk/htoffice/pdf/PDFObjectParser.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFState.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace vyk {

namespace {

// The abbreviated keys of inline image dictionaries (ISO 32000-1, Table 92).
std::string_view InlineKey(std::string_view Key) {
  static constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
      {"BPC", "BitsPerComponent"}, {"CS", "ColorSpace"}, {"D", "Decode"}, {"DP", "DecodeParms"}, {"F", "Filter"},
      {"W", "Width"},              {"H", "Height"},      {"IM", "ImageMask"}, {"I", "Interpolate"}};
  for (const auto& [abbreviation, key] : kKeys)
    if (Key == abbreviation) return key;
  return Key;
}

// The abbreviated names of a single-name value (ISO 32000-1, Table 93). Unlike the
// design this replaces, G and RGB expand too, so that grey inline images read as grey.
std::string_view InlineValue(std::string_view Name) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"G", "DeviceGray"},        {"RGB", "DeviceRGB"},     {"CMYK", "DeviceCMYK"},     {"I", "Indexed"},
      {"Ahx", "ASCIIHexDecode"},  {"A85", "ASCII85Decode"}, {"LZW", "LZWDecode"},       {"Fl", "FlateDecode"},
      {"RL", "RunLengthDecode"},  {"CCF", "CCITTFaxDecode"}, {"DCT", "DCTDecode"}};
  for (const auto& [abbreviation, name] : kNames)
    if (Name == abbreviation) return name;
  return Name;
}

bool IsKeyword(const TPDFToken& Token, std::string_view Text) {
  return Token.Kind == tkKeyword && Token.Text() == Text;
}

// Where an inline image's data ends, counted from Start: just before the first "EI"
// after a line break and before a blank, line break or the end, less one line feed
// before it; without one, the end of the content less a final line feed. EIAt is the
// position of that EI, or the size of the content.
size_t InlineDataEnd(std::span<const uint8_t> Bytes, size_t Start, size_t& EIAt) {
  for (size_t at = Start; at + 2 <= Bytes.size(); ++at) {
    if (Bytes[at] != 'E' || Bytes[at + 1] != 'I' || at == 0) continue;
    const uint8_t before = Bytes[at - 1];
    if (before != '\n' && before != '\r') continue;
    if (at + 2 < Bytes.size() && Bytes[at + 2] != '\n' && Bytes[at + 2] != '\r' && Bytes[at + 2] != ' ') continue;
    EIAt = at;
    if (before == '\n' && at > Start) return at - 1;
    return at;
  }
  EIAt = Bytes.size();
  size_t end = Bytes.size();
  if (end > Start && Bytes[end - 1] == '\n') --end;
  return std::max(end, Start);
}

}  // namespace

void TPDFProcessor::Do() {
  if (!Resources) return;
  TPDFObject* entry = Resources->GetObject("XObject");
  if (!entry) return;
  auto* xobjects = PdfCast<TPDFDictionary>(entry);
  if (!xobjects) throw EInvalidCast();
  auto* stream = PdfCast<TPDFStreamObject>(xobjects->GetObject(Operand(1).Name));
  if (!stream || !stream->Dictionary()) return;
  if (stream->Dictionary()->GetString("Subtype") == "Form") {
    RunForm(*stream);
    return;
  }
  if (!ImagesOn() || !Output) return;
  const bool fresh = !stream->FImage;
  TPDFImage& image = TPDFImage::Of(*stream, Resources);
  const std::string name = "image " + std::to_string(stream->FObjNum);
  if (!image.SizeAllowed()) {
    Output->WarnOnce(name, "the image of object " + std::to_string(stream->FObjNum) + " is left out (its size of " +
                               std::to_string(image.Width) + " x " + std::to_string(image.Height) +
                               " pixels is out of bounds)");
    return;
  }
  const bool now = !Document || Document->EmbedsImages() || stream->FObjNum == 0;
  if (fresh && now) {
    image.Prepare(State->FillColorWithAlpha());
    if (Page && stream->FSourceLength > 0) Page->NoteMadeImage(stream);
  }
  if (now && image.Data.empty() && !image.Refused.empty()) {
    Output->WarnOnce(name,
                     "the image of object " + std::to_string(stream->FObjNum) + " is left out (" + image.Refused + ")");
    return;
  }
  image.WriteSVG(*Output, *this);
}

// Unlike the design this replaces, a form that is already being drawn further up (it
// draws itself, directly or through others) draws nothing, and forms nest no deeper
// than kPdfMaxFormDepth; a form also draws under every blend mode, "Darken" included.
void TPDFProcessor::RunForm(TPDFStreamObject& Form) {
  if (static_cast<int32_t>(FormPath.size()) >= kPdfMaxFormDepth ||
      std::find(FormPath.begin(), FormPath.end(), &Form) != FormPath.end()) {
    if (Output)
      Output->WarnOnce("form nesting", "a form or pattern draws itself or nests deeper than " +
                                           std::to_string(kPdfMaxFormDepth) + " levels: it is left out");
    return;
  }
  TPDFDictionary& dict = *Form.Dictionary();
  THtMatrixData m = State->CTM;
  if (auto* matrix = PdfCast<TPDFArray>(dict.GetObject("Matrix")); matrix && matrix->Count() >= 6) {
    float v[6];
    for (size_t i = 0; i < 6; ++i) {
      TPDFObject* item = matrix->Items(i);
      const double d = item ? item->AsNumber() : 0;
      v[i] = std::isfinite(d) ? static_cast<float>(d) : 0.0f;
    }
    THtMatrixData formMatrix;
    formMatrix.Init(v[0], v[1], v[2], v[3], v[4], v[5]);
    m.Multiply(formMatrix);
  }
  auto* resources = PdfCast<TPDFDictionary>(dict.GetObject("Resources"));
  if (!resources) resources = Resources;
  // A large form is drawn as it inflates (TPDFStreamedForm); any other from the
  // stream's own bytes, not a copy: a large form would be held twice while its drawing
  // grows. Pinned, a nested use of the same stream (as a font program, say) cannot let
  // the bytes go under the drawing.
  TPDFStreamedForm streamed(Form, !TextMode());
  if (!streamed.Active() && Page && !Form.Decoded()) Page->NoteDecodedForm(&Form);
  static const THtBytes kNone;
  const THtBytes& content = streamed.Active() ? kNone : Form.GetDecodedBytes();
  const int32_t clipDepth = Output ? Output->ClipDepth : 0;
  {
    const TPDFStreamPin pin(Form);
    TPDFProcessor form(content, Page, resources, Output);
    if (streamed.Active()) form.StreamFrom(streamed.Source(), streamed.Total());
    form.State->Assign(*State);
    form.State->TextLineMatrix = State->TextLineMatrix;
    form.InPattern = InPattern;
    form.Type3Depth = Type3Depth;
    form.FormPath = FormPath;
    form.FormPath.push_back(&Form);
    form.Execute(m);
  }
  // What the form clipped ends with it, as the rest of its state does.
  if (Output) Output->CloseClipGroups(clipDepth);
}

namespace {

// The annotations of a page whose appearances are drawn; those past it are not.
constexpr size_t kPdfMaxDrawnAppearances = 10000;

// The normal appearance of an annotation: /AP /N, or of a dictionary of states the one
// /AS names.
TPDFStreamObject* NormalAppearance(TPDFDictionary& Annot) {
  auto* appearances = PdfCast<TPDFDictionary>(Annot.GetObject("AP"));
  if (!appearances) return nullptr;
  TPDFObject* normal = appearances->GetObject("N");
  if (auto* stream = PdfCast<TPDFStreamObject>(normal)) return stream;
  auto* states = PdfCast<TPDFDictionary>(normal);
  if (!states) return nullptr;
  const std::string state = Annot.GetString("AS");
  return state.empty() ? nullptr : PdfCast<TPDFStreamObject>(states->GetObject(state));
}

// Four numbers of an array as a rectangle, lowest corner first; false without them.
bool ReadBox(TPDFObject* Object, float (&Box)[4]) {
  auto* array = PdfCast<TPDFArray>(Object);
  if (!array || array->Count() < 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    TPDFObject* item = array->Items(i);
    const double v = item ? item->AsNumber() : 0;
    if (!item || !std::isfinite(v)) return false;
    Box[i] = static_cast<float>(v);
  }
  if (Box[0] > Box[2]) std::swap(Box[0], Box[2]);
  if (Box[1] > Box[3]) std::swap(Box[1], Box[3]);
  return true;
}

// Hidden (2) or NoView (32) in the annotation's flags (ISO 32000-1, 12.5.3).
bool IsHiddenAnnotation(TPDFDictionary& Annot) {
  auto* flags = PdfCast<TPDFNumberObject>(Annot.GetObject("F"));
  if (!flags) return false;
  const double value = flags->AsNumber();
  if (!(value >= 0 && value <= 2147483647.0)) return false;
  return (static_cast<int64_t>(value) & 0x22) != 0;
}

}  // namespace

// ISO 32000-1, 12.5.5: the appearance's bounding box, mapped by its matrix, is fitted
// to the annotation's rectangle, and the form drawn through that matrix A.
void TPDFProcessor::DrawAnnotationAppearances(const THtMatrixData& PageMatrix) {
  if (!Page || !Page->PageDict || !Output) return;
  auto* annots = PdfCast<TPDFArray>(Page->PageDict->GetObject("Annots"));
  if (!annots) return;
  const size_t count = std::min(annots->Count(), kPdfMaxDrawnAppearances);
  for (size_t i = 0; i < count; ++i) {
    try {
      auto* annot = PdfCast<TPDFDictionary>(annots->Items(i));
      // A popup shows only when its parent is opened in a viewer.
      if (!annot || annot->GetString("Subtype") == "Popup" || IsHiddenAnnotation(*annot)) continue;
      TPDFStreamObject* look = NormalAppearance(*annot);
      float rect[4], box[4];
      if (!look || !look->Dictionary() || !ReadBox(annot->GetObject("Rect"), rect) ||
          !ReadBox(look->Dictionary()->GetObject("BBox"), box))
        continue;
      THtMatrixData formMatrix = HtIdentityMatrix();
      if (auto* matrix = PdfCast<TPDFArray>(look->Dictionary()->GetObject("Matrix")); matrix && matrix->Count() >= 6) {
        float v[6];
        for (size_t k = 0; k < 6; ++k) {
          TPDFObject* item = matrix->Items(k);
          const double d = item ? item->AsNumber() : 0;
          v[k] = std::isfinite(d) ? static_cast<float>(d) : 0.0f;
        }
        formMatrix.Init(v[0], v[1], v[2], v[3], v[4], v[5]);
      }
      const TRectF mapped = formMatrix.TransformRect(TRectF{box[0], box[1], box[2], box[3]});
      const float width = mapped.Right - mapped.Left, height = mapped.Bottom - mapped.Top;
      const float sx = width > 0 ? (rect[2] - rect[0]) / width : 1.0f;
      const float sy = height > 0 ? (rect[3] - rect[1]) / height : 1.0f;
      THtMatrixData fit;
      fit.Init(sx, 0, 0, sy, rect[0] - mapped.Left * sx, rect[1] - mapped.Top * sy);
      THtMatrixData m = PageMatrix;
      m.Multiply(fit);
      // A fresh graphics state for each appearance, as for a page.
      static const THtBytes kNone;
      TPDFProcessor host(kNone, Page, Resources, Output);
      host.State->CTM = m;
      host.InitialMatrix = PageMatrix;
      host.RunForm(*look);
      Output->FDrawnAppearances.insert(annot);
    } catch (const platform::Exception& e) {
      if (IsFatalException(e)) throw;
      ReportPageWarning(Document, Page,
                        "the appearance of annotation " + std::to_string(i) + " is skipped: " + DescribeException(e));
    }
  }
}

void TPDFProcessor::BI() {
  if (TextMode()) {
    SkipInlineImage();
    return;
  }
  Tokenizer->NextToken();
  auto stream = std::make_unique<TPDFStreamObject>(Document, std::make_unique<TPDFDictionary>(Document));
  TPDFDictionary& dict = *stream->Dictionary();
  while (!Tokenizer->FEof && !IsKeyword(Tokenizer->Current(), "ID")) {
    const std::string key(InlineKey(Tokenizer->Current().Kind == tkName ? std::string_view(Tokenizer->Current().Name)
                                                                         : Tokenizer->Current().Text()));
    if (!Tokenizer->NextToken()) break;
    std::unique_ptr<TPDFObject> value = ParsePDFObject(*Tokenizer, Document);
    if (value && value->Kind() == TPDFKind::Name) {
      const std::string name = value->AsString();
      const std::string_view expanded = InlineValue(name);
      if (expanded != name) value = std::make_unique<TPDFNameObject>(Document, std::string(expanded));
    } else if (auto* filters = PdfCast<TPDFArray>(value.get()); filters && key == "Filter") {
      // Unlike the design this replaces, the filters of an array expand too (ISO
      // 32000-1, Table 94 names them wherever they stand): [/AHx /DCT] is a JPEG.
      for (size_t i = 0; i < filters->Count(); ++i)
        if (TPDFObject* item = filters->Raw(i); item && item->Kind() == TPDFKind::Name)
          filters->SetNameAt(i, InlineValue(item->AsString()));
    }
    const bool parsed = value != nullptr;
    dict.Add(key, std::move(value));
    // A token that starts no object is passed over, so that the loop always moves on.
    if (!parsed && !Tokenizer->FEof && !IsKeyword(Tokenizer->Current(), "ID") &&
        Tokenizer->Current().Kind != tkName)
      Tokenizer->NextToken();
  }
  if (Tokenizer->FEof) return;
  const std::span<const uint8_t> bytes = Tokenizer->Bytes();
  size_t start = Tokenizer->Position();
  if (start < bytes.size() && bytes[start] == '\r') {
    ++start;
    if (start < bytes.size() && bytes[start] == '\n') ++start;
  } else if (start < bytes.size() &&
             (bytes[start] == '\t' || bytes[start] == '\n' || bytes[start] == '\f' || bytes[start] == ' ')) {
    ++start;
  }
  size_t eiAt = 0;
  const size_t end = InlineDataEnd(bytes, start, eiAt);
  stream->FData.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                       bytes.begin() + static_cast<std::ptrdiff_t>(end));
  Tokenizer->SetPosition(eiAt);
  Tokenizer->NextToken();
  if (!ImagesOn() || !Output) return;
  try {
    stream->EnsureDecoded();
    TPDFImage image(stream.get(), Resources);
    if (!image.SizeAllowed()) {
      Output->WarnOnce("inline size", "an inline image is left out (its size of " + std::to_string(image.Width) +
                                          " x " + std::to_string(image.Height) + " pixels is out of bounds)");
      return;
    }
    const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
    if (stream->FData.empty()) return;
    THtBytes jpeg = image.StoredJpeg();
    if (jpeg.empty()) {
      image.Decode();
      image.ApplyMasks(Resources);
      THtBitmapData& bitmap = image.GetBitmap();
      if (dict.GetString("ImageMask") == "true" && !bitmap.Data().empty())
        bitmap.ApplyColorMask(State->FillColorWithAlpha());
      if (bitmap.IsClear) return;
      THtBytes encoded;
      // Deliberately no raw pixels without an encoder: no browser shows them.
      if (!image.Decoded || bitmap.Data().empty() || !converter || !converter->EncodePNG(bitmap, encoded)) {
        const std::string why = !image.Refused.empty() ? image.Refused
                                : !converter           ? std::string("there is no image converter")
                                                       : std::string("its samples do not decode");
        Output->WarnOnce("inline " + why, "an inline image is left out (" + why + ")");
        return;
      }
      image.Data = std::move(encoded);
    } else {
      image.Data = std::move(jpeg);
    }
    image.WriteSVG(*Output, *this);
  } catch (const std::exception& e) {
    if (IsFatalException(e)) throw;
    ReportPageWarning(Document, Page,
                      "an inline image is skipped (" + ExceptionClassName(e) + ": " + std::string(e.what()) + ")");
  }
}

// The text mode draws no picture: the dictionary up to ID and the data up to its EI are
// passed over undecoded.
void TPDFProcessor::SkipInlineImage() {
  while (!IsKeyword(Tokenizer->Current(), "ID"))
    if (!Tokenizer->NextToken()) return;
  const std::span<const uint8_t> bytes = Tokenizer->Bytes();
  size_t start = Tokenizer->Position();
  while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\t')) ++start;
  if (start < bytes.size() && bytes[start] == '\r') ++start;
  if (start < bytes.size() && bytes[start] == '\n') ++start;
  size_t eiAt = 0;
  InlineDataEnd(bytes, start, eiAt);
  Tokenizer->SetPosition(eiAt);
  Tokenizer->NextToken();
}

}  // namespace vyk
