/*
 * Builds the records of a recorded page from the arguments of drawing calls, writes them to a page
 * stream and makes them again from it. SavetoStream writes a record's tag and then its fields;
 * HtReadMetaRecord gets a tag that has been read already and picks the LoadFromStream that takes
 * the fields back. The stream carries neither field names nor record lengths, so a writer and its
 * reader must agree on order, width and padding, and a change to one needs the same change in the
 * other. Brushes, pens and paths read back come from the canvas class passed in.
 */
#include "vyk/htcanvas/MetaRecords.h"

#include <string>
#include <utility>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaImageRecords.h"
#include "vyk/htcanvas/PageStream.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htutils/UnitScan.h"

namespace vyk {

// A long document records one per line of text it pages.
static_assert(sizeof(void*) != 8 || sizeof(THtMetaTextRec) <= 88, "THtMetaTextRec grew");

namespace {

// The eleven members of THtFontStyles, one bit each in the stream's uint16.
constexpr uint32_t kFontStyleBits = 0x7FF;

// Bit i stands for the style whose enumerator has the value i, so 5 (binary 101) gives the styles
// 0 and 2. Bits above hfsBlack are passed over.
THtFontStyles FontStylesOfBits(uint32_t Bits) {
  THtFontStyles styles;
  for (uint8_t i = 0; i <= hfsBlack; ++i)
    if ((Bits >> i) & 1) styles.Include(static_cast<THtFontStyle>(i));
  return styles;
}

// A missing font still writes a name, a height and a style, so the reader takes the same three
// fields in either case and needs no flag.
void WriteFontBlock(THtPageStreamWriter& ST, const THtFont* Font) {
  if (!Font) {
    ST.WriteStr(u"");
    ST.WriteF32(0);
    ST.WriteU16(0);
    return;
  }
  ST.WriteStr(Font->Family());
  ST.WriteF32(Font->Height());
  ST.WriteU16(static_cast<uint16_t>(Font->Style().Bits() & kFontStyleBits));
}

// Path data, then ForClip and the fill mode, as paths are written in path and clip
// records.
void WritePathFields(THtPageStreamWriter& ST, const THtPath* Path) {
  // A missing path fills the same three fields and so reads back as a path object, not as null.
  ST.WriteStr(Path ? Path->AsString() : String());
  ST.WriteBool(Path && Path->ForClip());
  ST.WriteBool(Path && Path->FillModeWinding());
}

THtPath* ReadPathFields(THtPageStreamReader& ST, THtCanvasClass CanvasClass) {
  const String data = ST.ReadStr();
  const bool forClip = ST.ReadBool();
  const bool winding = ST.ReadBool();
  std::unique_ptr<THtPath> path(CanvasClass->PathClass()->Create(false));
  path->Parse(data);
  path->SetForClip(forClip);
  path->SetFillModeWinding(winding);
  return path.release();
}

THtPen* ClonePen(const THtPen* Pen) { return Pen ? Pen->Clone() : nullptr; }
THtBrush* CloneBrush(const THtBrush* Brush) { return Brush ? Brush->Clone() : nullptr; }

}  // namespace

// --- common blocks ---

bool HtBrushNeedsCopy(const THtBrush* Brush) { return Brush->Kind != hbSolid; }

bool HtPenNeedsCopy(const THtPen* Pen) {
  return Pen->Style() != hpsSolid || !Pen->Dashes.empty() || Pen->SvgJoinNeeded();
}

// The kind takes one byte and the padding three, so whatever follows the block starts a whole
// number of four-byte units after its beginning.
void HtWriteMatrixBlock(THtPageStreamWriter& ST, const THtMatrixData& M) {
  for (float v : M.Data) ST.WriteF32(v);
  ST.WriteU8(M.Flags);
  ST.WritePadding(3);
}

THtMatrixData HtReadMatrixBlock(THtPageStreamReader& ST) {
  THtMatrixData m;
  for (float& v : m.Data) v = ST.ReadF32();
  m.Flags = static_cast<THtMatrixFlag>(ST.ReadEnum(mfRotation, "matrix kind"));
  ST.Skip(3);
  return m;
}

// Each kind of brush writes the full set of fields, used or not, so the reader need not branch on
// the kind. For null the function calls itself once with a local brush.
void HtWriteBrushBlock(THtPageStreamWriter& ST, const THtBrush* Brush) {
  if (!Brush) {
    // A fill record always has a brush; a missing one is written as clear.
    const THtBrush clear(0);
    HtWriteBrushBlock(ST, &clear);
    return;
  }
  ST.WriteU8(Brush->Kind);
  ST.WriteU32(Brush->Color());
  for (float v : {Brush->OffsetX, Brush->OffsetY, Brush->CX, Brush->CY, Brush->FX, Brush->FY, Brush->Radius})
    ST.WriteF32(v);
  HtWriteMatrixBlock(ST, Brush->Matrix());
  ST.WriteF32(Brush->Angle);
  ST.WriteRect(Brush->GradientRect);
  ST.WriteRect(Brush->FillRect);
  ST.WriteBool(Brush->ExactGeometry);
  ST.WriteI32(static_cast<int32_t>(Brush->GradientColors.size()));
  for (uint32_t c : Brush->GradientColors) ST.WriteU32(c);
  ST.WriteI32(static_cast<int32_t>(Brush->GradientPositions.size()));
  for (float p : Brush->GradientPositions) ST.WriteF32(p);
}

// Takes the whole block off the stream before choosing a brush class method, so the reader stands
// behind it whichever brush is made. A solid result keeps the colour and drops the rest.
THtBrush* HtReadBrushBlock(THtPageStreamReader& ST, THtCanvasClass CanvasClass) {
  // Unknown kinds read as solid, as image brushes do.
  const uint8_t kind = ST.ReadU8();
  const uint32_t color = ST.ReadU32();
  // The initialisers of one declaration run from left to right, so x is read before y. Read as
  // arguments of one call, the values would come in no fixed order.
  const float offsetX = ST.ReadF32(), offsetY = ST.ReadF32();
  const float cx = ST.ReadF32(), cy = ST.ReadF32();
  const float fx = ST.ReadF32(), fy = ST.ReadF32();
  const float radius = ST.ReadF32();
  const THtMatrixData matrix = HtReadMatrixBlock(ST);
  const float angle = ST.ReadF32();
  const TRectF gradientRect = ST.ReadRect();
  const TRectF fillRect = ST.ReadRect();
  const bool exact = ST.ReadBool();
  TCardinalArray colors(static_cast<size_t>(ST.ReadCount(4, "gradient colour")));
  for (uint32_t& c : colors) c = ST.ReadU32();
  TSingleArray positions(static_cast<size_t>(ST.ReadCount(4, "gradient position")));
  for (float& p : positions) p = ST.ReadF32();

  THtBrushClass brushClass = CanvasClass->BrushClass();
  std::unique_ptr<THtBrush> brush;
  if (kind == hbGradient)
    brush.reset(brushClass->CreateGradient(gradientRect, color, color, angle, fillRect));
  else if (kind == hbRadial)
    brush.reset(brushClass->CreateRadialGradient(offsetX, offsetY, cx, cy, fx, fy, radius, matrix));
  else
    return brushClass->Create(color);
  brush->ExactGeometry = exact;
  // The stream holds the colours first, but SetGradientColors takes the positions first. The stops
  // take the place of the single colour a linear gradient was created with at both ends.
  brush->SetGradientColors(positions, colors);
  return brush.release();
}

// A missing pen is written as one of colour 0 and width 0, so the reader finds a complete block in
// any case. Dashes go out as the pen holds them, in multiples of its width.
void HtWritePenBlock(THtPageStreamWriter& ST, const THtPen* Pen) {
  if (!Pen) {
    const THtPen clear(0, 0);
    HtWritePenBlock(ST, &clear);
    return;
  }
  ST.WriteU8(Pen->LineJoin());
  ST.WriteU8(Pen->LineCap());
  ST.WriteU32(Pen->Color());
  ST.WriteF32(Pen->Width());
  ST.WriteU8(Pen->Style());
  ST.WriteF32(Pen->DashOffset());
  ST.WriteU8(Pen->Mode);
  ST.WriteI32(static_cast<int32_t>(Pen->Dashes.size()));
  for (float d : Pen->Dashes) ST.WriteF32(d);
}

THtPen* HtReadPenBlock(THtPageStreamReader& ST, THtCanvasClass CanvasClass) {
  const auto join = static_cast<THtLineJoin>(ST.ReadEnum(ljRound, "line join"));
  const auto cap = static_cast<THtLineCap>(ST.ReadEnum(lcRound, "line cap"));
  const uint32_t color = ST.ReadU32();
  // Must be read before the dashes, which it scales: a stored 3 on a pen 2 wide becomes a length
  // of 6.
  const float width = ST.ReadF32();
  const auto style = static_cast<THtPenStyle>(ST.ReadEnum(hpsClear, "pen style"));
  const float dashOffset = ST.ReadF32();
  const auto mode = static_cast<THtLineDrawMode>(ST.ReadEnum(ldmXOR, "draw mode"));
  TSingleArray dashes(static_cast<size_t>(ST.ReadCount(4, "dash")));
  // Stored in multiples of the width; SetDashes takes lengths.
  for (float& d : dashes) d = ST.ReadF32() * width;

  std::unique_ptr<THtPen> pen(CanvasClass->PenClass()->Create(color, width));
  pen->SetStyle(style);
  pen->SetLineJoin(join);
  pen->SetLineCap(cap);
  pen->SetDashOffset(dashOffset);
  pen->Mode = mode;
  // Deliberately the dashes last, as a pen's clone sets them: a back-end pen that
  // turns its dashes into a device pattern would lose them to a later style or cap.
  if (!dashes.empty()) pen->SetDashes(dashes);
  return pen.release();
}

// The block takes 48 bytes; the number after each line is an offset. The paddings bring what
// follows to a multiple of four: 28 + 1 + 3 = 32 and 45 + 1 + 2 = 48.
void HtWriteTextStyleBlock(THtPageStreamWriter& ST, const THtTextStyle& S) {
  ST.WriteF32(S.WordSpacing);      // 0
  ST.WriteF32(S.LetterSpacing);    // 4
  ST.WriteF32(S.Opacity);          // 8
  ST.WriteU8(S.Overflow);          // 12
  ST.WriteBool(S.Shadow);          // 13
  ST.WriteBool(S.RTL);             // 14
  ST.WriteBool(S.EditorMode);      // 15
  ST.WriteU32(S.Color);            // 16
  ST.WriteU32(S.ShadowColor);      // 20
  ST.WriteU32(S.DecorationColor);  // 24
  ST.WriteU8(S.DecorationStyle);   // 28
  ST.WritePadding(3);              // 29
  ST.WriteF32(S.ShadowX);          // 32
  ST.WriteF32(S.ShadowY);          // 36
  ST.WriteF32(S.ShadowBlur);       // 40
  ST.WriteU8(S.WritingMode);       // 44
  ST.WriteU8(S.UnicodeBidi);       // 45
  ST.WritePadding(2);              // 46
}

THtTextStyle HtReadTextStyleBlock(THtPageStreamReader& ST) {
  THtTextStyle s;
  s.WordSpacing = ST.ReadF32();
  s.LetterSpacing = ST.ReadF32();
  s.Opacity = ST.ReadF32();
  s.Overflow = static_cast<TCSSTextOverflow>(ST.ReadEnum(toEllipsis, "text overflow"));
  s.Shadow = ST.ReadBool();
  s.RTL = ST.ReadBool();
  s.EditorMode = ST.ReadBool();
  s.Color = ST.ReadU32();
  s.ShadowColor = ST.ReadU32();
  s.DecorationColor = ST.ReadU32();
  s.DecorationStyle = static_cast<TCSSTextDecorationStyle>(ST.ReadEnum(tsWavy, "decoration style"));
  ST.Skip(3);
  s.ShadowX = ST.ReadF32();
  s.ShadowY = ST.ReadF32();
  s.ShadowBlur = ST.ReadF32();
  s.WritingMode = static_cast<TCSSWritingMode>(ST.ReadEnum(wmSidewaysLR, "writing mode"));
  s.UnicodeBidi = static_cast<TCSSUnicodeBidi>(ST.ReadEnum(ubPlainText, "unicode-bidi"));
  ST.Skip(2);
  return s;
}

// --- reading by tag ---

THtMetaCanvasRec* HtReadMetaRecord(uint16_t Tag, THtPageStreamReader& ST, THtCanvasClass CanvasClass,
                                   THtFontCollection* FontCollection) {
  // Matrix and state records hold no brush, pen or path and so need no canvas class; text alone
  // needs the font collection. The record returned belongs to the caller.
  switch (Tag) {
    case mrkText:
      ST.SetContext("text");
      return THtMetaTextRec::LoadFromStream(ST, CanvasClass, FontCollection);
    case mrkPath:
      ST.SetContext("path");
      return THtMetaPathRec::LoadFromStream(ST, CanvasClass);
    case mrkLine:
      ST.SetContext("line");
      return THtMetaLineRec::LoadFromStream(ST, CanvasClass);
    case mrkImage:
      ST.SetContext("image");
      return THtMetaImageRec::LoadFromStream(ST, CanvasClass);
    case mrkMatrix:
      ST.SetContext("matrix");
      return THtMetaMatrixRec::LoadFromStream(ST);
    case mrkState:
      ST.SetContext("state");
      return THtMetaStateRec::LoadFromStream(ST);
    case mrkClip:
      ST.SetContext("clip");
      return THtMetaClipRec::LoadFromStream(ST, CanvasClass);
    case mrkEllipse:
      ST.SetContext("ellipse");
      return THtMetaEllipseRec::LoadFromStream(ST, CanvasClass);
    case mrkRectangle:
      ST.SetContext("rectangle");
      return THtMetaRectRec::LoadFromStream(ST, CanvasClass);
    default:
      ST.SetContext({});
      // The caller has already read the two bytes of the tag, so the failure is placed where they
      // begin: with the reader at 102 it is reported at 100. mrkNone ends here too. Nothing is
      // returned after this line, so FailAt must not come back.
      ST.FailAt(ST.Offset() - 2, "unknown record kind " + std::to_string(Tag));
  }
}

// --- text ---

THtMetaTextRec::THtMetaTextRec(String s, const TRectF& AR, THtFont* AFont, const THtTextStyle& ATextStyle)
    : Text(std::move(s)),
      Font(AFont),
      R(AR),
      UnderlineColor(ATextStyle.DecorationColor),
      Opacity(ATextStyle.Opacity),
      TextStyle(ATextStyle) {
  // No-break spaces and line ends are drawn as blanks; most words of four characters
  // hold neither, which one look at the word tells.
  HtReplaceUnits(
      Text.data(), Text.size(), u' ',
      [](uint64_t W) { return detail::HasUnitBelow(W, u'\r' + 1) || detail::HasUnit(W, u'\u00A0'); },
      [](char16_t C) { return C == u'\u00A0' || C == u'\r' || C == u'\n'; });
  // The font is borrowed and other records may restyle it, so its style of this moment is noted
  // here for replay and saving to set again. Without a font FontStyle keeps its default and
  // PrepareDraw refuses to draw.
  if (AFont) FontStyle = AFont->Style();
}

void THtMetaTextRec::SavetoStream(THtPageStreamWriter& ST) {
  if (Font) Font->SetStyle(FontStyle);
  ST.WriteU16(mrkText);
  ST.WriteStr(Text);
  WriteFontBlock(ST, Font);
  ST.WriteBool(RTL);
  ST.WriteBool(Ellipsis);
  ST.WriteRect(R);
  ST.WriteU32(UnderlineColor);
  // The opacity as recorded. PrepareDraw writes a faded value into TextStyle, so the style block
  // below may hold 0.4 after a replay at 0.5 of a text recorded at 0.8; the next replay computes
  // it anew from this field.
  ST.WriteF32(Opacity);
  HtWriteTextStyleBlock(ST, TextStyle);
}

// The text is kept as read, since the constructor replaced its blanks before it was written.
// Without a collection Font stays null, and PrepareDraw then returns false.
THtMetaTextRec* THtMetaTextRec::LoadFromStream(THtPageStreamReader& ST, THtCanvasClass,
                                               THtFontCollection* FontCollection) {
  // A failing read throws out of the middle of the loader; the unique_ptr then frees the
  // half-filled record. The other loaders that fill a record step by step do the same.
  std::unique_ptr<THtMetaTextRec> rec(new THtMetaTextRec());
  rec->Text = ST.ReadStr();
  const String family = ST.ReadStr();
  const float height = ST.ReadF32();
  const THtFontStyles style = FontStylesOfBits(ST.ReadU16() & kFontStyleBits);
  rec->RTL = ST.ReadBool();
  rec->Ellipsis = ST.ReadBool();
  rec->R = ST.ReadRect();
  rec->UnderlineColor = ST.ReadU32();
  rec->Opacity = ST.ReadF32();
  rec->TextStyle = HtReadTextStyleBlock(ST);
  rec->FontStyle = style;
  if (FontCollection) {
    rec->Font = FontCollection->GetFont(family, height, style);
    rec->FontStyle = rec->Font->Style();
  }
  return rec.release();
}

THtMetaTextExRec::THtMetaTextExRec(String s, const TRectF& AR, THtFont* AFont, const THtTextStyle& ATextStyle,
                                   std::span<const float> ASpacing, const THtBrush* AFill, const THtPen* AStroke)
    : THtMetaTextRec(std::move(s), AR, AFont, ATextStyle), Spacing(ASpacing.begin(), ASpacing.end()) {
  // A fill has three states: HasFill false for none, HasFill with Fill null for a plain colour,
  // and Fill set for a copied brush. The flag is needed because a FillColor of 0 is also a colour
  // a brush may have. The stroke works alike.
  HasFill = AFill != nullptr;
  if (AFill) {
    if (HtBrushNeedsCopy(AFill))
      Fill.reset(AFill->Clone());
    else
      FillColor = AFill->Color();
  }
  HasStroke = AStroke != nullptr;
  if (AStroke) {
    if (HtPenNeedsCopy(AStroke)) {
      Stroke.reset(AStroke->Clone());
    } else {
      StrokeColor = AStroke->Color();
      StrokeWidth = AStroke->Width();
    }
  }
}

// Defined here because unique_ptr needs the complete brush and pen types to delete them, and the
// header does not include Brush.h or Pen.h itself.
THtMetaTextExRec::~THtMetaTextExRec() = default;

// --- path ---

THtMetaPathRec::THtMetaPathRec() = default;

THtMetaPathRec::THtMetaPathRec(const THtPath* APath, const THtBrush* ABrush, const THtPen* APen, bool AFill)
    : Path(APath ? APath->Clone() : nullptr), Brush(CloneBrush(ABrush)), Pen(ClonePen(APen)), Fill(AFill) {
  if (APath) EvenOdd = APath->EvenOdd();
  if (Path) Path->GetBounds(Bounds, nullptr);
}

THtMetaPathRec::~THtMetaPathRec() = default;

void THtMetaPathRec::SavetoStream(THtPageStreamWriter& ST) {
  ST.WriteU16(mrkPath);
  WritePathFields(ST, Path.get());
  ST.WriteBool(Fill);
  // A fill writes its brush and ends, as Draw uses no pen for it. A stroke writes the pen, then a
  // flag, because it may itself be painted with a brush.
  if (Fill) {
    HtWriteBrushBlock(ST, Brush.get());
    return;
  }
  HtWritePenBlock(ST, Pen.get());
  ST.WriteBool(Brush != nullptr);
  if (Brush) HtWriteBrushBlock(ST, Brush.get());
}

THtMetaPathRec* THtMetaPathRec::LoadFromStream(THtPageStreamReader& ST, THtCanvasClass CanvasClass) {
  std::unique_ptr<THtMetaPathRec> rec(new THtMetaPathRec());
  rec->Path.reset(ReadPathFields(ST, CanvasClass));
  rec->Fill = ST.ReadBool();
  if (rec->Fill) {
    rec->Brush.reset(HtReadBrushBlock(ST, CanvasClass));
  } else {
    rec->Pen.reset(HtReadPenBlock(ST, CanvasClass));
    if (ST.ReadBool()) rec->Brush.reset(HtReadBrushBlock(ST, CanvasClass));
  }
  // The bounds are not in the stream. They come from the parsed path and must be set before the
  // record is drawn, since Draw tests them against the view.
  rec->Path->GetBounds(rec->Bounds, nullptr);
  return rec.release();
}

// --- line ---

THtMetaLineRec::THtMetaLineRec() = default;

THtMetaLineRec::THtMetaLineRec(const THtPen* APen, float ax1, float ay1, float ax2, float ay2)
    : x1(ax1), y1(ay1), x2(ax2), y2(ay2) {
  if (!APen) return;
  Pen = std::make_unique<THtPen>(APen->Color(), APen->Width());
  Pen->Assign(*APen);
}

THtMetaLineRec::~THtMetaLineRec() = default;

void THtMetaLineRec::SavetoStream(THtPageStreamWriter& ST) {
  ST.WriteU16(mrkLine);
  for (float v : {x1, y1, x2, y2}) ST.WriteF32(v);
  HtWritePenBlock(ST, Pen.get());
}

THtMetaLineRec* THtMetaLineRec::LoadFromStream(THtPageStreamReader& ST, THtCanvasClass CanvasClass) {
  std::unique_ptr<THtMetaLineRec> rec(new THtMetaLineRec());
  rec->x1 = ST.ReadF32();
  rec->y1 = ST.ReadF32();
  rec->x2 = ST.ReadF32();
  rec->y2 = ST.ReadF32();
  rec->Pen.reset(HtReadPenBlock(ST, CanvasClass));
  return rec.release();
}

// --- matrix and state ---

void THtMetaMatrixRec::SavetoStream(THtPageStreamWriter& ST) {
  ST.WriteU16(mrkMatrix);
  HtWriteMatrixBlock(ST, M);
}

THtMetaMatrixRec* THtMetaMatrixRec::LoadFromStream(THtPageStreamReader& ST) {
  return new THtMetaMatrixRec(HtReadMatrixBlock(ST));
}

void THtMetaStateRec::SavetoStream(THtPageStreamWriter& ST) {
  ST.WriteU16(mrkState);
  ST.WriteBool(Save);
}

THtMetaStateRec* THtMetaStateRec::LoadFromStream(THtPageStreamReader& ST) { return new THtMetaStateRec(ST.ReadBool()); }

// --- clip ---

THtMetaClipRec::THtMetaClipRec(const TRectF& AClip, const THtPath* APath)
    : Clip(AClip), Path(APath ? APath->Clone() : nullptr) {}

THtMetaClipRec::~THtMetaClipRec() = default;

void THtMetaClipRec::SavetoStream(THtPageStreamWriter& ST) {
  ST.WriteU16(mrkClip);
  ST.WriteRect(Clip);
  // The flag keeps a clip without a path apart: ReadPathFields would make a path object in any
  // case, and Draw would then clip by that path and not by the rectangle.
  ST.WriteBool(Path != nullptr);
  if (Path) WritePathFields(ST, Path.get());
}

THtMetaClipRec* THtMetaClipRec::LoadFromStream(THtPageStreamReader& ST, THtCanvasClass CanvasClass) {
  const TRectF clip = ST.ReadRect();
  std::unique_ptr<THtMetaClipRec> rec(new THtMetaClipRec(clip, nullptr));
  if (ST.ReadBool()) rec->Path.reset(ReadPathFields(ST, CanvasClass));
  return rec.release();
}

// --- ellipse ---

THtMetaEllipseRec::THtMetaEllipseRec() = default;

THtMetaEllipseRec::THtMetaEllipseRec(float ax, float ay, float aw, float ah, const THtBrush* ABrush,
                                     const THtPen* APen)
    : X(ax), Y(ay), w(aw), h(ah), Brush(CloneBrush(ABrush)), Pen(ClonePen(APen)) {}

THtMetaEllipseRec::~THtMetaEllipseRec() = default;

void THtMetaEllipseRec::SavetoStream(THtPageStreamWriter& ST) {
  ST.WriteU16(mrkEllipse);
  for (float v : {X, Y, w, h}) ST.WriteF32(v);
  // One flag picks the block that follows: the brush when there is one, else the pen. With
  // neither, the clear pen is written and the record stays readable.
  ST.WriteBool(Brush != nullptr);
  if (Brush)
    HtWriteBrushBlock(ST, Brush.get());
  else
    HtWritePenBlock(ST, Pen.get());
}

THtMetaEllipseRec* THtMetaEllipseRec::LoadFromStream(THtPageStreamReader& ST, THtCanvasClass CanvasClass) {
  std::unique_ptr<THtMetaEllipseRec> rec(new THtMetaEllipseRec());
  rec->X = ST.ReadF32();
  rec->Y = ST.ReadF32();
  rec->w = ST.ReadF32();
  rec->h = ST.ReadF32();
  if (ST.ReadBool())
    rec->Brush.reset(HtReadBrushBlock(ST, CanvasClass));
  else
    rec->Pen.reset(HtReadPenBlock(ST, CanvasClass));
  return rec.release();
}

// --- rectangle ---

THtMetaRectRec::THtMetaRectRec() = default;

THtMetaRectRec::THtMetaRectRec(float AX, float AY, float AW, float AH, const THtBrush* ABrush, const THtPen* APen)
    : X(AX), Y(AY), w(AW), h(AH) {
  // As in THtMetaTextExRec, a solid brush is reduced to its colour, and Fill tells a colour of 0
  // from no fill at all.
  if (ABrush) {
    Fill = true;
    if (HtBrushNeedsCopy(ABrush))
      Brush.reset(ABrush->Clone());
    else
      BrushColor = ABrush->Color();
  }
  if (APen) {
    Stroke = true;
    if (HtPenNeedsCopy(APen)) {
      Pen.reset(APen->Clone());
    } else {
      PenColor = APen->Color();
      PenWidth = APen->Width();
    }
  }
}

THtMetaRectRec::~THtMetaRectRec() = default;

void THtMetaRectRec::SavetoStream(THtPageStreamWriter& ST) {
  ST.WriteU16(mrkRectangle);
  for (float v : {X, Y, w, h, Rx, Ry}) ST.WriteF32(v);
  ST.WriteBool(Rounded);
  ST.WriteBool(Fill);
  if (Fill) {
    ST.WriteBool(Brush != nullptr);
    if (Brush)
      HtWriteBrushBlock(ST, Brush.get());
    else
      ST.WriteU32(BrushColor);
    return;
  }
  ST.WriteBool(Pen != nullptr);
  if (Pen) {
    HtWritePenBlock(ST, Pen.get());
  } else {
    ST.WriteU32(PenColor);
    ST.WriteF32(PenWidth);
  }
}

THtMetaRectRec* THtMetaRectRec::LoadFromStream(THtPageStreamReader& ST, THtCanvasClass CanvasClass) {
  std::unique_ptr<THtMetaRectRec> rec(new THtMetaRectRec());
  for (float* v : {&rec->X, &rec->Y, &rec->w, &rec->h, &rec->Rx, &rec->Ry}) *v = ST.ReadF32();
  rec->Rounded = ST.ReadBool();
  rec->Fill = ST.ReadBool();
  if (rec->Fill) {
    if (ST.ReadBool())
      rec->Brush.reset(HtReadBrushBlock(ST, CanvasClass));
    else
      rec->BrushColor = ST.ReadU32();
  } else {
    // The stream has no field for Stroke; a record that is not a fill is read as a stroke, which
    // is why SavetoStream goes on to the pen only when Fill is false.
    rec->Stroke = true;
    if (ST.ReadBool()) {
      rec->Pen.reset(HtReadPenBlock(ST, CanvasClass));
    } else {
      rec->PenColor = ST.ReadU32();
      rec->PenWidth = ST.ReadF32();
    }
  }
  return rec.release();
}

}  // namespace vyk
