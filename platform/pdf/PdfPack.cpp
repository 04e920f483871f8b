/*
 * Loads, edits, draws on and renders PDF documents through one object that keeps a selected
 * document, font and image, while each document keeps its own selected page. Loaded and new
 * documents sit in one list and are worked on through the selection; directly opened ones sit in a
 * second list and are reached by handle. Drawing builds a page-sized PDF with cairo and lays it
 * over the selected page, while rendering takes a page raster from the document and passes it to
 * the image writer. Many failures come back as 0, some of them also leaving a code through Fail.
 */
#include "platform/pdf/PdfPack.h"

#include "platform/pdf/PdfPackDoc.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <fcntl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <poppler.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/imaging/ImagePack.h"
#include "platform/imaging/PartFiles.h"
#include "platform/pdf/PageRanges.h"
#include "platform/pdf/PdfPackDoc.h"
#include "platform/pdf/PdfPackMetafile.h"
#include "platform/pdf/PdfPackPdfA.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/String.h"

namespace platform::pdf {

using imaging::TBitmap24;
using imaging::TImageFormat;
using imaging::TImageIO;

namespace {

// Reads a regular file whole into bytes. On false, locked tells a file held by a writer from one
// that could not be opened or is no regular file, which the callers report as 401 and 411.
bool ReadFileDenyingWriters(const std::string& fileName, std::string& bytes, bool& locked) {
  locked = false;
  const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  // Like an open that denies writers: the kernel refuses a read lease while the file
  // is open for writing anywhere. Where leases cannot be had (files of other users,
  // file systems without them) the file is read as it is.
  if (fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
    // Only these two errors are taken as a writer holding the file; after any other refusal the
    // plain read below goes ahead.
    if (errno == EAGAIN || errno == EBUSY) {
      locked = true;
      close(fd);
      return false;
    }
  } else {
    fcntl(fd, F_SETLEASE, F_UNLCK);
  }
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  // read may deliver less than asked, so it is repeated until the buffer is full. An error or an
  // early end of file stops the loop, and the buffer is then cut to the bytes that arrived.
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  close(fd);  // drops the lock
  return true;
}

// One page's pixel memory serves every page of a run, and goes back when it ends.
struct PageMemoryKept {
  // Not owned: the document has to outlive this guard.
  TPdfPack::Doc* doc;
  ~PageMemoryKept() { doc->ReleasePageMemory(); }
};

bool IsMetafileType(int options) { return options == rtWmf || options == rtEmf || options == rtEmfPlus; }

// The page is first drawn to pixels, and the metafile is then made from that bitmap, so dpi
// decides how much detail it holds. If the drawing fails, the writer is not called.
bool RenderMetafile(TPdfPack::Doc& doc, double dpi, int page, int options, std::vector<uint8_t>& bytes) {
  TBitmap24 bmp;
  double sizePt[2] = {0, 0};
  return doc.RenderPage(page, dpi, bmp, sizePt) && WritePageMetafile(bmp, dpi, sizePt[0], sizePt[1], options, bytes);
}

// The result includes the dot, and a dot in a directory name does not count: "/tmp/page.tif" gives
// ".tif", while "/a.b/page" gives an empty text.
std::string ExtensionOf(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return fileName.substr(dot);
}

// Takes an index into kStandardNames and gives the family that is really drawn with, one for each
// group of four styles: 4 to 7, the Helvetica names, all give Liberation Sans. Weight and slant
// are worked out apart from this, in AddStandardFont.
std::string FamilyForStandardFont(int font) {
  if (font >= 0 && font <= 3) return "Liberation Mono";
  if (font >= 4 && font <= 7) return "Liberation Sans";
  if (font >= 8 && font <= 11) return "Liberation Serif";
  if (font == 12) return "DejaVu Sans";
  return "DejaVu Sans";
}

// The order carries meaning. Among the first twelve, the remainder of the index by 4 stands for
// regular, bold, slanted and bold slanted, and both AddStandardFont and FamilyForStandardFont
// count on it.
const char* const kStandardNames[14] = {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique",
                                        "Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
                                        "Helvetica-BoldOblique", "Times-Roman", "Times-Bold", "Times-Italic",
                                        "Times-BoldItalic", "Symbol", "ZapfDingbats"};

// Cairo's write callback. The closure is the vector to append to, and it must stay at the same
// address until the surface is finished.
cairo_status_t AppendToVector(void* closure, const unsigned char* data, unsigned int length) {
  auto* v = static_cast<std::vector<uint8_t>*>(closure);
  v->insert(v->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// A font face for drawing and measuring; FreeType faces live as long as the pack.
struct FontFaces {
  FT_Library library = nullptr;
  ~FontFaces() {
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

// Returns a reference the caller must destroy. A font file takes precedence over the family name,
// and bold and italic are then not applied; if the file cannot be opened as a font, the family
// name and both style flags are used instead.
cairo_font_face_t* CreateFace(const std::string& family, const std::string& fileName, bool bold, bool italic) {
  if (!fileName.empty()) {
    static FontFaces faces;
    // A failed start leaves the handle null, so this call falls back to the family name and the
    // next one tries again.
    if (faces.library == nullptr && FT_Init_FreeType(&faces.library) != 0) faces.library = nullptr;
    FT_Face face = nullptr;
    if (faces.library != nullptr && FT_New_Face(faces.library, fileName.c_str(), 0, &face) == 0) {
      cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
      static const cairo_user_data_key_t key{};
      // Cairo may hold on to the face in its own caches after the caller has let go, so the
      // FreeType face is freed only when cairo drops the last reference. The key is static because
      // cairo tells user data apart by the key's address.
      cairo_font_face_set_user_data(cf, &key, face, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
      return cf;
    }
  }
  return cairo_toy_font_face_create(family.c_str(), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                    bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

// CR, LF and CR LF each end one line, so "a\r\n\nb" gives "a", an empty line and "b". There is
// always at least one line, even for an empty text, and a closing line break adds an empty one.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  lines.push_back(line);
  return lines;
}

}  // namespace

// ---- documents ----

TPdfPack::TPdfPack() {
  // The font lookups that fall back to number 1 rely on this entry being there.
  FFonts.push_back(Font{"Liberation Sans", {}, false, false});  // font 1: the default Helvetica
}

// Defined here, where PdfPackDoc.h is included, because destroying the owned documents needs the
// complete Doc type.
TPdfPack::~TPdfPack() = default;

// Stores the code and returns 0 so that a caller can fail in one return statement. In the methods
// here only adding or opening a document clears the code; other successes, and failures that
// return a plain 0, leave an older one standing.
int TPdfPack::Fail(int code) {
  FLastError = code;
  return 0;
}

// The document is looked up by id on each call, so no pointer to a removed one is kept. The result
// is null when nothing is selected, and it stays valid while the list grows, since the list holds
// owning pointers and not the documents themselves.
TPdfPack::Doc* TPdfPack::Selected() {
  for (auto& d : FDocs)
    if (d->id == FSelected) return d.get();
  return nullptr;
}

// Takes ownership, makes the document the selected one and returns its id. Ids only count upwards,
// so the id of a removed document is not given out again. A document without pages starts with
// page 0, meaning none.
int TPdfPack::AddDoc(std::unique_ptr<Doc> doc) {
  doc->id = FNextId++;
  FSelected = doc->id;
  doc->selectedPage = doc->PageCount() > 0 ? 1 : 0;
  FDocs.push_back(std::move(doc));
  FLastError = 0;
  return FSelected;
}

int TPdfPack::LoadFromFile(const std::string& fileName, const std::string& password) {
  std::string bytes;
  bool locked = false;
  if (!ReadFileDenyingWriters(fileName, bytes, locked)) return Fail(locked ? 401 : 411);
  return LoadBytes(std::move(bytes), password);
}

// Shared by loading and direct opening, which differ only in the list the document joins. On
// failure it stores the error and returns null, and the lists and the selection stay as they were.
std::unique_ptr<TPdfPack::Doc> TPdfPack::ParseDoc(std::string bytes, const std::string& password) {
  auto doc = std::make_unique<Doc>();
  if (const int error = doc->Open(std::move(bytes), password); error != 0) {
    Fail(error);
    return nullptr;
  }
  return doc;
}

int TPdfPack::LoadFromStream(const std::vector<uint8_t>& bytes, const std::string& password) {
  return LoadBytes(std::string(bytes.begin(), bytes.end()), password);
}

// Returns 1 and not the id, unlike NewDocument; the loaded document is the selected one
// afterwards. A plain 0 is enough on failure because ParseDoc has already stored the code.
int TPdfPack::LoadBytes(std::string bytes, const std::string& password) {
  std::unique_ptr<Doc> doc = ParseDoc(std::move(bytes), password);
  if (!doc) return 0;
  AddDoc(std::move(doc));
  return 1;
}

// Reads the file just as LoadFromFile does, but returns a handle and leaves the selected document
// alone.
int TPdfPack::DAOpenFile(const std::string& fileName, const std::string& password) {
  std::string bytes;
  bool locked = false;
  if (!ReadFileDenyingWriters(fileName, bytes, locked)) return Fail(locked ? 401 : 411);
  return OpenBytes(std::move(bytes), password);
}

// Needs no path of its own: DAOpenFile opens the file for reading only and goes on with the bytes
// in memory.
int TPdfPack::DAOpenFileReadOnly(const std::string& fileName, const std::string& password) {
  return DAOpenFile(fileName, password);
}

int TPdfPack::DAOpenFromStream(const std::vector<uint8_t>& bytes, const std::string& password) {
  return OpenBytes(std::string(bytes.begin(), bytes.end()), password);
}

// Handles are counted apart from document ids and looked up only in FDirect, so one cannot stand
// in for the other.
int TPdfPack::OpenBytes(std::string bytes, const std::string& password) {
  std::unique_ptr<Doc> doc = ParseDoc(std::move(bytes), password);
  if (!doc) return 0;
  doc->id = FNextHandle++;
  FDirect.push_back(std::move(doc));
  FLastError = 0;
  return FDirect.back()->id;
}

// Closing destroys the document. A second close of the same handle gives 501, since handles are
// not reused.
int TPdfPack::DACloseFile(int fileHandle) {
  for (size_t i = 0; i < FDirect.size(); ++i)
    if (FDirect[i]->id == fileHandle) {
      FDirect.erase(FDirect.begin() + static_cast<ptrdiff_t>(i));
      return 1;
    }
  return Fail(501);
}

int TPdfPack::DAGetPageCount(int fileHandle) {
  for (auto& d : FDirect)
    if (d->id == fileHandle) return d->PageCount();
  return Fail(501);
}

int TPdfPack::NewDocument() {
  auto doc = std::make_unique<Doc>();
  doc->CreateEmpty();
  return AddDoc(std::move(doc));
}

// The selection changes only once the id has been found, so an unknown id leaves the former
// document selected.
int TPdfPack::SelectDocument(int documentId) {
  for (auto& d : FDocs)
    if (d->id == documentId) {
      FSelected = documentId;
      return 1;
    }
  return 0;
}

int TPdfPack::RemoveDocument(int documentId) {
  for (size_t i = 0; i < FDocs.size(); ++i)
    if (FDocs[i]->id == documentId) {
      FDocs.erase(FDocs.begin() + static_cast<ptrdiff_t>(i));
      // Removing the selected document hands the selection to the last one in the list: with 1, 2
      // and 3 loaded and 2 selected, 3 becomes the selected one. Removing another document leaves
      // the selection alone.
      if (FSelected == documentId) FSelected = FDocs.empty() ? 0 : FDocs.back()->id;
      return 1;
    }
  return 0;
}

// The whole output is built in memory before the file is opened, because opening it empties
// whatever was there. A failure to serialize (409) or to convert to PDF/A (403) therefore leaves
// an existing file untouched.
int TPdfPack::SaveToFile(const std::string& fileName) {
  Doc* d = Selected();
  if (d == nullptr) return 0;
  std::vector<uint8_t> bytes;
  if (!d->Serialize(bytes)) return Fail(409);
  TPdfAMode mode;
  // A number that names no PDF/A mode makes this false, and the document is then saved as plain
  // PDF.
  if (PdfAModeFromNumber(FPdfAMode, mode)) {
    std::vector<uint8_t> pdfa;
    if (!ConvertToPdfA(bytes, mode, GetInformation(6), pdfa)) return Fail(403);
    bytes.swap(pdfa);
  }
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) return Fail(403);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closed before the stream is tested, so that an error in writing out the last buffered bytes is
  // noticed too.
  out.close();
  return out ? 1 : Fail(403);
}

// Key 0 is the PDF version and 1 to 6 are entries of the information dictionary. An absent entry,
// one that is not a string and a dictionary that cannot be read all give an empty text, so callers
// cannot tell these from an entry that is empty.
std::string TPdfPack::GetInformation(int key) {
  Doc* d = Selected();
  if (d == nullptr) return {};
  if (key == 0) return d->Version();
  // Slot 0 only keeps the names in line with their numbers, as key 0 has been answered above.
  static const char* const kKeys[7] = {"", "/Author", "/Title", "/Subject", "/Keywords", "/Creator", "/Producer"};
  if (key < 1 || key > 6) return {};
  try {
    QPDFObjectHandle info = d->Qpdf().getTrailer().getKey("/Info");
    if (info.isDictionary() && info.getKey(kKeys[key]).isString()) return info.getKey(kKeys[key]).getUTF8Value();
  } catch (const std::exception&) {
  }
  return {};
}

int TPdfPack::SetInformation(int key, const std::string& value) {
  Doc* d = Selected();
  if (d == nullptr) return 0;
  if (key == 0) {
    // The version is no entry of the information dictionary, so it is kept on the document as an
    // override.
    d->versionOverride = value;
    d->Changed();
    return 1;
  }
  static const char* const kKeys[7] = {"", "/Author", "/Title", "/Subject", "/Keywords", "/Creator", "/Producer"};
  if (key < 1 || key > 6) return Fail(202);
  try {
    QPDF& q = d->Qpdf();
    QPDFObjectHandle trailer = q.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
      // A document without an information dictionary gets one on the first write. It is made an
      // indirect object because the PDF format expects the trailer to refer to it.
      info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
      trailer.replaceKey("/Info", info);
    }
    info.replaceKey(kKeys[key], QPDFObjectHandle::newUnicodeString(value));
  } catch (const std::exception&) {
    return Fail(201);
  }
  d->Changed();
  return 1;
}

// ---- pages ----

int TPdfPack::PageCount() {
  Doc* d = Selected();
  return d != nullptr ? d->PageCount() : 0;
}

// Pages count from 1. A number out of range gives 0 and keeps the former page selected.
int TPdfPack::SelectPage(int page) {
  Doc* d = Selected();
  if (d == nullptr || page < 1 || page > d->PageCount()) return 0;
  d->selectedPage = page;
  return 1;
}

int TPdfPack::SelectedPage() {
  Doc* d = Selected();
  return d != nullptr ? d->selectedPage : 0;
}

// The box holds left, bottom, right and top, so 0 0 612 792 gives a width of 612. A result of 0
// means there is no document or no box to measure.
double TPdfPack::PageWidth() {
  Doc* d = Selected();
  double box[4];
  if (d == nullptr || !d->PageBox(d->selectedPage, box)) return 0;
  return box[2] - box[0];
}

double TPdfPack::PageHeight() {
  Doc* d = Selected();
  double box[4];
  if (d == nullptr || !d->PageBox(d->selectedPage, box)) return 0;
  return box[3] - box[1];
}

int TPdfPack::PageRotation() {
  Doc* d = Selected();
  if (d == nullptr || d->selectedPage < 1) return 0;
  try {
    // getAttribute also finds a /Rotate inherited from the page tree; false tells it not to copy a
    // shared value into the page, as this is only a read. The number comes back as written, so -90
    // is not turned into 270.
    QPDFObjectHandle r = d->Page(d->selectedPage).getAttribute("/Rotate", false);
    return r.isInteger() ? r.getIntValueAsInt() : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

int TPdfPack::SetPageDimensions(double width, double height) {
  Doc* d = Selected();
  if (d == nullptr || d->selectedPage < 1 || width <= 0 || height <= 0) return 0;
  try {
    QPDFPageObjectHelper page = d->Page(d->selectedPage);
    QPDFObjectHandle box = QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, width, height));
    page.getObjectHandle().replaceKey("/MediaBox", box);
    // The page's own /CropBox would go on limiting the visible area to its former bounds, so it
    // goes together with the old size.
    page.getObjectHandle().removeKey("/CropBox");
  } catch (const std::exception&) {
    return Fail(kErrorDamaged);  // the object model could not be read
  }
  d->Changed();
  return 1;
}

int TPdfPack::NewPage() {
  Doc* d = Selected();
  if (d == nullptr) return 0;
  // The fallback size when no page is selected. Otherwise only the width and height of the
  // selected page carry over: a box of 10 10 210 310 gives a new page of 200 by 300.
  double box[4] = {0, 0, 612, 792};
  if (d->selectedPage >= 1) d->PageBox(d->selectedPage, box);
  try {
    d->AddBlankPage(box[2] - box[0], box[3] - box[1]);
  } catch (const std::exception&) {
    return Fail(kErrorDamaged);
  }
  d->selectedPage = d->PageCount();
  return d->selectedPage;
}

int TPdfPack::DeletePages(int startPage, int pageCount) {
  Doc* d = Selected();
  if (d == nullptr || startPage < 1 || pageCount < 1 || startPage > d->PageCount()) return 0;
  try {
    QPDFPageDocumentHelper pages(d->Qpdf());
    // The list is taken before the first removal, so p keeps meaning the original page number
    // while pages disappear.
    std::vector<QPDFPageObjectHelper> all = pages.getAllPages();
    // A count reaching past the end is cut short: with 5 pages, a start of 4 and a count of 10
    // remove pages 4 and 5.
    const int last = std::min(static_cast<int>(all.size()), startPage + pageCount - 1);
    for (int p = startPage; p <= last; ++p) pages.removePage(all[static_cast<size_t>(p - 1)]);
  } catch (const std::exception&) {
    return Fail(kErrorDamaged);
  }
  d->Changed();
  // Keeps the page number where it still exists and otherwise moves to the last page. Once all
  // pages are gone this gives 0, meaning none.
  d->selectedPage = std::min(std::max(1, d->selectedPage), d->PageCount());
  return d->PageCount();
}

// Appends pages of another loaded document to the selected one. The whole request is checked
// before anything is copied, so a bad range text leaves the target unchanged. A page named twice
// is added twice.
int TPdfPack::CopyPageRanges(int sourceDocumentId, const std::string& ranges) {
  Doc* target = Selected();
  Doc* source = nullptr;
  for (auto& d : FDocs)
    if (d->id == sourceDocumentId) source = d.get();
  if (target == nullptr || source == nullptr || source == target) return 0;
  std::vector<int> pages;
  const int count = source->PageCount();
  // Every item must name pages of the source, in the order wanted.
  bool valid = true;
  try {
    ReadPageRanges(platform::Utf8ToString(ranges), count, [&](const TPageRun& run) {
      // Items are refused here, not clamped or swapped: with 4 source pages, both "3-1" and "2-9"
      // fail. The reader cannot be stopped early, so once valid is false it stays false and later
      // items add nothing.
      valid = valid && run.First >= 1 && run.First <= run.Last && run.Last <= count;
      for (int p = run.First; valid && p <= run.Last; ++p) pages.push_back(p);
    });
  } catch (const platform::EConvertError&) {
    valid = false;
  }
  if (!valid) return Fail(412);
  try {
    QPDFPageDocumentHelper targetPages(target->Qpdf());
    std::vector<QPDFPageObjectHelper> sourcePages = QPDFPageDocumentHelper(source->Qpdf()).getAllPages();
    for (int p : pages) targetPages.addPage(sourcePages.at(static_cast<size_t>(p - 1)), false);
    // qpdf may read the streams of copied pages from their source as late as the moment the target
    // is written, so the target shares ownership of the source model in case that document is
    // removed first.
    target->keepAlive.push_back(source->Model());
  } catch (const std::exception&) {
    return Fail(409);
  }
  target->Changed();
  return 1;
}

// ---- rendering ----

bool TPdfPack::RenderToBitmapFile(Doc& doc, double dpi, int page, int options, const std::string& fileName,
                                  int& result) {
  // The outcome goes out through result: 1 for a saved page, 2 when the file cannot be opened for
  // writing, 0 when drawing or saving failed. The return value is true only for 1.
  result = 0;
  const std::unique_ptr<TPageRaster> raster = doc.RenderPageRaster(page, dpi);
  if (!raster) {
    Fail(kErrorDamaged);  // a page too large to draw, or one the document only claims
    return false;
  }
  // Written straight from the rendered surface, which is dropped after the save.
  TImageIO io(raster->View(), imaging::TPixelUse::Consume);
  // The file stores a whole number of dots per inch, while the page itself was drawn at the exact
  // dpi.
  io.Params.DpiX = io.Params.DpiY = static_cast<int>(std::lround(dpi));
  TImageFormat format = TImageFormat::Bmp;
  switch (options) {
    case rtJpeg: format = TImageFormat::Jpeg; break;
    case rtPng: format = TImageFormat::Png; break;
    case rtGif: format = TImageFormat::Gif; break;
    case rtTiff: format = TImageFormat::Tiff; break;
    default: break;
  }
  {
    // Opening for appending tests that the file can be written without emptying one that exists.
    // The surrounding block closes it again before the image writer opens the same name.
    std::ofstream probe(fileName, std::ios::binary | std::ios::app);
    if (!probe) {
      Fail(kErrorOutput);
      result = 2;
      return false;
    }
  }
  io.SaveToFile(fileName, format);
  if (io.Aborted) {
    std::remove(fileName.c_str());  // no half-written page stays behind
    Fail(kErrorOutput);
  }
  result = io.Aborted ? 0 : 1;
  return !io.Aborted;
}

// Gives 1 on success, and on all three ways of writing gives 2 when the output file cannot be
// opened; other failures give 0. For EPS the dpi plays no part.
int TPdfPack::RenderPageToFile(double dpi, int page, int options, const std::string& fileName) {
  Doc* d = Selected();
  if (d == nullptr || page < 1 || page > d->PageCount()) return Fail(kErrorPageRange);
  if (options == rtEps) {
    std::ofstream probe(fileName, std::ios::binary | std::ios::trunc);
    if (!probe) {
      Fail(kErrorOutput);
      return 2;
    }
    // RenderPageToEps gets only the name and does the writing itself, so the test stream is closed
    // first.
    probe.close();
    return d->RenderPageToEps(page, fileName) ? 1 : Fail(kErrorDamaged);
  }
  if (IsMetafileType(options)) {
    // The metafile is completed in memory before the file is opened, so a page that cannot be
    // drawn creates no file.
    std::vector<uint8_t> bytes;
    if (!RenderMetafile(*d, dpi, page, options, bytes)) return 0;
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) return 2;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out) return 1;
    std::remove(fileName.c_str());  // no half-written page stays behind
    return 0;
  }
  int result = 0;
  RenderToBitmapFile(*d, dpi, page, options, fileName, result);
  return result;
}

// Writes one file for each page. The ends may come in either order and are cut to the pages that
// exist; if none remain, nothing is written and the result is 1. The first page that fails stops
// the run and its result is returned, with the files written before it left in place.
int TPdfPack::RenderDocumentToFile(double dpi, int startPage, int endPage, int options, const std::string& fileName) {
  Doc* d = Selected();
  if (d == nullptr) return 0;
  if (startPage > endPage) std::swap(startPage, endPage);
  startPage = std::max(startPage, 1);
  endPage = std::min(endPage, d->PageCount());
  const PageMemoryKept kept{d};
  // For page 3, "out%p.png" and "out.png" both become "out3.png", and "out" becomes "out3". Only
  // the first "%p" is replaced.
  const size_t marker = fileName.find("%p");
  const std::string ext = ExtensionOf(fileName);
  const size_t extAt = ext.empty() ? std::string::npos : fileName.find(ext);
  for (int p = startPage; p <= endPage; ++p) {
    std::string name;
    const std::string num = std::to_string(p);
    if (marker != std::string::npos)
      name = fileName.substr(0, marker) + num + fileName.substr(marker + 2);
    else if (extAt != std::string::npos)
      name = fileName.substr(0, extAt) + num + fileName.substr(extAt);
    else
      name = fileName + num;
    const int r = RenderPageToFile(dpi, p, options, name);
    if (r != 1) return r;
  }
  return 1;
}

// Offers only the metafile types and BMP; other types give 0. The stream is emptied before any
// check, so an early return does not leave old bytes in it.
int TPdfPack::RenderPageToStream(double dpi, int page, int options, std::vector<uint8_t>& stream) {
  stream.clear();
  Doc* d = Selected();
  if (d == nullptr || page < 1 || page > d->PageCount()) return 0;
  if (IsMetafileType(options)) return RenderMetafile(*d, dpi, page, options, stream) ? 1 : 0;
  if (options != rtBmp) return 0;
  const std::unique_ptr<TPageRaster> raster = d->RenderPageRaster(page, dpi);
  if (!raster) return 0;
  TImageIO io(raster->View(), imaging::TPixelUse::Keep);
  io.Params.DpiX = io.Params.DpiY = static_cast<int>(std::lround(dpi));
  io.SaveToStreamBMP(stream);
  return io.Aborted ? 0 : 1;
}

int TPdfPack::RenderAsMultipageTIFFToFile(double dpi, const std::string& pageRanges, int imageOptions,
                                          int outputOptions, const std::string& fileName) {
  (void)outputOptions;
  Doc* d = Selected();
  if (d == nullptr) return 0;
  const int count = d->PageCount();
  // The pages of each item that the document has, in the order wanted.
  std::vector<int> pages;
  try {
    ReadPageRanges(platform::Utf8ToString(pageRanges), count, [&](const TPageRun& run) {
      // Unlike CopyPageRanges, this cuts items to the pages that exist: with 5 pages, "4-9" gives
      // 4 and 5, while "7" and "3-1" give nothing. Only an empty total is refused.
      for (int p = std::max(run.First, 1); p <= std::min(run.Last, count); ++p) pages.push_back(p);
    });
  } catch (const platform::EConvertError&) {
    return Fail(412);
  }
  if (pages.empty()) return Fail(412);
  imaging::SweepPartFilesOnce(fileName);
  // Pages collect in a work file that takes the wanted name only after the last one is written, so
  // a failure midway does not touch an earlier file of that name.
  const std::string work = imaging::PartFileName(fileName);
  std::remove(work.c_str());
  const PageMemoryKept kept{d};
  int index = 0;
  for (int p : pages) {
    const std::unique_ptr<TPageRaster> raster = d->RenderPageRaster(p, dpi);
    if (!raster) {
      std::remove(work.c_str());
      return 0;
    }
    TImageIO io(raster->View(), imaging::TPixelUse::Keep);
    io.Params.DpiX = io.Params.DpiY = static_cast<int>(std::lround(dpi));
    // Counts the pages written so far and is not the page number: for "5,2" page 5 has index 0 and
    // starts the file, and page 2 is inserted at index 1.
    io.Params.ImageIndex = index;
    if (imageOptions == 1) {
      // The 1-bit writer thresholds at the middle as it goes.
      io.Params.BitsPerSample = 1;
      io.Params.SamplesPerPixel = 1;
      // Group 4 fax coding knows only black and white pixels, so it depends on the two settings
      // above.
      io.Params.Compression = imaging::TTiffCompression::G4Fax;
    }
    if (index == 0)
      io.SaveToFile(work, TImageFormat::Tiff);
    else
      io.InsertToFileTIFF(work);
    if (io.Aborted) {
      std::remove(work.c_str());
      return Fail(403);
    }
    ++index;
  }
  if (std::rename(work.c_str(), fileName.c_str()) != 0) {
    std::remove(work.c_str());
    return Fail(403);
  }
  return 1;
}

// ---- drawing ----

int TPdfPack::AddImageFromStream(const std::vector<uint8_t>& bytes, int options) {
  (void)options;
  Doc* d = Selected();
  if (d == nullptr) return 0;
  auto bmp = std::make_shared<TBitmap24>();
  TImageIO io(bmp.get());
  io.LoadFromStream(bytes);
  if (io.Aborted || bmp->Empty()) return 0;
  // The set bitmap is what later tells DrawImage to paint pixels and not to play a metafile. The
  // size is in pixels here.
  d->images.push_back({bmp, {}, static_cast<double>(bmp->Width()), static_cast<double>(bmp->Height())});
  FSelectedImage = static_cast<int>(d->images.size());
  return FSelectedImage;
}

int TPdfPack::SelectImage(int imageId) {
  Doc* d = Selected();
  if (d == nullptr || imageId < 1 || imageId > static_cast<int>(d->images.size())) return 0;
  FSelectedImage = imageId;
  return 1;
}

namespace {

// The picture Id (from 1) of the document, none when there is none.
const TPdfPack::Doc::Image* PictureOf(TPdfPack::Doc* d, int Id) {
  // The selected image number belongs to the pack but the images to a document, so after another
  // document is selected the number may lie beyond its list.
  if (d == nullptr || Id < 1 || Id > static_cast<int>(d->images.size())) return nullptr;
  return &d->images[static_cast<size_t>(Id - 1)];
}

}  // namespace

double TPdfPack::ImageWidth() {
  const Doc::Image* image = PictureOf(Selected(), FSelectedImage);
  return image ? image->width : 0;
}

double TPdfPack::ImageHeight() {
  const Doc::Image* image = PictureOf(Selected(), FSelectedImage);
  return image ? image->height : 0;
}

// Draws one page-sized cairo PDF and lays it over the selected page.
int TPdfPack::DrawOverlay(const std::vector<uint8_t>& pdf) {
  // A document without pages has page 0 selected and is turned down here.
  Doc* d = Selected();
  if (d == nullptr || d->selectedPage < 1) return 0;
  return d->Overlay(d->selectedPage, pdf) ? 1 : 0;
}

namespace {

// A cairo PDF of one page that collects in bytes. Cairo holds the address of bytes, so the object
// must not be copied or moved while drawing. Finish has to be called exactly once, since nothing
// else releases the context and the surface.
struct OverlaySurface {
  std::vector<uint8_t> bytes;
  cairo_surface_t* surface;
  cairo_t* cr;
  // Needed to turn positions over: PDF measures y upwards from the bottom edge, cairo downwards
  // from the top.
  double height;
  OverlaySurface(double w, double h) : height(h) {
    surface = cairo_pdf_surface_create_for_stream(AppendToVector, &bytes, w, h);
    cr = cairo_create(surface);
  }
  // Cairo writes the end of the PDF only when the surface is finished, so bytes is no complete
  // file before that. The returned reference is valid only as long as this object.
  std::vector<uint8_t>& Finish() {
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return bytes;
  }
};

}  // namespace

// Places the selected picture with its upper left corner at left, top, in the coordinates of the
// page's media box with y pointing up. It is stretched to width by height without regard to its
// own proportions. A picture without a bitmap is a metafile and takes the first branch.
int TPdfPack::DrawImage(double left, double top, double width, double height) {
  Doc* d = Selected();
  const Doc::Image* picture = PictureOf(d, FSelectedImage);
  if (picture == nullptr || width <= 0 || height <= 0) return 0;
  double box[4];
  if (!d->MediaBox(d->selectedPage, box)) return 0;
  if (!picture->bitmap) {
    // A metafile: its drawing, played onto a page of this page's size, is laid over it.
    const double pageWidth = box[2] - box[0], pageHeight = box[3] - box[1];
    std::vector<uint8_t> pdf;
    // The player is a pair of replaceable functions that may be unset, in which case a metafile
    // cannot be drawn.
    if (!MetafilePlayer.Page ||
        !MetafilePlayer.Page(picture->metafile, pageWidth, pageHeight, left - box[0], pageHeight - (top - box[1]),
                             width, height, pdf))
      return 0;
    return DrawOverlay(pdf);
  }
  const TBitmap24& bmp = *picture->bitmap;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bmp.Width(), bmp.Height());
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return 0;
  }
  // Cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards;
  // without them it may work from stale contents.
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < bmp.Height(); ++y) {
    const uint8_t* src = bmp.ScanLine(y);
    // Rows are found by cairo's own stride, which may be larger than four bytes for each pixel.
    auto* dst = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
    // The bitmap stores blue, green, red, while cairo wants one 32-bit value with red highest: the
    // bytes 10 20 30 (hex) become FF302010.
    for (int x = 0; x < bmp.Width(); ++x)
      dst[x] = 0xFF000000u | (uint32_t{src[x * 3 + 2]} << 16) | (uint32_t{src[x * 3 + 1]} << 8) | src[x * 3];
  }
  cairo_surface_mark_dirty(image);
  OverlaySurface o(box[2] - box[0], box[3] - box[1]);
  // With the box starting at 0 and a height of 792, a top of 700 lands 92 below cairo's upper
  // edge. The shift comes before the scaling so that it is measured in page units and not in image
  // pixels.
  cairo_translate(o.cr, left - box[0], o.height - (top - box[1]));
  cairo_scale(o.cr, width / bmp.Width(), height / bmp.Height());
  cairo_set_source_surface(o.cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(o.cr), CAIRO_FILTER_GOOD);
  cairo_paint(o.cr);
  // The context still holds its own reference to the image as its source, so this one can go
  // before the PDF is finished.
  cairo_surface_destroy(image);
  return DrawOverlay(o.Finish());
}

