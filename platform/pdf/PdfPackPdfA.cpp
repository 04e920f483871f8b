// PDF/A identification and output intents: ISO 19005-1 6.2.2 and 6.7.11, ISO 19005-2
// 6.2.3 and 6.6.4 (ISO 19005-3 follows part 2); Unicode mapping for level U: ISO
// 19005-2 6.2.11.7.2.
#include "platform/pdf/PdfPackPdfA.h"

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4  // qpdf: no PointerHolder compatibility
#endif
#include <fcntl.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/process/Process.h"

namespace platform::pdf {

namespace {

namespace fs = std::filesystem;

// Debian's icc-profiles-free, under the zlib licence; an ICC version 2 profile, as
// PDF/A-1 asks.
constexpr const char* kSrgbProfile = "/usr/share/color/icc/sRGB.icc";
constexpr const char* kOutputCondition = "sRGB IEC61966-2.1";
constexpr uintmax_t kMaxProfileBytes = 1 << 20;
constexpr int kGhostscriptTimeoutMs = 300000;
constexpr int kTerminateWaitMs = 3000;

bool ReadWholeFile(const fs::path& file, uintmax_t limit, std::string& bytes) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec || size > limit) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bytes.size() == size;
}

bool WriteWholeFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// A private folder for one conversion, removed with everything in it.
class TWorkFolder {
 public:
  TWorkFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = (tmp != nullptr && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp")) + "/tessivo-pdfa-XXXXXX";
    if (mkdtemp(name.data()) != nullptr) FPath = name;
  }
  ~TWorkFolder() {
    std::error_code ec;
    if (!FPath.empty()) fs::remove_all(FPath, ec);
  }
  TWorkFolder(const TWorkFolder&) = delete;
  TWorkFolder& operator=(const TWorkFolder&) = delete;
  bool Ok() const { return !FPath.empty(); }
  fs::path operator/(const char* name) const { return FPath / name; }
  const fs::path& Path() const { return FPath; }

 private:
  fs::path FPath;
};

