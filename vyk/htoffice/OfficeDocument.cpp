#include "vyk/htoffice/OfficeDocument.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <utility>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/BufferedFileStream.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringStream.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/OfficeText.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

void RaiseTooLarge(int32_t) { RaiseHtmlTooLarge(); }

std::filesystem::path PathOf(const String& FileName) { return std::filesystem::path(platform::StringToUtf8(FileName)); }

String LastPathComponent(const String& FileName) {
  const size_t slash = FileName.find_last_of(u"/\\");
  return slash == String::npos ? FileName : FileName.substr(slash + 1);
}

// Flags put back on every way out.
class TFlagsSaved {
 public:
  explicit TFlagsSaved(THtOfficeDocument& D)
      : FDoc(D), FImages(D.Images), FEmbedImages(D.EmbedImages), FEmbedFonts(D.EmbedFonts) {}
  ~TFlagsSaved() {
    FDoc.Images = FImages;
    FDoc.EmbedImages = FEmbedImages;
    FDoc.EmbedFonts = FEmbedFonts;
  }
  TFlagsSaved(const TFlagsSaved&) = delete;
  TFlagsSaved& operator=(const TFlagsSaved&) = delete;

 private:
  THtOfficeDocument& FDoc;
  bool FImages, FEmbedImages, FEmbedFonts;
};

}  // namespace

// --- the class reference

constinit const THtOfficeDocumentClassInfo THtOfficeDocument::ClassInfo{"THtOfficeDocument", nullptr};

std::unique_ptr<THtOfficeDocument> THtOfficeDocumentClassInfo::NewDocument(const THtPasswordEvent& OnPassword) const {
  std::unique_ptr<THtOfficeDocument> doc = Create();
  if (!doc) throw EHtOfficeException(std::string("The document class ") + ClassName + " cannot be created");
  doc->OnPassword = OnPassword;
  return doc;
}

String THtOfficeDocumentClassInfo::FiletoHTML(const String& AFileName, const THtPasswordEvent& OnPassword) const {
  const std::unique_ptr<THtOfficeDocument> doc = NewDocument(OnPassword);
  doc->LoadFromFile(AFileName);
  return doc->GetStyledHTML();
}

String THtOfficeDocumentClassInfo::StreamtoHTML(platform::TStream& AStream, const THtPasswordEvent& OnPassword) const {
  const std::unique_ptr<THtOfficeDocument> doc = NewDocument(OnPassword);
  doc->LoadFromStream(&AStream);
  return doc->GetStyledHTML();
}

String THtOfficeDocumentClassInfo::StringtoHTML(const String& AText, const THtPasswordEvent& OnPassword) const {
  platform::TStringStream stream(AText);
  return StreamtoHTML(stream, OnPassword);
}

String THtOfficeDocumentClassInfo::BytestoHTML(const THtBytes& ABytes, const THtPasswordEvent& OnPassword) const {
  platform::TMemoryStream stream(ABytes);
  return StreamtoHTML(stream, OnPassword);
}

String THtOfficeDocumentClassInfo::StreamtoText(platform::TStream& AStream, const THtPasswordEvent& OnPassword,
                                                const THtTextCallback& OnText) const {
  const std::unique_ptr<THtOfficeDocument> doc = NewDocument(OnPassword);
  if (HasTextMode()) doc->SetTextMode(true);
  doc->SetImages(false);
  doc->LoadFonts = false;
  doc->LoadFromStream(&AStream);
  return doc->AsText(OnText);
}

// --- TOfficeObject

TOfficeText TOfficeObject::GetText(int32_t) { return {}; }

String TOfficeObject::AsText(const THtTextCallback&) { return THtmlNode::HTMLtoText(GetHTML()); }

THtOfficeDocument* TOfficeObject::GetDocument() { return dynamic_cast<THtOfficeDocument*>(this); }

// --- THtOfficeDocument