int TPdfPack::AddStandardFont(int standardFont) {
  if (standardFont < 0 || standardFont > 13) return 0;
  // Index 7 leaves a remainder of 3 and is both bold and italic; the two symbol fonts from 12 on
  // have no styles.
  const bool bold = standardFont < 12 && (standardFont % 4 == 1 || standardFont % 4 == 3);
  const bool italic = standardFont < 12 && (standardFont % 4 == 2 || standardFont % 4 == 3);
  FFonts.push_back(Font{FamilyForStandardFont(standardFont), {}, bold, italic});
  // The entry carries two names parted by a line break, such as "Liberation Sans" and then
  // "Helvetica-Bold". SetFont draws with the first and FontName reports the second.
  FFonts.back().family += std::string("\n") + kStandardNames[standardFont];
  FSelectedFont = static_cast<int>(FFonts.size());
  return FSelectedFont;
}

int TPdfPack::AddTrueTypeFont(const std::string& fontName, int embed) {
  (void)embed;
  // Only an empty name is refused. Whether such a font is installed is not checked here, and cairo
  // chooses a match when the text is drawn or measured.
  if (fontName.empty()) return 0;
  FFonts.push_back(Font{fontName, {}, false, false});
  FSelectedFont = static_cast<int>(FFonts.size());
  return FSelectedFont;
}