// Runs pdfwrite in the work folder on "./in.pdf" into "./out.pdf". Only these fixed
// names reach Ghostscript, so no file name can be read as an option, an argument
// file ("@"), a device ("%pipe%") or a page pattern ("%d"); -dSAFER stays on.
bool RunGhostscript(const TWorkFolder& folder, const TPdfAMode& mode) {
  const std::string gs = process::FindProgram("gs");
  if (gs.empty()) return false;
  process::SpawnRequest request;
  request.Argv = {gs,
                  "-dSAFER",
                  "-dBATCH",
                  "-dNOPAUSE",
                  "-dQUIET",
                  "-sDEVICE=pdfwrite",
                  "-dPDFA=" + std::to_string(mode.part),
                  // Features PDF/A forbids are dropped rather than making a plain PDF.
                  "-dPDFACompatibilityPolicy=1",
                  // Colour goes to RGB, which the sRGB output intent describes.
                  "-sColorConversionStrategy=RGB",
                  // Pages keep their orientation whatever their text runs like.
                  "-dAutoRotatePages=/None",
                  "-sOutputFile=./out.pdf",
                  "./in.pdf"};
  request.WorkDir = folder.Path().string();
  const int log = open((folder / "gs.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  request.OutputFd = log;
  request.InJob = process::Job::Create();
  int error = 0;
  std::unique_ptr<process::ChildProcess> child = process::Spawn(request, error);
  if (log >= 0) close(log);
  if (!child) return false;
  if (child->Wait(kGhostscriptTimeoutMs) != process::ChildProcess::WaitResult::Ended) {
    child->Terminate();
    child->Wait(kTerminateWaitMs);
    return false;
  }
  int32_t code = -1;
  return child->ExitCode(code) && code == 0;
}

// XML has no place for control characters other than tab and line ends.
std::string WithoutControlCharacters(const std::string& text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
  return out;
}

std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

// Replaces the value of an XMP property written as an attribute (name='v' or
// name="v") or as an element (<name>v</name>); false when it is not there.
bool SetXmpProperty(std::string& xmp, const std::string& name, const std::string& escapedValue) {
  for (const char quote : {'\'', '"'}) {
    const std::string open = name + "=" + quote;
    const size_t at = xmp.find(open);
    if (at == std::string::npos) continue;
    const size_t start = at + open.size();
    const size_t end = xmp.find(quote, start);
    if (end == std::string::npos) return false;
    xmp.replace(start, end - start, escapedValue);
    return true;
  }
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  const size_t at = xmp.find(open);
  if (at == std::string::npos) return false;
  const size_t start = at + open.size();
  const size_t end = xmp.find(close, start);
  if (end == std::string::npos) return false;
  xmp.replace(start, end - start, escapedValue);
  return true;
}

bool HasXmpProperty(const std::string& xmp, const std::string& name, const std::string& value) {
  return xmp.find(name + "='" + value + "'") != std::string::npos ||
         xmp.find(name + "=\"" + value + "\"") != std::string::npos ||
         xmp.find("<" + name + ">" + value + "</" + name + ">") != std::string::npos;
}

bool IsName(QPDFObjectHandle h, const char* name) { return h.isName() && h.getName() == name; }

bool IsPredefinedLatinEncoding(QPDFObjectHandle h) {
  return IsName(h, "/WinAnsiEncoding") || IsName(h, "/MacRomanEncoding") || IsName(h, "/MacExpertEncoding");
}

// Level U: every font maps its codes to Unicode, by a ToUnicode map or by the
// exceptions the standard allows. Deliberately an encoding with a Differences array
// needs a ToUnicode map here: its glyph names are not checked against the standard
// Latin set.
bool FontMapsToUnicode(QPDFObjectHandle font) {
  if (font.hasKey("/ToUnicode")) return true;
  QPDFObjectHandle subtype = font.getKey("/Subtype");
  if (IsName(subtype, "/Type0")) {
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (!descendants.isArray() || descendants.getArrayNItems() != 1) return false;
    QPDFObjectHandle info = descendants.getArrayItem(0).getKey("/CIDSystemInfo");
    if (!info.isDictionary()) return false;
    QPDFObjectHandle registry = info.getKey("/Registry"), ordering = info.getKey("/Ordering");
    if (!registry.isString() || !ordering.isString() || registry.getStringValue() != "Adobe") return false;
    const std::string o = ordering.getStringValue();
    return o == "GB1" || o == "CNS1" || o == "Japan1" || o == "Korea1";
  }
  if (IsName(subtype, "/TrueType")) {
    QPDFObjectHandle flags = font.getKey("/FontDescriptor").getKey("/Flags");
    if (flags.isInteger() && (flags.getIntValue() & 32) != 0 && (flags.getIntValue() & 4) == 0) return true;
  }
  QPDFObjectHandle encoding = font.getKey("/Encoding");
  if (IsPredefinedLatinEncoding(encoding)) return true;
  if (encoding.isDictionary() && !encoding.hasKey("/Differences")) {
    QPDFObjectHandle base = encoding.getKey("/BaseEncoding");
    return IsPredefinedLatinEncoding(base);
  }
  return false;
}

bool AllFontsMapToUnicode(QPDF& q) {
  for (QPDFObjectHandle obj : q.getAllObjects()) {
    if (!obj.isDictionary() || !IsName(obj.getKey("/Type"), "/Font")) continue;
    QPDFObjectHandle subtype = obj.getKey("/Subtype");
    if (IsName(subtype, "/CIDFontType0") || IsName(subtype, "/CIDFontType2")) continue;  // read through Type0
    if (!FontMapsToUnicode(obj)) return false;
  }
  return true;
}

// Ghostscript's file, finished: the pdfaid entries checked (and the level set), the
// producer kept, an sRGB output intent put in the catalog.
bool Finish(const std::string& gsOutput, const TPdfAMode& mode, const std::string& producer,
            const std::string& profile, std::vector<uint8_t>& out) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("pdfa", gsOutput.data(), gsOutput.size());
  QPDFObjectHandle root = q.getRoot();
  QPDFObjectHandle metadata = root.getKey("/Metadata");
  if (!metadata.isStream()) return false;
  std::string xmp;
  {
    std::shared_ptr<Buffer> data = metadata.getStreamData(qpdf_dl_generalized);
    xmp.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  }
  // Ghostscript names level B; U is ours to claim once the fonts allow it.
  if (!HasXmpProperty(xmp, "pdfaid:part", std::to_string(mode.part)) ||
      !HasXmpProperty(xmp, "pdfaid:conformance", "B"))
    return false;
  if (mode.conformance == 'U') {
    if (!AllFontsMapToUnicode(q) || !SetXmpProperty(xmp, "pdfaid:conformance", "U")) return false;
  }
  // The producer goes into the XMP and the information dictionary alike, which
  // PDF/A wants to agree.
  const std::string kept = WithoutControlCharacters(producer);
  if (!kept.empty() && SetXmpProperty(xmp, "pdf:Producer", XmlEscape(kept))) {
    QPDFObjectHandle info = q.getTrailer().getKey("/Info");
    if (info.isDictionary()) info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(kept));
  }
  metadata.replaceStreamData(xmp, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());

  QPDFObjectHandle icc = QPDFObjectHandle::newStream(&q, profile);
  icc.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
  QPDFObjectHandle intent = QPDFObjectHandle::newDictionary();
  intent.replaceKey("/Type", QPDFObjectHandle::newName("/OutputIntent"));
  intent.replaceKey("/S", QPDFObjectHandle::newName("/GTS_PDFA1"));
  intent.replaceKey("/OutputConditionIdentifier", QPDFObjectHandle::newString(kOutputCondition));
  intent.replaceKey("/Info", QPDFObjectHandle::newString(kOutputCondition));
  intent.replaceKey("/RegistryName", QPDFObjectHandle::newString("http://www.color.org"));
  intent.replaceKey("/DestOutputProfile", icc);
  root.replaceKey("/OutputIntents", QPDFObjectHandle::newArray({q.makeIndirectObject(intent)}));

  QPDFWriter w(q);
  w.setOutputMemory();
  // PDF/A-1 stays within PDF 1.4: no object or cross-reference streams.
  if (mode.part == 1) w.setObjectStreamMode(qpdf_o_disable);
  w.write();
  std::shared_ptr<Buffer> buffer = w.getBufferSharedPointer();
  out.assign(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
  return true;
}

}  // namespace

