// The drawing part of a worksheet placed into the sheet model: every two-cell anchor
// (ECMA-376 Part 1, 20.5.2.33) gives its top-left cell the markup of its object and the
// columns and rows it covers; the sheet writer lays that markup over the covered area.
// Shapes, connectors, group members and positioned pictures go through the shared
// DrawingML writer. A picture takes its anchor's offsets and its own extent (xdr:ext, or
// the anchor's end offsets without one), alone in its cell or not.
#include "vyk/htoffice/sheets/XLSXDrawing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/ZipArchive.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/drawing/DrawingShape.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/ooxml/ZipEntries.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/HiddenRows.h"
#include "vyk/htoffice/sheets/SheetGuards.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htoffice/sheets/XLSXShape.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

constexpr double kEmuPerPx = 9525;
// The least height a row under a picture counts, in pixels.
constexpr int64_t kPictureRowMinHeight = 16;

// A decimal integer text (with a sign); 0 for anything else, and past 64 bits.
int64_t Int64Or0(std::u16string_view Text) {
  bool negative = false;
  if (!Text.empty() && (Text.front() == u'-' || Text.front() == u'+')) {
    negative = Text.front() == u'-';
    Text.remove_prefix(1);
  }
  if (Text.empty() || Text.size() > 18) return 0;
  int64_t value = 0;
  for (const char16_t c : Text) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + (c - u'0');
  }
  return negative ? -value : value;
}

int64_t ChildInt64(const THtXMLNode& Parent, std::u16string_view Name, bool& Found) {
  const THtXMLNode* child = Parent.NodebyName(Name);
  Found = child != nullptr;
  return child ? Int64Or0(HtTrim(child->GetValue())) : 0;
}

int32_t ClampToInt32(int64_t Value) { return static_cast<int32_t>(std::clamp<int64_t>(Value, INT32_MIN, INT32_MAX)); }

// The corner of an xdr:from or xdr:to; what the element lacks keeps its value.
struct TAnchorCorner {
  int32_t Col = 0, Row = 0;
  int32_t ColOff = 0, RowOff = 0;

  void Read(const THtXMLNode* Corner) {
    if (!Corner) return;
    bool found;
    int64_t v = ChildInt64(*Corner, u"xdr:col", found);
    if (found) Col = ClampToInt32(v);
    v = ChildInt64(*Corner, u"xdr:row", found);
    if (found) Row = ClampToInt32(v);
    v = ChildInt64(*Corner, u"xdr:colOff", found);
    if (found) ColOff = EmuToPx(v);
    v = ChildInt64(*Corner, u"xdr:rowOff", found);
    if (found) RowOff = EmuToPx(v);
  }
};

const THtXMLNode* GroupXfrm(const THtXMLNode& Group) { return Group.NodebyName(u"xdr:grpSpPr/a:xfrm"); }

bool IsTag(const THtXMLNode& Node, std::u16string_view Tag) { return Node.Tag() == Tag; }

class TDrawingReader {
 public:
  TDrawingReader(TXLSXDocument& ADoc, const String& AName) : Doc(ADoc), Sheet(*ADoc.FSheet), FName(AName) {}

  void Read(THtXMLNode& Tree) {
    std::vector<THtXMLNode*> anchors;
    Tree.XPath(u"//xdr:twoCellAnchor", [&](THtNode* Node, bool&) { anchors.push_back(static_cast<THtXMLNode*>(Node)); });
    // The rows hidden when the drawing is read; rows past them are shown.
    const THiddenRowTable hidden = HiddenRowPrefix(Sheet);
    TAnchorCorner from, to;
    // Deliberately the columns the anchors cover are made first: a sheet without cells
    // under its drawings would otherwise size them by the columns it has.
    int32_t lastCol = -1;
    for (const THtXMLNode* anchor : anchors) {
      to.Read(anchor->NodebyName(u"xdr:to"));
      lastCol = std::max(lastCol, to.Col);
    }
    Doc.EnsureColumns(std::min(lastCol, Doc.MaxColumns - 1));
    to = {};
    int32_t prevRow = -1, prevCol = 0, prevTo = 0;
    // Deliberately the length of the previous cell's markup, not a copy: an object only
    // appends to its cell's markup or fills an empty one, so a changed length is a
    // change, and copying a cell's growing markup for every anchor at it is quadratic.
    size_t prevLength = 0;
    int64_t bottom = -1;
    const auto noteReach = [&] {
      if (prevRow < 0) return;
      const TExcelCell* cell = Sheet.FindCell(prevRow, prevCol);
      if (cell && !cell->Html.empty() && cell->Html.size() != prevLength) bottom = std::max<int64_t>(bottom, prevTo);
    };
    for (THtXMLNode* anchor : anchors) {
      noteReach();
      from.Read(anchor->NodebyName(u"xdr:from"));
      to.Read(anchor->NodebyName(u"xdr:to"));
      if (IsHiddenDrawingObject(FirstDrawingObject(anchor))) continue;
      int32_t row = from.Row, yOffset = from.RowOff;
      if (row >= 0 && hidden.IsHidden(row)) {
        const int32_t shown = hidden.NextShown(row);
        if (shown > to.Row) continue;
        row = shown;
        yOffset = 0;
      }
      // Deliberately left out rather than raised: an anchor outside the grid or past the
      // row cap names no cell the sheet shows, and the cells are worth keeping.
      if (IsBadCellRef(row, from.Col) || row >= Doc.MaxRows) continue;
      const int32_t col = from.Col, xOffset = from.ColOff;
      TExcelCell& cell = Doc.CellAt(row, col);
      cell.HtmlCols = static_cast<uint16_t>(int64_t{to.Col} - col + 1);
      cell.HtmlRows = static_cast<uint16_t>(int64_t{to.Row} - row + 1);
      prevRow = row;
      prevCol = col;
      prevTo = to.Row;
      prevLength = cell.Html.size();
      DrawObject(*anchor, row, col, xOffset, yOffset);
    }
    noteReach();
    Sheet.ExtendForDrawings(bottom + 1, Doc.MaxRows, Doc.MaxColumns);
  }