namespace {

thread_local bool tBrowserOutput = false;

}  // namespace

TBrowserOutputScope::TBrowserOutputScope() : FWas(std::exchange(tBrowserOutput, true)) {}

TBrowserOutputScope::~TBrowserOutputScope() { tBrowserOutput = FWas; }

THtOfficeDocument::THtOfficeDocument() : ForBrowser(tBrowserOutput) {
  Html.SetLengthLimit(MaxHtmlLength, RaiseTooLarge);
}

// The own stream goes (a unique pointer) after the container of a binary reader, which
// reads it; an external one is left as it is.
THtOfficeDocument::~THtOfficeDocument() = default;

void THtOfficeDocument::MakeTransparent(THtBytes& Data, String& Ext, uint32_t Color) {
  if (const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter())
    converter->MakeTransparent(this, Data, Ext, Color);
}

String THtOfficeDocument::AsText(const THtTextCallback&) {
  const TFlagsSaved saved(*this);
  Images = false;
  EmbedImages = false;
  EmbedFonts = false;
  return THtmlNode::HTMLtoText(GetHTML());
}

TOfficeObject* THtOfficeDocument::GetPart(int32_t) {
  throw EHtOfficeException(std::string(ClassType()->ClassName) + " do not support parts");
}

void THtOfficeDocument::RequireImageConverter() const {
  // Deliberately an error of the reader rather than a failed assertion: a program built
  // without the image service should say what is missing.
  if (!TextMode && !THtDocumentConverter::ImageConverter())
    throw EHtOfficeException(std::string_view(
        "No image converter is registered: documents can be read without one only in text mode"));
}

void THtOfficeDocument::Parse() {
  InputSize = Stream->Size();
  Html.SetLengthLimit(MaxHtmlLength, RaiseTooLarge);
  ParseDocument();
}

void THtOfficeDocument::LoadFromFile(const String& AFileName) {
  RequireImageConverter();
  FileName = AFileName;
  ShortFileName = LastPathComponent(AFileName);
  FOwnedStream = std::make_unique<platform::TBufferedFileStream>(PathOf(AFileName), platform::FileMode::OpenRead,
                                                                 kFileBufferSize);
  Stream = FOwnedStream.get();
  StreamIsExternal = false;
  Parse();
}

void THtOfficeDocument::LoadFromBytes(const THtBytes& ABytes) {
  RequireImageConverter();
  FOwnedStream = std::make_unique<platform::TMemoryStream>(ABytes);
  Stream = FOwnedStream.get();
  StreamIsExternal = false;
  Parse();
}

void THtOfficeDocument::LoadFromString(const String& AText) {
  RequireImageConverter();
  FOwnedStream = std::make_unique<platform::TStringStream>(AText);
  Stream = FOwnedStream.get();
  StreamIsExternal = false;
  Parse();
}

void THtOfficeDocument::LoadFromStream(platform::TStream* AStream) {
  RequireImageConverter();
  if (!AStream) throw EHtOfficeException(std::string_view("Input stream is null"));
  FOwnedStream.reset();
  Stream = AStream;
  StreamIsExternal = true;
  Parse();
}

