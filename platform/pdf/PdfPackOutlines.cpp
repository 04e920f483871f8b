// Outlines (ISO 32000-1, 12.3.3): items linked by /First, /Last, /Next, /Prev and
// /Parent, with /Count kept as the number of open descendants.
#include "platform/pdf/PdfPack.h"

#include "platform/pdf/PdfPackDoc.h"

#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "platform/pdf/PdfPackDoc.h"

namespace platform::pdf {

namespace {

// Named limit: outline chains longer than this are taken as broken (cycles).
constexpr int kMaxOutlineWalk = 100000;

QPDFObjectHandle DestinationOf(QPDF& q, QPDFObjectHandle item) {
  QPDFObjectHandle dest = item.getKey("/Dest");
  if (dest.isNull()) {
    QPDFObjectHandle action = item.getKey("/A");
    if (action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo")) dest = action.getKey("/D");
  }
  if (dest.isName() || dest.isString()) {
    QPDFOutlineDocumentHelper helper(q);
    dest = helper.resolveNamedDest(dest);
  }
  if (dest.isDictionary()) dest = dest.getKey("/D");
  return dest;
}

}  // namespace

int TPdfPack::Doc::OutlineId(QPDFObjectHandle item) {
  if (!item.isDictionary()) return 0;
  for (size_t i = 0; i < outlines.size(); ++i)
    if (outlines[i].isIndirect() && item.isIndirect() ? outlines[i].getObjGen() == item.getObjGen()
                                                       : outlines[i].isSameObjectAs(item))
      return static_cast<int>(i + 1);
  if (outlines.size() >= kMaxOutlineWalk) return 0;
  outlines.push_back(item);
  return static_cast<int>(outlines.size());
}

QPDFObjectHandle TPdfPack::Doc::OutlineItem(int id) {
  if (id < 1 || id > static_cast<int>(outlines.size())) return QPDFObjectHandle::newNull();
  return outlines[static_cast<size_t>(id - 1)];
}

int TPdfPack::Doc::PageNumberOf(QPDFObjectHandle pageRef) {
  if (!pageRef.isDictionary()) return 0;
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(Qpdf()).getAllPages();
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i].getObjectHandle().getObjGen() == pageRef.getObjGen()) return static_cast<int>(i + 1);
  return 0;
}