// Opens the font just long enough to learn its family name and to see that FreeType can read it.
// CreateFace opens the file again for each drawing or measuring call, so the file has to stay
// where it is; without it the family name is used.
int TPdfPack::AddTrueTypeFontFromFile(const std::string& fileName) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return 0;
  FT_Face face = nullptr;
  std::string family;
  if (FT_New_Face(lib, fileName.c_str(), 0, &face) == 0) {
    family = face->family_name != nullptr ? face->family_name : "";
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  if (family.empty()) return 0;
  FFonts.push_back(Font{family, fileName, false, false});
  FSelectedFont = static_cast<int>(FFonts.size());
  return FSelectedFont;
}

int TPdfPack::SelectFont(int fontId) {
  if (fontId < 1 || fontId > static_cast<int>(FFonts.size())) return 0;
  FSelectedFont = fontId;
  return 1;
}

std::string TPdfPack::FontName() {
  // A selection below 1 means no font has been chosen, and font 1 stands in for it, as in the
  // drawing methods.
  const int id = FSelectedFont >= 1 ? FSelectedFont : 1;
  const std::string& family = FFonts[static_cast<size_t>(id - 1)].family;
  const size_t nl = family.find('\n');
  return nl == std::string::npos ? family : family.substr(nl + 1);
}