bool PdfAModeFromNumber(int mode, TPdfAMode& out) {
  switch (mode) {
    case 2: out = {1, 'B'}; return true;
    case 201: out = {2, 'B'}; return true;
    case 202: out = {2, 'U'}; return true;
    case 301:
    case 302: out = {3, 'B'}; return true;
    case 303: out = {3, 'U'}; return true;
    default: return false;
  }
}

bool PdfAConverterAvailable() {
  std::string profile;
  return !process::FindProgram("gs").empty() && ReadWholeFile(kSrgbProfile, kMaxProfileBytes, profile) &&
         profile.size() > 40 && profile.compare(36, 4, "acsp") == 0;
}

bool ConvertToPdfA(const std::vector<uint8_t>& pdf, const TPdfAMode& mode, const std::string& producer,
                   std::vector<uint8_t>& out) {
  out.clear();
  std::string profile, gsOutput;
  if (!ReadWholeFile(kSrgbProfile, kMaxProfileBytes, profile)) return false;
  TWorkFolder folder;
  if (!folder.Ok() || !WriteWholeFile(folder / "in.pdf", pdf) || !RunGhostscript(folder, mode) ||
      !ReadWholeFile(folder / "out.pdf", UINTMAX_MAX, gsOutput))
    return false;
  try {
    if (Finish(gsOutput, mode, producer, profile, out)) return true;
  } catch (const std::exception&) {
  }
  out.clear();
  return false;
}

}  // namespace platform::pdf