int TPdfPack::GetFirstOutline() {
  Doc* d = Selected();
  if (d == nullptr) return 0;
  try {
    QPDFObjectHandle root = d->Qpdf().getRoot().getKey("/Outlines");
    return root.isDictionary() ? d->OutlineId(root.getKey("/First")) : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

int TPdfPack::GetFirstChildOutline(int outlineId) {
  Doc* d = Selected();
  if (d == nullptr) return 0;
  QPDFObjectHandle item = d->OutlineItem(outlineId);
  return item.isDictionary() ? d->OutlineId(item.getKey("/First")) : 0;
}

int TPdfPack::GetNextOutline(int outlineId) {
  Doc* d = Selected();
  if (d == nullptr) return 0;
  QPDFObjectHandle item = d->OutlineItem(outlineId);
  return item.isDictionary() ? d->OutlineId(item.getKey("/Next")) : 0;
}

std::string TPdfPack::OutlineTitle(int outlineId) {
  Doc* d = Selected();
  if (d == nullptr) return {};
  QPDFObjectHandle title = d->OutlineItem(outlineId).isDictionary() ? d->OutlineItem(outlineId).getKey("/Title")
                                                                    : QPDFObjectHandle::newNull();
  return title.isString() ? title.getUTF8Value() : std::string();
}

int TPdfPack::GetOutlinePage(int outlineId) {
  Doc* d = Selected();
  if (d == nullptr) return 0;
  QPDFObjectHandle item = d->OutlineItem(outlineId);
  if (!item.isDictionary()) return 0;
  try {
    QPDFObjectHandle dest = DestinationOf(d->Qpdf(), item);
    if (dest.isArray() && dest.getArrayNItems() >= 1) return d->PageNumberOf(dest.getArrayItem(0));
  } catch (const std::exception&) {
  }
  return 0;
}

int TPdfPack::GetOutlineDestinationXYZ(int outlineId, bool& leftIsNull, bool& topIsNull, double& left, double& top) {
  leftIsNull = topIsNull = true;
  left = top = 0;
  Doc* d = Selected();
  if (d == nullptr) return 0;
  QPDFObjectHandle item = d->OutlineItem(outlineId);
  if (!item.isDictionary()) return 0;
  try {
    QPDFObjectHandle dest = DestinationOf(d->Qpdf(), item);
    if (!dest.isArray() || dest.getArrayNItems() < 2 || !dest.getArrayItem(1).isNameAndEquals("/XYZ")) return 0;
    if (dest.getArrayNItems() > 2 && dest.getArrayItem(2).isNumber()) {
      leftIsNull = false;
      left = dest.getArrayItem(2).getNumericValue();
    }
    if (dest.getArrayNItems() > 3 && dest.getArrayItem(3).isNumber()) {
      topIsNull = false;
      top = dest.getArrayItem(3).getNumericValue();
    }
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

int TPdfPack::NewOutline(int parentId, const std::string& title, int page, double position) {
  Doc* d = Selected();
  if (d == nullptr || page < 1 || page > d->PageCount()) return 0;
  try {
    QPDF& q = d->Qpdf();
    QPDFObjectHandle root = q.getRoot().getKey("/Outlines");
    if (!root.isDictionary()) {
      root = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
      root.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
      root.replaceKey("/Count", QPDFObjectHandle::newInteger(0));
      q.getRoot().replaceKey("/Outlines", root);
    }
    QPDFObjectHandle parent = parentId == 0 ? root : d->OutlineItem(parentId);
    if (!parent.isDictionary()) return 0;
    QPDFObjectHandle item = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
    item.replaceKey("/Parent", parent);
    QPDFObjectHandle dest = QPDFObjectHandle::newArray();
    dest.appendItem(d->Page(page).getObjectHandle());
    dest.appendItem(QPDFObjectHandle::newName("/XYZ"));
    dest.appendItem(QPDFObjectHandle::newNull());
    dest.appendItem(QPDFObjectHandle::newReal(position, 2));
    dest.appendItem(QPDFObjectHandle::newNull());
    item.replaceKey("/Dest", dest);
    QPDFObjectHandle last = parent.getKey("/Last");
    if (last.isDictionary()) {
      last.replaceKey("/Next", item);
      item.replaceKey("/Prev", last);
    } else {
      parent.replaceKey("/First", item);
    }
    parent.replaceKey("/Last", item);
    // Every ancestor gains one open descendant.
    int guard = 0;
    for (QPDFObjectHandle a = parent; a.isDictionary() && guard < kMaxOutlineWalk; a = a.getKey("/Parent"), ++guard) {
      QPDFObjectHandle count = a.getKey("/Count");
      a.replaceKey("/Count", QPDFObjectHandle::newInteger((count.isInteger() ? count.getIntValue() : 0) + 1));
      if (a.isIndirect() && a.getObjGen() == root.getObjGen()) break;
    }
    d->Changed();
    return d->OutlineId(item);
  } catch (const std::exception&) {
    return 0;
  }
}

int TPdfPack::SetOutlineDestinationXYZ(int outlineId, bool leftIsNull, bool topIsNull, double left, double top) {
  Doc* d = Selected();
  if (d == nullptr) return 0;
  QPDFObjectHandle item = d->OutlineItem(outlineId);
  if (!item.isDictionary()) return 0;
  try {
    QPDFObjectHandle dest = DestinationOf(d->Qpdf(), item);
    if (!dest.isArray() || dest.getArrayNItems() < 1) return 0;
    QPDFObjectHandle fresh = QPDFObjectHandle::newArray();
    fresh.appendItem(dest.getArrayItem(0));
    fresh.appendItem(QPDFObjectHandle::newName("/XYZ"));
    fresh.appendItem(leftIsNull ? QPDFObjectHandle::newNull() : QPDFObjectHandle::newReal(left, 2));
    fresh.appendItem(topIsNull ? QPDFObjectHandle::newNull() : QPDFObjectHandle::newReal(top, 2));
    fresh.appendItem(QPDFObjectHandle::newNull());
    item.removeKey("/A");
    item.replaceKey("/Dest", fresh);
    d->Changed();
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

int TPdfPack::OutlineCount() {
  int count = 0;
  // Pre-order walk through the ids.
  std::vector<int> stack;
  for (int id = GetFirstOutline(); id > 0 && count < kMaxOutlineWalk; id = GetNextOutline(id)) stack.push_back(id);
  std::vector<int> order(stack.rbegin(), stack.rend());
  while (!order.empty() && count < kMaxOutlineWalk) {
    const int id = order.back();
    order.pop_back();
    ++count;
    std::vector<int> kids;
    for (int k = GetFirstChildOutline(id); k > 0 && kids.size() < kMaxOutlineWalk; k = GetNextOutline(k))
      kids.push_back(k);
    order.insert(order.end(), kids.rbegin(), kids.rend());
  }
  return count;
}

}  // namespace platform::pdf