// In the drawing methods 1 centres and 2 aligns to the right; any other value is accepted too and
// acts as left.
int TPdfPack::SetTextAlign(int align) {
  FTextAlign = align;
  return 1;
}

int TPdfPack::SetTextSize(double size) {
  if (size <= 0) return 0;
  FTextSize = size;
  return 1;
}

namespace {

void SetFont(cairo_t* cr, const std::string& familyLine, const std::string& fileName, bool bold, bool italic,
             double size) {
  // Without a line break find gives npos, and the whole text is taken as the family.
  const std::string family = familyLine.substr(0, familyLine.find('\n'));
  cairo_font_face_t* face = CreateFace(family, fileName, bold, italic);
  cairo_set_font_face(cr, face);
  // The context keeps its own reference, so the one from CreateFace is given back here.
  cairo_font_face_destroy(face);
  cairo_set_font_size(cr, size);
}

// Measures how far the pen moves and not the inked area, so blanks count as well. The font and
// size must be set on the context first.
double Advance(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t ext{};
  cairo_text_extents(cr, text.c_str(), &ext);
  return ext.x_advance;
}

}  // namespace

double TPdfPack::GetTextWidth(const std::string& text) {
  // A one-pixel surface is enough, as cairo needs a context to measure with but nothing is drawn
  // on it.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(s);
  const Font& f = FFonts[static_cast<size_t>((FSelectedFont >= 1 ? FSelectedFont : 1) - 1)];
  SetFont(cr, f.family, f.fileName, f.bold, f.italic, FTextSize);
  const double w = Advance(cr, text);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return w;
}