 private:
  TXLSXDocument& Doc;
  TExcelSheet& Sheet;
  const String FName;
  std::unique_ptr<TOORelations> FRelations;
  bool FRelationsRead = false;

  // The drawing part's relationships, read once.
  const TOORelations* Relations() {
    if (!FRelationsRead) {
      FRelationsRead = true;
      FRelations = Doc.LoadXMLPartAs<TOORelations>(u"xl/drawings/_rels/" + FName + u".rels");
      FRelations->Folder = u"xl/drawings/";
    }
    return FRelations.get();
  }

  String Shape(THtXMLNode& Node, const TOORelations* Rels, bool Anchored, double X, double Y, double ScaleX,
               double ScaleY, float Width, float Height) {
    TXLSXShape shape(&Node, &Doc, Rels);
    return DrawingShapeToHtml(&shape, true, Doc.DocumentRels.get(), &Doc.SvgIdCounter, Anchored, float(X), float(Y),
                              float(ScaleX), float(ScaleY), Width, Height);
  }

  void DrawObject(THtXMLNode& Anchor, int32_t Row, int32_t Col, int32_t XOffset, int32_t YOffset) {
    TExcelCell& cell = Doc.CellAt(Row, Col);
    THtXMLNode* shape = Anchor.NodebyName(u"xdr:sp");
    if (!shape) shape = Anchor.NodebyName(u"xdr:cxnSp");
    if (shape) {
      cell.Html += Shape(*shape, nullptr, true, XOffset, YOffset, 1, 1, -1, -1);
      return;
    }
    if (THtXMLNode* group = Anchor.NodebyName(u"xdr:grpSp")) {
      if (!IsDegenerateGroup(*group))
        RenderGroupChildren(*group, InitGroupTransform(*group, XOffset, YOffset), Row, Col, 1);
      return;
    }
    if (const THtXMLNode* chart = Anchor.NodebyName(u"xdr:graphicFrame/a:graphic/a:graphicData/c:chart")) {
      String target = Relations()->Target(chart->GetAttribute(u"r:id"));
      const size_t slash = target.find(u'/');
      target = u"xl/" + (slash == String::npos ? target : target.substr(slash + 1));
      std::unique_ptr<THtXMLNode> tree = Doc.LoadXMLPart(target);
      cell.Html += Doc.ChartToHTML(tree.get(), 400, 300);
      return;
    }
    const THtXMLNode* blip = Anchor.NodebyName(u"xdr:pic/xdr:blipFill/a:blip");
    if (!blip) return;
    const String part = DrawingPicturePart(*Relations(), blip->GetAttribute(u"r:embed"), Doc.Package.get());
    if (part.empty()) return;
    // Deliberately positioned at its size even alone: stretched over the cells it is
    // anchored in, a small picture hid their text and lost its shape.
    cell.Html += RenderAnchoredPicture(Anchor, Row, Col, XOffset, YOffset);
  }

  String RenderAnchoredPicture(THtXMLNode& Anchor, int32_t Row, int32_t Col, int32_t XOffset, int32_t YOffset) {
    THtXMLNode* pic = Anchor.NodebyName(u"xdr:pic");
    if (!pic) return {};
    int32_t width = -1, height = -1;
    if (HasNoPictureExtent(Anchor)) Sheet.AnchorPictureSize(Anchor, Row, Col, XOffset, YOffset, width, height);
    return Shape(*pic, Relations(), true, XOffset, YOffset, 1, 1, float(width), float(height));
  }

