// Writing a PDF file in memory with the export engine's writer beside qpdf's writer
// (QPDFWriter), each building its own objects from the same data and writing them:
//  - 10,000 small dictionaries (a link annotation's keys) referenced from the catalog,
//    as version 1.4 with a cross-reference table and as 1.5 with object streams (ours
//    packs every dictionary into one object stream, qpdf one per 100 objects);
//  - one 50 MB content-like stream deflated at level 7 on both sides.
// Each file has one empty page. The counter "bytes" is the file's size.
#include <benchmark/benchmark.h>

#ifndef POINTERHOLDER_TRANSITION
// It has to stand before the first qpdf header, and the guard leaves a value given on the
// compiler's command line in force.
#define POINTERHOLDER_TRANSITION 4  // qpdf: no PointerHolder compatibility
#endif
#include <cstdint>
#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfCatalog.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfWrite.h"
#include "tarnel/PdfXref.h"

namespace {

constexpr int kSmallObjects = 10000;
// 50 x 1,048,576 = 52,428,800 bytes, the exact length of StreamText and the figure behind the
// bytes-per-second rates.
constexpr size_t kStreamBytes = 50u << 20;
// Only the qpdf side reads this constant, so changing it here does not move the engine's own
// level, and the two would no longer compare like with like.
constexpr int kDeflateLevel = 7;
// 5 March 2024, as a fixed date keeps both files the same from run to run.
constexpr double kDate = 45356.5;

// Path operators with two-decimal coordinates, as a page's drawing looks.
const std::string& StreamText() {
  // Built on the first call and kept for the whole process, so both sides write the same bytes.
  static const std::string text = [] {
    std::string s;
    // A pass of the loop adds at most 50 bytes (three pairs of up to 16 and the two of "S\n"), so
    // the 64 spare bytes cover the overshoot without a reallocation.
    s.reserve(kStreamBytes + 64);
    uint32_t x = 12345;
    auto next = [&] {
      // Unsigned arithmetic wraps at 32 bits by definition. The low eight bits are dropped because
      // they repeat after short periods in such a generator.
      x = x * 1103515245u + 12345u;
      return (x >> 8) % 60000;
    };
    while (s.size() < kStreamBytes) {
      for (const char* op : {" m ", " l ", " l "}) {
        // The declarators are evaluated in order, so a always takes the earlier number. From the
        // seed 12345 the first a is 24438, written as 244.38.
        const uint32_t a = next(), b = next();
        s += std::to_string(a / 100) + '.' + std::to_string(a % 100) + ' ' + std::to_string(b / 100) + '.' +
             std::to_string(b % 100) + op;
      }
      s += "S\n";
    }
    // Cuts the overshoot off, possibly in the middle of an operator; the text is only compressed
    // here, never drawn.
    s.resize(kStreamBytes);
    return s;
  }();
  return text;
}

// --- ours ---

tarnel::TPdfPage* AddPage(tarnel::TPdfDocument& Doc) {
  using namespace tarnel;
  // An A4 page without a content stream of its own.
  TPdfPage* page = Doc.Xref()->Add(std::make_unique<TPdfPage>(&Doc));
  page->AddItem("Type", std::string_view("Page"));
  page->AddItem("Parent", Doc.CurrentPages());
  page->Add("Resources", std::make_unique<TPdfDictionary>(Doc.Xref()));
  AddPageKid(Doc.CurrentPages(), page);
  // This page is put together by hand and not by the document's own AddPage, so the canvas is
  // pointed at it here.
  Doc.Canvas()->SetPage(page);
  return page;
}

size_t SaveOurs(tarnel::TPdfDocument& Doc) {
  Doc.Info()->SetCreationDate(kDate);
  platform::TMemoryStream out;
  Doc.SaveToStream(out, kDate);
  return out.Bytes().size();
}

size_t OursSmallObjects(tarnel::TPdfFileFormat Format) {
  using namespace tarnel;
  TPdfDocument doc;
  doc.SetFileFormat(Format);
  AddPage(doc);
  // The cross-reference table takes ownership, and the returned plain pointer serves to fill the
  // array and to hang it on the catalog.
  TPdfArray* list = doc.Xref()->Add(std::make_unique<TPdfArray>(doc.Xref()));
  doc.Root()->Data()->AddItem("Extra", list);
  for (int i = 0; i < kSmallObjects; ++i) {
    TPdfDictionary* d = doc.Xref()->Add(std::make_unique<TPdfDictionary>(doc.Xref()));
    d->AddItem("Type", std::string_view("Annot"));
    d->AddItem("Subtype", std::string_view("Link"));
    // Keeps the rectangles within the page's height: i = 805 gives y = 5 and a top of 25, and the
    // largest y, 799, gives 819 of 842.
    const int32_t y = i % 800;
    // Rect and Border belong to the dictionary itself, so each pass registers one object and not
    // three.
    d->Add("Rect", std::make_unique<TPdfArray>(doc.Xref(), std::initializer_list<int32_t>{20, y, 120, y + 20}));
    d->Add("Border", std::make_unique<TPdfArray>(doc.Xref(), std::initializer_list<int32_t>{0, 0, 0}));
    d->AddItem("F", 4);
    d->AddItem("N", i);
    d->AddItemText("T", "Item " + std::to_string(i));
    list->AddItem(d);
  }
  return SaveOurs(doc);
}

size_t OursBigStream() {
  using namespace tarnel;
  TPdfDocument doc;
  TPdfDictionary* page = AddPage(doc);
  TPdfStream* content = doc.Xref()->Add(std::make_unique<TPdfStream>(&doc));
  content->Writer().Add(StreamText());
  page->AddItem("Contents", content);
  return SaveOurs(doc);
}

// --- qpdf ---

QPDFObjectHandle AddQpdfPage(QPDF& Pdf) {
  QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
  page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, 595, 842)));
  page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
  // From here the handle refers to the numbered object in the document, through which
  // QpdfBigStream later adds /Contents.
  page = Pdf.makeIndirectObject(page);
  QPDFPageDocumentHelper(Pdf).addPage(page, false);
  return page;
}