int TPdfPack::DrawText(double x, double y, const std::string& text) {
  Doc* d = Selected();
  double box[4];
  if (d == nullptr || !d->MediaBox(d->selectedPage, box)) return 0;
  OverlaySurface o(box[2] - box[0], box[3] - box[1]);
  const Font& f = FFonts[static_cast<size_t>((FSelectedFont >= 1 ? FSelectedFont : 1) - 1)];
  SetFont(o.cr, f.family, f.fileName, f.bold, f.italic, FTextSize);
  const double w = Advance(o.cr, text);
  // For a text 80 wide at x 300, centring starts it at 260 and right alignment at 220. The y
  // position is the baseline, not the top of the letters.
  const double dx = FTextAlign == 1 ? -w / 2 : FTextAlign == 2 ? -w : 0;
  cairo_move_to(o.cr, x - box[0] + dx, o.height - (y - box[1]));
  cairo_show_text(o.cr, text.c_str());
  return DrawOverlay(o.Finish());
}

// Wraps each line of the text by itself and draws the resulting lines downwards from y, the
// baseline of the first. The alignment works inside the column from x to x plus width.
int TPdfPack::DrawWrappedText(double x, double y, double width, const std::string& text) {
  Doc* d = Selected();
  double box[4];
  if (d == nullptr || !d->MediaBox(d->selectedPage, box)) return 0;
  OverlaySurface o(box[2] - box[0], box[3] - box[1]);
  const Font& f = FFonts[static_cast<size_t>((FSelectedFont >= 1 ? FSelectedFont : 1) - 1)];
  SetFont(o.cr, f.family, f.fileName, f.bold, f.italic, FTextSize);
  std::vector<std::string> out;
  const double blank = Advance(o.cr, " ");
  for (const std::string& line : SplitLines(text)) {
    std::string current;
    double running = 0;
    std::stringstream words(line);
    std::string word;
    bool any = false;
    size_t start = 0;
    (void)words;
    // Words are added as long as they fit: with a width of 100, a blank of 5 and words of 40, 50
    // and 30, the first two make 95 and the third opens a new line. Runs of blanks shrink to one,
    // and a word wider than the column gets a line to itself and is not broken.
    while (start <= line.size()) {
      size_t end = line.find(' ', start);
      if (end == std::string::npos) end = line.size();
      word = line.substr(start, end - start);
      start = end + 1;
      if (word.empty()) continue;
      const double ww = Advance(o.cr, word);
      if (!any) {
        current = word;
        running = ww;
        any = true;
      } else if (running + blank + ww > width) {
        out.push_back(current);
        current = word;
        running = ww;
      } else {
        current += " " + word;
        running += blank + ww;
      }
    }
    // Also done when the line had no words, so empty lines in the text keep their height.
    out.push_back(current);
  }
  double baseline = o.height - (y - box[1]);
  for (const std::string& line : out) {
    // The finished line is measured as a whole, since the running sum served only to decide where
    // to wrap.
    const double w = Advance(o.cr, line);
    const double dx = FTextAlign == 1 ? (width - w) / 2 : FTextAlign == 2 ? width - w : 0;
    cairo_move_to(o.cr, x - box[0] + dx, baseline);
    cairo_show_text(o.cr, line.c_str());
    // At a text size of 10 each line sits 12 below the one before. The bottom edge of the page
    // does not stop the loop.
    baseline += FTextSize * 1.2;
  }
  return DrawOverlay(o.Finish());
}