  void RenderGroupChildren(THtXMLNode& Group, const TXlsxGroupTransform& T, int32_t Row, int32_t Col, int32_t Depth) {
    for (int32_t i = 0; i < Group.Count(); ++i) {
      auto* child = static_cast<THtXMLNode*>(Group.GetNode(i));
      const bool picture = IsTag(*child, u"xdr:pic");
      if (IsTag(*child, u"xdr:sp") || IsTag(*child, u"xdr:cxnSp") || picture) {
        if (IsOffRangeObject(*child, T) || IsHiddenDrawingObject(child)) continue;
        const String html =
            Shape(*child, picture ? Relations() : nullptr, false, T.OffsetX, T.OffsetY, T.ScaleX, T.ScaleY, -1, -1);
        Doc.CellAt(Row, Col).Html += html;
      } else if (IsTag(*child, u"xdr:grpSp")) {
        if (Depth >= kMaxDrawingGroupDepth || IsHiddenDrawingObject(child) || IsOffRangeObject(*child, T) ||
            IsDegenerateGroup(*child))
          continue;
        RenderGroupChildren(*child, NestGroupTransform(*child, T), Row, Col, Depth + 1);
      }
    }
  }
};

}  // namespace

THtXMLNode* FirstDrawingObject(const THtXMLNode* Anchor) {
  if (!Anchor) return nullptr;
  for (int32_t i = 0; i < Anchor->Count(); ++i) {
    auto* child = static_cast<THtXMLNode*>(Anchor->GetNode(i));
    const String& tag = child->Tag();
    if (tag == u"xdr:sp" || tag == u"xdr:cxnSp" || tag == u"xdr:grpSp" || tag == u"xdr:pic" ||
        tag == u"xdr:graphicFrame")
      return child;
  }
  return nullptr;
}

bool HasDescendantTag(const THtXMLNode& Node, std::u16string_view Name, bool ByLocalName, bool NeedsText) {
  // The answer does not depend on the order of the walk: a stack, not the call stack.
  std::vector<const THtXMLNode*> pending{&Node};
  while (!pending.empty()) {
    const THtXMLNode* node = pending.back();
    pending.pop_back();
    for (int32_t i = 0; i < node->Count(); ++i) {
      const auto* child = static_cast<const THtXMLNode*>(node->GetNode(i));
      if (child->Tag().empty()) continue;
      if ((ByLocalName ? child->LocalName() : child->Tag()) == Name &&
          (!NeedsText || !HtTrim(child->GetValue()).empty()))
        return true;
      pending.push_back(child);
    }
  }
  return false;
}

bool IsHiddenDrawingObject(const THtXMLNode* Object) {
  if (!Object) return false;
  const THtXMLNode* props = nullptr;
  for (int32_t i = 0; i < Object->Count() && !props; ++i) {
    const auto* child = static_cast<const THtXMLNode*>(Object->GetNode(i));
    if (child->Tag().starts_with(u"xdr:nv")) {
      props = child->NodebyName(u"xdr:cNvPr");
      if (!props) return false;
    }
  }
  if (!props) return false;
  const String hidden = props->GetAttribute(u"hidden");
  if (hidden != u"1" && hidden != u"true") return false;
  return !(HasDescendantTag(*props, u"compatExt", true, false) && HasDescendantTag(*Object, u"a:t", false, true));
}

double GroupScale(const THtXMLNode& Xfrm, std::u16string_view Name) {
  const THtXMLNode* ext = Xfrm.NodebyName(u"a:ext");
  const THtXMLNode* chExt = Xfrm.NodebyName(u"a:chExt");
  if (!ext || !chExt) return 1;
  const int64_t e = ext->GetAttrInt64(Name), c = chExt->GetAttrInt64(Name);
  return c > 0 && e >= 0 ? double(e) / double(c) : 1;
}

TXlsxGroupTransform InitGroupTransform(const THtXMLNode& Group, double XOffset, double YOffset) {
  TXlsxGroupTransform t;
  if (const THtXMLNode* xfrm = GroupXfrm(Group)) {
    if (const THtXMLNode* chOff = xfrm->NodebyName(u"a:chOff")) {
      t.ChildOffX = chOff->GetAttrInt64(u"x");
      t.ChildOffY = chOff->GetAttrInt64(u"y");
    }
    t.ScaleX = GroupScale(*xfrm, u"cx");
    t.ScaleY = GroupScale(*xfrm, u"cy");
  }
  t.OffsetX = XOffset - std::round(double(t.ChildOffX) * t.ScaleX / kEmuPerPx);
  t.OffsetY = YOffset - std::round(double(t.ChildOffY) * t.ScaleY / kEmuPerPx);
  return t;
}