THtBytes THtOfficeDocument::ReadRest() {
  THtBytes bytes;
  if (!Stream) return bytes;
  const int64_t left = InputSize - Stream->Position();
  if (left <= 0) return bytes;
  bytes.resize(static_cast<size_t>(left));
  size_t got = 0;
  while (got < bytes.size()) {
    const size_t n = Stream->Read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

THtBytes THtOfficeDocument::GetImage(const String& Name) {
  // Only plain decimal digits name an index, and only one that fits.
  if (Name.empty() || Name.size() > 9) return {};
  int32_t index = 0;
  for (char16_t c : Name) {
    if (c < u'0' || c > u'9') return {};
    index = index * 10 + (c - u'0');
  }
  return GetPicture(index);
}

String THtOfficeDocument::GetStyledHTML() {
  const String styles = GetStyles();
  if (styles.empty()) return GetHTML();
  return u"<style>" + styles + u"</style>" + GetHTML();
}

bool THtOfficeDocument::HTMLtoPNG(THtBytes& Png, int32_t MaxWidth, int32_t MaxHeight) {
  const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
  if (!converter) return false;
  const bool fixed = ClassType()->HasFixedLayout();
  const int32_t parts = GetPartCount();
  // The page size of a fixed layout is its first part's: without parts there is none.
  if (fixed && parts <= 0) return false;
  const String html = parts > 0 ? u"<style>" + GetStyles() + u"</style>" + GetPart(0)->GetHTML() : GetStyledHTML();
  int32_t width = 0, height = 0;
  if (fixed) {
    TOfficeObject* first = GetPart(0);
    width = static_cast<int32_t>(HtRound(first->Width));
    height = static_cast<int32_t>(HtRound(first->Height));
  }
  Png.clear();
  return converter->HTMLtoPNG(
      this, html, MaxWidth, MaxHeight, width, height, [this](const String& Url) { return GetImage(Url); }, Png,
      fixed);
}

void THtOfficeDocument::SaveToStream(platform::TStream& AStream) {
  // UTF-16 little-endian, written a block at a time.
  const auto write = [&AStream](std::u16string_view Text) {
    std::array<uint8_t, 32768> block;
    while (!Text.empty()) {
      const size_t n = std::min(Text.size(), block.size() / 2);
      for (size_t i = 0; i < n; ++i) {
        block[2 * i] = static_cast<uint8_t>(Text[i]);
        block[2 * i + 1] = static_cast<uint8_t>(Text[i] >> 8);
      }
      AStream.WriteBuffer(block.data(), 2 * n);
      Text.remove_prefix(n);
    }
  };
  const String styles = GetStyles();
  if (!styles.empty()) write(u"<style>" + styles + u"</style>");
  write(Html.AsString());
}

void THtOfficeDocument::SaveToFile(const String& AFileName) {
  platform::TBufferedFileStream file(PathOf(AFileName), platform::FileMode::Create, kFileBufferSize);
  SaveToStream(file);
  file.Flush();
}

void THtOfficeDocument::SetTextMode(bool Value) {
  TextMode = Value;
  if (Value) {
    Images = false;
    LoadFonts = false;
  }
}

// --- helpers

int32_t MmToPx(double Mm) { return static_cast<int32_t>(HtRound(Mm / 25.4 * 96)); }

String PageSizeCss(float AWidth, float AHeight) {
  struct TPaper {
    const char16_t* Name;
    double W, H;
  };
  // The named page sizes, in millimetres, in the order they are tried.
  static constexpr TPaper kPapers[] = {
      {u"A5", 148, 210},          {u"A4", 210, 297},         {u"A3", 297, 420},       {u"A2", 420, 594},
      {u"B5", 176, 250},          {u"B4", 250, 353},         {u"letter", 215.9, 279.4}, {u"legal", 215.9, 355.6},
      {u"ledger", 279.4, 431.8},  {u"9x11", 228.6, 279.4},   {u"10x11", 254, 279.4},  {u"folio", 215.9, 330.2},
      {u"executive", 184.15, 266.7}};
  const auto near = [](float A, int32_t B) { return std::abs(double{A} - B) <= 2.0; };
  for (const TPaper& p : kPapers) {
    const int32_t w = MmToPx(p.W), h = MmToPx(p.H);
    if (near(AWidth, w) && near(AHeight, h)) return String(p.Name) + u" portrait";
    if (near(AWidth, h) && near(AHeight, w)) return String(p.Name) + u" landscape";
  }
  return platform::AsciiToString(std::to_string(HtRound(AWidth))) + u"px " +
         platform::AsciiToString(std::to_string(HtRound(AHeight))) + u"px";
}

}  // namespace vyk
