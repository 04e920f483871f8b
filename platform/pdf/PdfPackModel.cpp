// The object model side of a PDF pack document: qpdf, parsed from the document's
// bytes when something first needs it. Everything that changes a document goes
// through here; reading and rendering do not (PdfPackDoc.cpp).
#include "platform/pdf/PdfPackDoc.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/rtl/NumberFormat.h"

namespace platform::pdf {

bool ReadBox(QPDFObjectHandle b, double box[4]) {
  if (!b.isArray() || b.getArrayNItems() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle n = b.getArrayItem(i);
    if (!n.isNumber()) return false;
    box[i] = n.getNumericValue();
  }
  if (box[0] > box[2]) std::swap(box[0], box[2]);
  if (box[1] > box[3]) std::swap(box[1], box[3]);
  return true;
}

namespace {

bool ModelPageBox(TPdfPack::Doc& doc, int page, bool crop, double box[4]) {
  if (page < 1 || page > doc.PageCount()) return false;
  try {
    QPDFPageObjectHelper p = doc.Page(page);
    return ReadBox(crop ? p.getCropBox() : p.getMediaBox(), box);
  } catch (const std::exception&) {
    return false;
  }
}

struct QpdfAnswers final : TPdfPack::Doc::ModelAnswers {
  int PageCount(TPdfPack::Doc& doc) const override {
    try {
      return static_cast<int>(QPDFPageDocumentHelper(doc.Qpdf()).getAllPages().size());
    } catch (const std::exception&) {
      return 0;
    }
  }
  bool PageBox(TPdfPack::Doc& doc, int page, double box[4]) const override {
    return ModelPageBox(doc, page, true, box);
  }
  bool Serialize(TPdfPack::Doc& doc, std::vector<uint8_t>& bytes) const override {
    try {
      QPDFWriter w(doc.Qpdf());
      w.setOutputMemory();
      if (!doc.versionOverride.empty()) w.forcePDFVersion(doc.versionOverride);
      w.write();
      std::shared_ptr<Buffer> buffer = w.getBufferSharedPointer();
      bytes.assign(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
};

const QpdfAnswers kQpdfAnswers;

}  // namespace

std::shared_ptr<TPdfPack::Doc::Holder> TPdfPack::Doc::Model() {
  if (FModel) return FModel;
  auto model = std::make_shared<Holder>();
  model->qpdf.setSuppressWarnings(true);
  if (FSource) {
    model->bytes = FSource;
    model->qpdf.processMemoryFile("input", FSource->data(), FSource->size(),
                                  FPassword.empty() ? nullptr : FPassword.c_str());
  } else {
    model->qpdf.emptyPDF();
  }
  model->qpdf.setImmediateCopyFrom(true);
  FModel = std::move(model);
  FAnswers = &kQpdfAnswers;
  return FModel;
}

QPDF& TPdfPack::Doc::Qpdf() { return Model()->qpdf; }

void TPdfPack::Doc::CreateEmpty() {
  FSource.reset();
  Model();
  AddBlankPage(612, 792);
}

QPDFPageObjectHelper TPdfPack::Doc::Page(int page) {
  return QPDFPageDocumentHelper(Qpdf()).getAllPages().at(static_cast<size_t>(page - 1));
}

bool TPdfPack::Doc::Serialize(std::vector<uint8_t>& bytes) {
  try {
    Model();
  } catch (const std::exception&) {
    return false;
  }
  return kQpdfAnswers.Serialize(*this, bytes);
}

bool TPdfPack::Doc::MediaBox(int page, double box[4]) {
  try {
    Model();
  } catch (const std::exception&) {
    return false;
  }
  return ModelPageBox(*this, page, false, box);
}

void TPdfPack::Doc::AddBlankPage(double width, double height) {
  QPDF& q = Qpdf();
  QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
  page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, width, height)));
  page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, std::string()));
  QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(q.makeIndirectObject(page)), false);
  Changed();
}

bool TPdfPack::Doc::Overlay(int page, const std::vector<uint8_t>& pdf) {
  double box[4];
  if (!MediaBox(page, box)) return false;
  try {
    auto source = std::make_shared<Holder>();
    source->bytes = std::make_shared<const std::string>(pdf.begin(), pdf.end());
    source->qpdf.setSuppressWarnings(true);
    source->qpdf.processMemoryFile("overlay", source->bytes->data(), source->bytes->size());
    source->qpdf.setImmediateCopyFrom(true);
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(source->qpdf).getAllPages();
    if (pages.empty()) return false;
    QPDF& q = Qpdf();
    QPDFObjectHandle form = q.copyForeignObject(pages[0].getFormXObjectForPage());
    // Deliberately without cairo's transparency group: overlays are drawn opaque, and
    // a group would keep the page out of PDF/A-1 (which has no transparency).
    form.getDict().removeKey("/Group");
    keepAlive.push_back(source);
    QPDFPageObjectHelper target = Page(page);
    QPDFObjectHandle pageObj = target.getObjectHandle();
    QPDFObjectHandle resources = target.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
      resources = QPDFObjectHandle::newDictionary();
      pageObj.replaceKey("/Resources", resources);
    }
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) {
      xobjects = QPDFObjectHandle::newDictionary();
      resources.replaceKey("/XObject", xobjects);
    } else if (xobjects.isIndirect()) {
      xobjects = xobjects.shallowCopy();
      resources.replaceKey("/XObject", xobjects);
    }
    std::string name;
    do name = "/TsOverlay" + std::to_string(++FOverlayCount);
    while (xobjects.hasKey(name));
    xobjects.replaceKey(name, form);
    // The page's own content keeps its graphics state to itself.
    target.addPageContents(QPDFObjectHandle::newStream(&q, "q\n"), true);
    target.addPageContents(QPDFObjectHandle::newStream(&q, "\nQ\nq 1 0 0 1 " + FormatFloatInvariant(box[0], 4) +
                                                               " " + FormatFloatInvariant(box[1], 4) + " cm " +
                                                               name + " Do Q\n"),
                           false);
  } catch (const std::exception&) {
    return false;
  }
  Changed();
  return true;
}

std::string TPdfPack::Doc::Version() {
  if (!versionOverride.empty()) return versionOverride;
  try {
    return Qpdf().getPDFVersion();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace platform::pdf