TXlsxGroupTransform NestGroupTransform(const THtXMLNode& Group, const TXlsxGroupTransform& Parent) {
  const THtXMLNode* xfrm = GroupXfrm(Group);
  if (!xfrm) return Parent;
  const THtXMLNode* off = xfrm->NodebyName(u"a:off");
  const THtXMLNode* chOff = xfrm->NodebyName(u"a:chOff");
  TXlsxGroupTransform t;
  const auto axis = [&](std::u16string_view Pos, std::u16string_view Size, double ParentScale, double ParentOffset,
                        double& Scale, double& Offset, int64_t& ChildOff) {
    const double o = off ? double(off->GetAttrInt64(Pos)) : 0;
    const int64_t c = chOff ? chOff->GetAttrInt64(Pos) : 0;
    const double s = GroupScale(*xfrm, Size);
    Scale = ParentScale * s;
    Offset = ParentOffset + (o - double(c) * s) * ParentScale / kEmuPerPx;
    ChildOff = c;
  };
  axis(u"x", u"cx", Parent.ScaleX, Parent.OffsetX, t.ScaleX, t.OffsetX, t.ChildOffX);
  axis(u"y", u"cy", Parent.ScaleY, Parent.OffsetY, t.ScaleY, t.OffsetY, t.ChildOffY);
  return t;
}

bool IsDegenerateGroup(const THtXMLNode& Group) {
  const THtXMLNode* xfrm = GroupXfrm(Group);
  return xfrm && (GroupScale(*xfrm, u"cx") == 0 || GroupScale(*xfrm, u"cy") == 0);
}

bool IsOffRangeObject(const THtXMLNode& Object, const TXlsxGroupTransform& Transform) {
  const THtXMLNode* off =
      Object.NodebyName(IsTag(Object, u"xdr:grpSp") ? u"xdr:grpSpPr/a:xfrm/a:off" : u"xdr:spPr/a:xfrm/a:off");
  if (!off) return false;
  const double x = (double(off->GetAttrInt64(u"x")) - double(Transform.ChildOffX)) * Transform.ScaleX;
  const double y = (double(off->GetAttrInt64(u"y")) - double(Transform.ChildOffY)) * Transform.ScaleY;
  return std::fabs(x) > 2147483647.0 || std::fabs(y) > 2147483647.0;
}

bool HasNoPictureExtent(const THtXMLNode& Anchor) {
  const THtXMLNode* ext = Anchor.NodebyName(u"xdr:pic/xdr:spPr/a:xfrm/a:ext");
  return !(ext && ext->GetAttrInt64(u"cx") > 0 && ext->GetAttrInt64(u"cy") > 0);
}

void TExcelSheet::AnchorPictureSize(const THtXMLNode& Anchor, int32_t Row, int32_t Col, int32_t XOffset,
                                    int32_t YOffset, int32_t& Width, int32_t& Height) const {
  Width = Height = 0;
  const THtXMLNode* toNode = Anchor.NodebyName(u"xdr:to");
  if (!toNode) return;
  TAnchorCorner to;
  to.Read(toNode);
  const double width = double(ColWidthSum(Col, int64_t{to.Col} - 1)) + to.ColOff - XOffset;
  // Rows Row .. to-row - 1 that are shown count their height, at least 16 px; rows that
  // were never made are walked over in one step.
  const int64_t end = to.Row, made = std::min<int64_t>(end, RowExtent());
  int64_t height = int64_t{to.RowOff} - YOffset;
  int64_t r = std::max(Row, 0);
  while (r < made) {
    const int32_t next = FRows.NextAtOrAfter(static_cast<int32_t>(r));
    const int64_t stop = next < 0 || next >= made ? made : next;
    if (!FRowsHidden) height += kPictureRowMinHeight * (stop - r);
    if (stop == made) break;
    if (!RowIsHidden(static_cast<int32_t>(stop)))
      height += std::max<int64_t>(RowHeightPx(*FRows.Find(static_cast<int32_t>(stop))), kPictureRowMinHeight);
    r = stop + 1;
  }
  height += kPictureRowMinHeight * std::max<int64_t>(0, end - std::max<int64_t>(Row, made));
  Width = ClampToInt32(std::max<int64_t>(0, static_cast<int64_t>(std::clamp(std::round(width), -1e12, 1e12))));
  Height = ClampToInt32(std::max<int64_t>(0, height));
}

void TXLSXDocument::ReadDrawing(THtXMLNode& Tree, const String& Name) { TDrawingReader(*this, Name).Read(Tree); }

}  // namespace vyk