size_t WriteQpdf(QPDF& Pdf, bool ObjectStreams) {
  QPDFWriter writer(Pdf);
  // Must be chosen before write(); the finished buffer can be fetched only afterwards.
  writer.setOutputMemory();
  writer.setDeterministicID(false);
  // A fixed /ID keeps the output the same from run to run and spares the digest of the contents
  // that a deterministic one needs.
  writer.setStaticID(true);
  writer.setCompressStreams(true);
  writer.setObjectStreamMode(ObjectStreams ? qpdf_o_generate : qpdf_o_disable);
  // Object streams came with PDF 1.5, so the version follows the mode.
  writer.setMinimumPDFVersion(ObjectStreams ? "1.5" : "1.4");
  writer.write();
  return writer.getBufferSharedPointer()->getSize();
}

size_t QpdfSmallObjects(bool ObjectStreams) {
  QPDF pdf;
  pdf.emptyPDF();
  AddQpdfPage(pdf);
  QPDFObjectHandle list = pdf.makeIndirectObject(QPDFObjectHandle::newArray());
  pdf.getRoot().replaceKey("/Extra", list);
  for (int i = 0; i < kSmallObjects; ++i) {
    QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
    d.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    d.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
    const int y = i % 800;
    d.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(20, y, 120, y + 20)));
    QPDFObjectHandle border = QPDFObjectHandle::newArray();
    for (int k = 0; k < 3; ++k) border.appendItem(QPDFObjectHandle::newInteger(0));
    d.replaceKey("/Border", border);
    d.replaceKey("/F", QPDFObjectHandle::newInteger(4));
    d.replaceKey("/N", QPDFObjectHandle::newInteger(i));
    d.replaceKey("/T", QPDFObjectHandle::newString("Item " + std::to_string(i)));
    // The dictionary is direct until this call numbers it; the array then holds a reference, as on
    // the engine's side.
    list.appendItem(pdf.makeIndirectObject(d));
  }
  return WriteQpdf(pdf, ObjectStreams);
}

size_t QpdfBigStream() {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = AddQpdfPage(pdf);
  // newStream already makes an indirect object, so it needs no makeIndirectObject.
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, StreamText()));
  return WriteQpdf(pdf, false);
}

// Each iteration covers building the objects as well as writing them; the counter keeps the size
// from the last one.
template <class Write>
void Run(benchmark::State& State, Write&& WriteFile) {
  size_t bytes = 0;
  for (auto _ : State) {
    bytes = WriteFile();
    benchmark::DoNotOptimize(bytes);
  }
  State.counters["bytes"] = static_cast<double>(bytes);
}

void BM_SmallObjects14_Ours(benchmark::State& State) {
  Run(State, [] { return OursSmallObjects(tarnel::pdf14); });
}
void BM_SmallObjects14_QPDFWriter(benchmark::State& State) {
  Run(State, [] { return QpdfSmallObjects(false); });
}
void BM_SmallObjects15_Ours(benchmark::State& State) {
  Run(State, [] { return OursSmallObjects(tarnel::pdf15); });
}
void BM_SmallObjects15_QPDFWriter(benchmark::State& State) {
  Run(State, [] { return QpdfSmallObjects(true); });
}

void BM_Stream50MB_Ours(benchmark::State& State) {
  // Makes the text before the clock starts, or the first iteration would pay for it.
  StreamText();
  Run(State, [] { return OursBigStream(); });
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * kStreamBytes));
}

void BM_Stream50MB_QPDFWriter(benchmark::State& State) {
  StreamText();
  // This setting is static in qpdf and stays for the rest of the process, so a benchmark run later
  // would inherit it.
  Pl_Flate::setCompressionLevel(kDeflateLevel);
  Run(State, [] { return QpdfBigStream(); });
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * kStreamBytes));
}

}  // namespace

// Benchmarks run in the order of registration, which puts qpdf's small-object runs ahead of the
// change of deflate level.
BENCHMARK(BM_SmallObjects14_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallObjects14_QPDFWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallObjects15_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallObjects15_QPDFWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stream50MB_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Stream50MB_QPDFWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
