#include "tests/vyk/htcanvas/MetaDump.h"

#include <bit>
#include <cstdio>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/MetaImageRecords.h"
#include "vyk/htcanvas/MetaRecords.h"

namespace tests {

using namespace vyk;

namespace {

std::string Hex(uint32_t Color) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "#%08x", Color);
  return buffer;
}

std::string Utf8(const String& s) { return platform::StringToUtf8(s); }

std::string FontText(const THtFont* Font) {
  if (!Font) return "no font";
  return Utf8(Font->Family()) + "/" + Num(Font->Height()) + "/" + std::to_string(Font->Style().Bits());
}

std::string TextFields(const THtMetaTextRec& T) {
  return "\"" + Utf8(T.Text) + "\" " + RectText(T.R) + " " + FontText(T.Font) + " style " +
         std::to_string(T.FontStyle.Bits()) + " opacity " + Num(T.Opacity) + " underline " + Hex(T.UnderlineColor);
}

}  // namespace

std::string MetaRecText(const THtMetaCanvasRec* Rec) {
  if (auto* t = dynamic_cast<const THtMetaTextExRec*>(Rec)) {
    std::string s = "text-ex " + TextFields(*t);
    if (t->Fill) s += " fill " + BrushText(t->Fill.get());
    else if (t->HasFill) s += " fill " + Hex(t->FillColor);
    if (t->Stroke) s += " stroke " + PenText(t->Stroke.get());
    else if (t->HasStroke) s += " stroke " + Hex(t->StrokeColor) + " w" + Num(t->StrokeWidth);
    if (!t->Spacing.empty()) {
      s += " spacing [";
      for (size_t i = 0; i < t->Spacing.size(); ++i) s += (i ? " " : "") + Num(t->Spacing[i]);
      s += "]";
    }
    return s;
  }
  if (auto* t = dynamic_cast<const THtMetaTextRec*>(Rec)) return "text " + TextFields(*t);
  if (auto* p = dynamic_cast<const THtMetaPathRec*>(Rec)) {
    std::string s = std::string(p->Fill ? "path fill " : "path stroke ") + PathText(p->Path.get());
    if (p->Pen) s += " " + PenText(p->Pen.get());
    if (p->Brush) s += " " + BrushText(p->Brush.get());
    if (p->EvenOdd) s += " even-odd";
    return s + " bounds " + RectText(p->Bounds);
  }
  if (auto* l = dynamic_cast<const THtMetaLineRec*>(Rec))
    return "line " + Num(l->x1) + " " + Num(l->y1) + " " + Num(l->x2) + " " + Num(l->y2) + " " + PenText(l->Pen.get());
  if (auto* m = dynamic_cast<const THtMetaMatrixRec*>(Rec))
    return "matrix " + MatrixText(m->M) + " kind " + std::to_string(m->M.Flags);
  if (auto* st = dynamic_cast<const THtMetaStateRec*>(Rec)) return st->Save ? "save" : "restore";
  if (auto* c = dynamic_cast<const THtMetaClipRec*>(Rec))
    return c->Path ? "clip path " + PathText(c->Path.get()) : "clip " + RectText(c->Clip);
  if (auto* e = dynamic_cast<const THtMetaEllipseRec*>(Rec)) {
    std::string s = "ellipse " + Num(e->X) + " " + Num(e->Y) + " " + Num(e->w) + " " + Num(e->h);
    if (e->Brush) s += " " + BrushText(e->Brush.get());
    if (e->Pen) s += " " + PenText(e->Pen.get());
    return s;
  }
  if (auto* r = dynamic_cast<const THtMetaRectRec*>(Rec)) {
    std::string s = "rect " + Num(r->X) + " " + Num(r->Y) + " " + Num(r->w) + " " + Num(r->h);
    if (r->Rounded) s += " rounded " + Num(r->Rx) + " " + Num(r->Ry);
    if (r->Fill) s += " fill " + (r->Brush ? BrushText(r->Brush.get()) : Hex(r->BrushColor));
    if (r->Stroke) s += " stroke " + (r->Pen ? PenText(r->Pen.get()) : Hex(r->PenColor) + " w" + Num(r->PenWidth));
    return s;
  }
  if (auto* k = dynamic_cast<const THtMetaLinkRec*>(Rec))
    return std::string(k->IsAnchor ? "anchor " : "link ") + RectText(k->R) + " \"" + Utf8(k->Href) + "\"";
  if (auto* i = dynamic_cast<const THtMetaImageRec*>(Rec))
    return "image " + RectText(i->RSource) + " " + RectText(i->RDest) + " opacity " + Num(i->Opacity) + " " +
           (i->Image ? "image " : "") + std::to_string(i->ImageData.size()) + " bytes";
  return "unknown record";
}

std::string MetaListText(const THtMetaList& List) {
  std::string s;
  for (int32_t i = 0; i < List.Count(); ++i) s += MetaRecText(List.GetRec(i)) + "\n";
  return s;
}

std::string HexBytes(const std::vector<uint8_t>& Bytes) {
  std::string s;
  char buffer[4];
  for (size_t i = 0; i < Bytes.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%02x", Bytes[i]);
    if (i) s += ' ';
    s += buffer;
  }
  return s;
}

TStreamBytes& TStreamBytes::U8(uint8_t V) {
  Bytes.push_back(V);
  return *this;
}

TStreamBytes& TStreamBytes::U16(uint16_t V) { return U8(static_cast<uint8_t>(V & 0xFF)).U8(static_cast<uint8_t>(V >> 8)); }

TStreamBytes& TStreamBytes::U32(uint32_t V) {
  return U16(static_cast<uint16_t>(V & 0xFFFF)).U16(static_cast<uint16_t>(V >> 16));
}

TStreamBytes& TStreamBytes::F32(float V) { return U32(std::bit_cast<uint32_t>(V)); }

TStreamBytes& TStreamBytes::F32s(std::initializer_list<float> Vs) {
  for (float v : Vs) F32(v);
  return *this;
}

TStreamBytes& TStreamBytes::Str(std::u16string_view S) {
  I32(static_cast<int32_t>(S.size()));
  for (char16_t c : S) U16(static_cast<uint16_t>(c));
  return *this;
}

TStreamBytes& TStreamBytes::Zeros(size_t Count) {
  Bytes.insert(Bytes.end(), Count, 0);
  return *this;
}

TStreamBytes& TStreamBytes::Identity() { return F32s({1, 0, 0, 1, 0, 0}).U8(0).Zeros(3); }

TStreamBytes& TStreamBytes::SolidBrush(uint32_t Color) {
  // kind, colour, offsets/centres/focus/radius, matrix, angle, two rectangles,
  // exact geometry, no colours, no positions.
  return U8(0).U32(Color).Zeros(28).Identity().F32(0).Zeros(32).U8(0).I32(0).I32(0);
}

}  // namespace tests