// Deliberately the font and paint options change nothing: text is always kept as text
// with its fonts embedded, and shapes as vector drawing.
int TPdfPack::ImportEMFFromStream(const std::vector<uint8_t>& stream, int, int) {
  Doc* d = Selected();
  // Both functions are required up front, as a picture that could be measured but not played could
  // be added and then never drawn.
  if (d == nullptr || !MetafilePlayer.Size || !MetafilePlayer.Page) return 0;
  double width = 0, height = 0;
  // Written as a negated test so that a size that is not a number is refused too, which a check
  // for zero or less would let through.
  if (!MetafilePlayer.Size(stream, width, height) || !(width > 0 && height > 0)) return 0;
  // The missing bitmap marks the picture as a metafile, and its bytes are kept so that DrawImage
  // can play them at the size asked for.
  d->images.push_back({nullptr, stream, width, height});
  FSelectedImage = static_cast<int>(d->images.size());
  return FSelectedImage;
}

// Only stores the mode; the conversion happens in SaveToFile. A mode is accepted only while the
// converter is available, and a refused one leaves the former setting in force.
int TPdfPack::SetPDFAMode(int mode) {
  TPdfAMode parsed;
  if (!PdfAModeFromNumber(mode, parsed) || !PdfAConverterAvailable()) return 0;
  FPdfAMode = mode;
  return 1;
}

}  // namespace platform::pdf
