// The shape reader of the RTF processor: shape instances and their properties, the
// paragraph context kept across a shape, and the boxes placed from bounds, anchors,
// wrap modes and group coordinates.
#include "vyk/htoffice/rtf/RTFShapes.h"

#include <cmath>
#include <optional>
#include <string>

#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/rtf/RTFDocument.h"
#include "vyk/htoffice/rtf/RTFParaWriter.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"

namespace vyk {

namespace {

constexpr std::u16string_view kLineBorder = u"solid black 1px";

String Num(int64_t V) { return platform::AsciiToString(std::to_string(V)); }

// Round half to even, as the default rounding mode does.
int64_t RoundEven(double V) { return std::isfinite(V) ? static_cast<int64_t>(std::nearbyint(V)) : 0; }

// A missing property reads as an empty string. The shared static lets the function return a
// reference in both cases.
const String& Prop(const TRTFShapeProps& Props, std::u16string_view Name) {
  static const String kEmpty;
  const auto found = Props.find(String(Name));
  return found == Props.end() ? kEmpty : found->second;
}

// Missing and unreadable values both give 0, so callers that must tell them from a real 0 test the
// string for empty first.
int32_t PropInt(const TRTFShapeProps& Props, std::u16string_view Name) {
  return RtfWholeNumber(Prop(Props, Name)).value_or(0);
}

// A "<whole number>px" value; none for anything else.
std::optional<int32_t> PxValue(std::u16string_view Value) {
  // "12px" gives 12, while "1.5px" and a bare "px" give none.
  if (!Value.ends_with(u"px")) return std::nullopt;
  Value.remove_suffix(2);
  return RtfWholeNumber(Value);
}

double PropPx(const TRTFShapeProps& Props, std::u16string_view Name) { return PxValue(Prop(Props, Name)).value_or(0); }

enum class TShapeAnchor : uint8_t { None, Margin, Page, Column, Para };

TShapeAnchor AnchorWord(std::u16string_view W) {
  if (W == u"page") return TShapeAnchor::Page;
  if (W == u"margin") return TShapeAnchor::Margin;
  if (W == u"column") return TShapeAnchor::Column;
  if (W == u"para") return TShapeAnchor::Para;
  return TShapeAnchor::None;
}

// The anchor word wins over the numeric property unless x-bxi is "1". With the word "column" and
// the number 1 the result is Column; with the ignore flag set it is Page. An unknown or missing
// word falls back to the number.
TShapeAnchor HorizontalAnchor(const TRTFShapeProps& P) {
  const std::optional<int32_t> rel = RtfWholeNumber(Prop(P, u"x-posrelh"));
  TShapeAnchor posrel = TShapeAnchor::None;
  if (rel == 0) posrel = TShapeAnchor::Margin;
  if (rel == 1) posrel = TShapeAnchor::Page;
  if (rel == 2) posrel = TShapeAnchor::Column;
  const TShapeAnchor word = AnchorWord(Prop(P, u"x-bx"));
  if (Prop(P, u"x-bxi") == u"1" && posrel != TShapeAnchor::None) return posrel;
  return word != TShapeAnchor::None ? word : posrel;
}

TShapeAnchor VerticalAnchor(const TRTFShapeProps& P) {
  const std::optional<int32_t> rel = RtfWholeNumber(Prop(P, u"x-posrelv"));
  TShapeAnchor posrel = TShapeAnchor::None;
  if (rel == 0) posrel = TShapeAnchor::Margin;
  if (rel == 1) posrel = TShapeAnchor::Page;
  // Unlike the horizontal case there are two numbers, 2 and 3, that both mean the paragraph.
  if (rel == 2 || rel == 3) posrel = TShapeAnchor::Para;
  const TShapeAnchor word = AnchorWord(Prop(P, u"x-by"));
  if (Prop(P, u"x-byi") == u"1" && posrel != TShapeAnchor::None) return posrel;
  return word != TShapeAnchor::None ? word : posrel;
}

bool IsWrapped(const TRTFShapeProps& P) {
  const String& wrap = Prop(P, u"wrap");
  // Compared as text, which works because DoShpWr stores the number in its plain decimal form.
  return wrap == u"3" || wrap == u"5";
}

}  // namespace

std::optional<int32_t> RtfWholeNumber(std::u16string_view S) {
  while (!S.empty() && S.front() == u' ') S.remove_prefix(1);
  while (!S.empty() && S.back() == u' ') S.remove_suffix(1);
  const bool negative = !S.empty() && S.front() == u'-';
  if (negative) S.remove_prefix(1);
  // Ten digits are enough for a 32-bit value and keep the sum below well within 64 bits. An empty
  // string or a lone minus sign gives none.
  if (S.empty() || S.size() > 10) return std::nullopt;
  int64_t v = 0;
  for (char16_t c : S) {
    if (c < u'0' || c > u'9') return std::nullopt;
    v = v * 10 + (c - u'0');
  }
  if (negative) v = -v;
  // Checked after the sign is applied, so -2147483648 is accepted and 2147483648 is not.
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

bool IsPageAnchored(const TRTFShapeProps& Props) {
  const int32_t posrelv = RtfWholeNumber(Prop(Props, u"x-posrelv")).value_or(-1);
  const String& by = Prop(Props, u"x-by");
  // The number decides when there is no word or the word is to be ignored; 0 and 1 are margin and
  // page. Otherwise the word alone decides.
  if (posrelv >= 0 && posrelv <= 3 && (Prop(Props, u"x-byi") == u"1" || by.empty())) return posrelv < 2;
  return by == u"page" || by == u"margin";
}

// Builds the style from a fixed list of keys, so the "x-" entries that hold working values don't
// reach the output, and the order doesn't depend on the map. Values that are not whole pixels are
// dropped.
String CssWithoutPrivate(const TRTFShapeProps& Props) {
  String css;
  for (std::u16string_view key : {u"left", u"top", u"width", u"height"}) {
    const String& value = Prop(Props, key);
    if (PxValue(value)) css += String(key) + u":" + value + u";";
  }
  if (Prop(Props, u"border") == kLineBorder) css += u"border:" + String(kLineBorder) + u";";
  return css;
}

// --- the destination ---

void TRTFShapeDestination::SetGroupProperty(std::u16string_view Name, std::u16string_view Value) {
  // The shortest name in the table, relTop, has 6 characters and the longest, dyTextBottom, has
  // 12; other lengths are turned away before the value is parsed.
  if (Name.size() < 6 || Name.size() > 12) return;
  const std::optional<int32_t> v = RtfWholeNumber(Value);
  if (!v || *v == INT32_MAX) return;
  struct TSlot {
    std::u16string_view Name;
    int32_t TRTFShapeDestination::*Field;
    int32_t TRTFShapeDestination::*Mask;
    int32_t Bit;
  };
  using D = TRTFShapeDestination;
  static const TSlot kSlots[] = {
      {u"groupLeft", &D::GroupLeft, &D::GroupMask, 1},   {u"groupTop", &D::GroupTop, &D::GroupMask, 2},
      {u"groupRight", &D::GroupRight, &D::GroupMask, 4}, {u"groupBottom", &D::GroupBottom, &D::GroupMask, 8},
      {u"relLeft", &D::RelLeft, &D::RelMask, 1},         {u"relTop", &D::RelTop, &D::RelMask, 2},
      {u"relRight", &D::RelRight, &D::RelMask, 4},       {u"relBottom", &D::RelBottom, &D::RelMask, 8},
      {u"dxTextLeft", &D::TextLeft, &D::TextMask, 1},    {u"dyTextTop", &D::TextTop, &D::TextMask, 2},
      {u"dxTextRight", &D::TextRight, &D::TextMask, 4},  {u"dyTextBottom", &D::TextBottom, &D::TextMask, 8},
  };
  for (const TSlot& slot : kSlots)
    if (slot.Name == Name) {
      this->*slot.Field = *v;
      this->*slot.Mask |= slot.Bit;
    }
  // Each side sets its own bit, 1 + 2 + 4 + 8 = 15, so a set of bounds counts only once all four
  // sides have been given, in whatever order.
  HasGroupBounds = GroupMask == 15;
  HasRelBounds = RelMask == 15;
  HasTextInsets = TextMask == 15;
}

// Destinations are used again for later shapes, so BeginRtfShape calls this to keep one shape's
// bounds from leaking into the next.
void TRTFShapeDestination::ClearGroupGeometry() {
  GroupLeft = GroupTop = GroupRight = GroupBottom = 0;
  RelLeft = RelTop = RelRight = RelBottom = 0;
  TextLeft = TextTop = TextRight = TextBottom = 0;
  GroupMask = RelMask = TextMask = 0;
  HasGroupBounds = HasRelBounds = HasTextInsets = false;
  ChildPositioned = false;
}

// Returns a position only for a direct child of a page-anchored, wrapped group, or for such a
// group's own container once a child was placed. An empty result sends Close to ShapePositionCss.
String TRTFShapeDestination::GroupChildCss() {
  TRTFProcessor& p = *Processor;
  const TRTFShapeProps& saved = SavedShapeProps;
  if (Level == 1 && !NestedInText && Saved && HasRelBounds && HasGroupBounds && IsPageAnchored(saved) &&
      IsWrapped(saved) && !p.FShapeProps.contains(u"left") && !p.FShapeProps.contains(u"top")) {
    const double gw = double(GroupRight) - GroupLeft;
    const double gh = double(GroupBottom) - GroupTop;
    // The group's box in pixels, from its saved edges where both are given, else from its width
    // property.
    const double w0 = !Prop(saved, u"x-r").empty() && !Prop(saved, u"x-l").empty()
                          ? double(TwipsToPx(PropInt(saved, u"x-r"))) - TwipsToPx(PropInt(saved, u"x-l"))
                          : PropPx(saved, u"width");
    const double h0 = !Prop(saved, u"x-b").empty() && !Prop(saved, u"x-t").empty()
                          ? double(TwipsToPx(PropInt(saved, u"x-b"))) - TwipsToPx(PropInt(saved, u"x-t"))
                          : PropPx(saved, u"height");
    if (gw <= 0 || gh <= 0 || RelRight < RelLeft || RelBottom < RelTop || w0 <= 0 || h0 <= 0) return {};
    // Scales from group units to pixels. In a group 2000 units wide shown at 200 pixels, a child
    // from 500 to 1000 gets left 50 and width 50.
    const double w = (double(RelRight) - RelLeft) * w0 / gw;
    const double h = (double(RelBottom) - RelTop) * h0 / gh;
    const double x = (double(RelLeft) - GroupLeft) * w0 / gw;
    const double y = (double(RelTop) - GroupTop) * h0 / gh;
    String padding;
    if (HasTextInsets)
      padding = u"padding:" + Num(RoundEven(TextTop / 9525.0)) + u"px " + Num(RoundEven(TextRight / 9525.0)) + u"px " +
                Num(RoundEven(TextBottom / 9525.0)) + u"px " + Num(RoundEven(TextLeft / 9525.0)) + u"px;";
    // FShapeDest is the top-level shape, which closes after its children and then takes the
    // container branch below because of this flag.
    if (p.FShapeDest) p.FShapeDest->ChildPositioned = true;
    return u";position:absolute;left:" + Num(RoundEven(x)) + u"px;top:" + Num(RoundEven(y)) + u"px;width:" +
           Num(RoundEven(w)) + u"px;height:" + Num(RoundEven(h)) + u"px;" + padding + p.CopyInheritedCss();
  }
  if (Level == 0 && InGroup && ChildPositioned && !NestedInText && IsPageAnchored(p.FShapeProps) &&
      !Prop(p.FShapeProps, u"x-t").empty()) {
    // The reserved height is dropped here, so Close puts no spacer div around a group container.
    int32_t reserved = -1;
    return p.ShapePositionCss(*this, reserved) + u"padding:0px;";
  }
  return {};
}

void TRTFShapeDestination::Close() {
  TRTFDestination::Close();
  TRTFProcessor& p = *Processor;
  // Only the end of the shape's own shpinst group writes the box; the end of an inner group stops
  // here.
  if (p.FDestName != u"shpinst") return;
  // Taken before paragraphs are ended, because FPara may point into this destination's own list,
  // which is emptied at the end.
  bool ownsPara = p.FPara && Paras.IndexOf(p.FPara) >= 0;
  WritingText = true;
  if (Level > 0 || HasNestedShape || Saved) {
    HasNestedShape = false;
    // The table flags are cleared before EndPara so that the shape's last paragraph does not end
    // as a table cell or row.
    p.FState->InTable = false;
    p.FState->CellEnd = false;
    p.FState->RowEnd = false;
    p.EndPara();
    ownsPara = false;
  } else if (ownsPara) {
    p.FlushText();
  }
  TFastString text(65535);
  WriteRtfParagraphs(p, *this, text);
  String position = GroupChildCss();
  const bool keepHere = !position.empty() && Level > 0;
  int32_t reserved = -1;
  if (position.empty()) position = p.ShapePositionCss(*this, reserved);
  String html = u"<div class=\"textbox\" style=\"" + position + u"\">" + text.AsString() + u"</div>";
  // An absolute box takes no room in the flow, so this outer div holds the height ShapePositionCss
  // asked for.
  if (reserved >= 0) html = u"<div style=\"height:" + Num(reserved) + u"px\">" + html + u"</div>";
  // Markup left in Html is appended to the enclosing paragraph by RestoreShapeContext. Everything
  // else becomes a paragraph of its own in the header, footer or main text.
  if (NestedInText) {
    Html = std::move(html);
  } else if (Paras.Count() == 0 && (HasGroupChild || InGroup)) {
    // An empty group container writes nothing.
    Html.clear();
  } else if (keepHere || (InTable && Saved)) {
    Html = std::move(html);
  } else {
    auto* para = new TRTFPara();
    para->State = new TRTFState();
    para->Text = std::move(html);
    // Written as it stands: a div inside a p is no HTML (a parser closes the p before it).
    para->Raw = true;
    (HFDest ? HFDest : p.FMainDest.get())->AddPara(para);
  }
  if (Level == 0)
    p.FShapeProps.clear();
  else
    p.FShapeProps = SavedShapeProps;
  // Otherwise FPara would go on pointing to a paragraph of the list cleared next.
  if (ownsPara) p.FPara = nullptr;
  Paras.Clear();
  Closed = true;
  WritingText = false;
}

// --- the processor's words ---

void TRTFProcessor::DoShpLeft() {
  // Each edge is kept twice: in pixels for the style, and in twips under an "x-" key for the
  // placement in ShapePositionCss and GroupChildCss.
  const int32_t n = Param32();
  FShapeProps[u"left"] = Num(TwipsToPx(n)) + u"px";
  FShapeProps[u"x-l"] = Num(n);
}

void TRTFProcessor::DoShpTop() {
  const int32_t n = Param32();
  FShapeProps[u"top"] = Num(TwipsToPx(n)) + u"px";
  FShapeProps[u"x-t"] = Num(n);
}

void TRTFProcessor::DoShpRight() {
  const int32_t n = Param32();
  // Uses the left edge read so far, or 0 if none has come. Edges at 1440 and 4320 twips are 96 and
  // 288 pixels, so the width is 192px.
  FShapeProps[u"width"] = Num(int64_t{TwipsToPx(n)} - RoundEven(PropPx(FShapeProps, u"left"))) + u"px";
  FShapeProps[u"x-r"] = Num(n);
}

void TRTFProcessor::DoShpBottom() {
  const int32_t n = Param32();
  FShapeProps[u"height"] = Num(int64_t{TwipsToPx(n)} - RoundEven(PropPx(FShapeProps, u"top"))) + u"px";
  FShapeProps[u"x-b"] = Num(n);
}

void TRTFProcessor::DoShpWr() { FShapeProps[u"wrap"] = Num(Param32()); }

void TRTFProcessor::DoShpAnchor() {
  // The ignore words are tested first, since the general case would store "ignore" as the anchor.
  // It cuts the five-letter prefix, so "shpbxpage" sets x-bx to "page".
  const std::u16string_view w = FTokenizer->FToken.Text;
  if (w == u"shpbxignore")
    FShapeProps[u"x-bxi"] = u"1";
  else if (w == u"shpbyignore")
    FShapeProps[u"x-byi"] = u"1";
  else if (w.size() > 5)
    FShapeProps[w.starts_with(u"shpbx") ? u"x-bx" : u"x-by"] = String(w.substr(5));
}

// Opens a shape destination and makes it current. A shape met outside any other uses the single
// root; one met inside another shape takes a destination from the pool and hands its result back
// to the parent.
void TRTFProcessor::BeginRtfShape() {
  // Only as the group's first word: elsewhere it would take the enclosing group.
  if (FDestName != u"shpinst") return;
  TRTFTokenizer& tk = *FTokenizer;
  // Plain text keeps the shape's text in the flow.
  if (FTextMode) {
    FShapeProps.clear();
    tk.Next();
    return;
  }
  const auto dest = static_cast<size_t>(FDestDepth);
  const bool inGroupWord = dest >= 1 && FDestNames[dest - 1] == u"shpgrp";
  auto* parent = dynamic_cast<TRTFShapeDestination*>(FDest);
  if (!parent) {
    if (!FShapeDest) FShapeDest = std::make_unique<TRTFShapeDestination>(this);
    TRTFShapeDestination& root = *FShapeDest;
    // Deliberately one top-level shape at a time: a shape in a header inside a shape's
    // text goes unread rather than take the open shape's context.
    if (root.InUse) {
      DoSkipDestination();
      return;
    }
    // Pending text belongs to the paragraph around the shape, so it is flushed before
    // SaveShapeContext takes FPara away.
    FlushText();
    root.InUse = true;
    root.InTable = FState->InTable || FRowPara || FInRowDef;
    SaveShapeContext(root);
    // Only header and footer destinations have names.
    root.HFDest = FDest && !FDest->Name.empty() ? FDest : nullptr;
    root.InFooter = root.HFDest && root.HFDest->Name.starts_with(u"footer");
    root.InGroup = inGroupWord;
    root.ClearGroupGeometry();
    root.Level = 0;
    root.NestedInText = root.HasGroupChild = root.HasNestedShape = root.Closed = false;
    FDest = &root;
  } else {
    if (parent->Level >= kRTFMaxShapeDepth) {
      DoSkipDestination();
      return;
    }
    // A shape directly inside another shape's instance is a member of a group; one met anywhere
    // else within a shape lies in that shape's text.
    const bool groupChild = dest >= 2 && FDestNames[dest - 1] == u"shp" && FDestNames[dest - 2] == u"shpinst";
    const bool nested = !groupChild;
    if (nested) FlushText();
    TRTFShapeDestination& child = *AcquireShapeDest();
    child.Level = parent->Level + 1;
    child.NestedInText = nested;
    child.HasGroupChild = child.HasNestedShape = child.Closed = false;
    child.InGroup = inGroupWord;
    child.InTable = !nested && parent->InTable;
    child.HFDest = parent->HFDest;
    child.InFooter = parent->InFooter;
    child.ClearGroupGeometry();
    // A group member starts with its parent's coordinate frame, against which its relative bounds
    // are scaled. Group bounds of its own replace these side by side as they are read.
    if (!nested && parent->HasGroupBounds) {
      child.GroupLeft = parent->GroupLeft;
      child.GroupTop = parent->GroupTop;
      child.GroupRight = parent->GroupRight;
      child.GroupBottom = parent->GroupBottom;
      child.GroupMask = 15;
      child.HasGroupBounds = true;
    }
    (nested ? parent->HasNestedShape : parent->HasGroupChild) = true;
    SaveShapeContext(child);
    FDest = &child;
  }
  // Comes after SaveShapeContext, which has just copied the enclosing shape's properties.
  FShapeProps.clear();
  tk.Next();
}

// Returns a free pool entry or adds one. The entries are held by unique_ptr, so pointers to open
// parents stay valid when the vector grows.
TRTFShapeDestination* TRTFProcessor::AcquireShapeDest() {
  for (const auto& d : FShapePool)
    if (!d->InUse) {
      d->Paras.Clear();
      d->InUse = true;
      return d.get();
    }
  FShapePool.push_back(std::make_unique<TRTFShapeDestination>(this));
  FShapePool.back()->InUse = true;
  return FShapePool.back().get();
}

// Stores the paragraph, row and list state in Dest and resets it, so the shape's text starts
// fresh. RestoreShapeContext is the counterpart and must run before the same Dest is used again.
void TRTFProcessor::SaveShapeContext(TRTFShapeDestination& Dest) {
  Dest.SavedShapeProps = FShapeProps;
  Dest.SavedPara = FPara;
  Dest.SavedRowPara = FRowPara;
  Dest.SavedInRowDef = FInRowDef;
  Dest.SavedCellIndex = FCellIndex;
  FPara = nullptr;
  FRowPara = nullptr;
  FInRowDef = false;
  FCellIndex = 0;
  Dest.Saved = true;
  Dest.SavedMore = true;
  Dest.SavedPnLevel = FPnLevel;
  Dest.SavedParaReset = FParaReset;
  Dest.SavedItap = FItap;
  FPnLevel = -1;
  FParaReset = false;
  FItap = 0;
}

void TRTFProcessor::RestoreShapeContext(TRTFShapeDestination& Dest) {
  Dest.Closed = false;
  if (Dest.Level == 0) Dest.InUse = false;
  if (Dest.Level == 0 && !Dest.Saved) return;
  // The enclosing paragraph has to be back before Html is appended, or the markup would land in a
  // paragraph of the shape.
  FPara = Dest.SavedPara;
  FRowPara = Dest.SavedRowPara;
  FInRowDef = Dest.SavedInRowDef;
  FCellIndex = Dest.SavedCellIndex;
  if (Dest.SavedMore) {
    FPnLevel = Dest.SavedPnLevel;
    FParaReset = Dest.SavedParaReset;
    FItap = Dest.SavedItap;
  }
  // A nested shape lands in its parent's paragraph, a group child in the group's box,
  // a shape in a table inside its cell's paragraph.
  if (!Dest.Html.empty()) CurrentPara()->Text += Dest.Html;
  Dest.Html.clear();
  Dest.SavedPara = nullptr;
  Dest.SavedRowPara = nullptr;
  Dest.Saved = false;
  Dest.SavedMore = false;
  Dest.Paras.Clear();
  // A pool entry is released last, once its markup and paragraphs are gone, because
  // AcquireShapeDest may hand it out as soon as this is false.
  if (Dest.Level > 0) Dest.InUse = false;
}

// Reads one name and value pair: skips to the sn word, takes the text after it, then does the same
// for sv. A token that is not text gives an empty string.
void TRTFProcessor::ReadShapeSp() {
  if (FDestName != u"sp") return;
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  // Deliberately within the property's group: a "}" that closes it ends the search and
  // is left to close the group.
  int32_t depth = 0;
  // False at the end of input or when the property's own group closes, that is, when depth falls
  // from 0 to -1.
  const auto advance = [&]() {
    tk.Next();
    if (t.Kind == rtkGroupOpen) ++depth;
    if (t.Kind == rtkGroupClose) --depth;
    return !tk.FEof && depth >= 0;
  };
  const auto isWord = [&](std::u16string_view W) { return t.Kind == rtkControlWord && t.Text == W; };
  do {
    if (!advance()) return;
  } while (!isWord(u"sn"));
  if (!advance()) return;
  const String name = t.Kind == rtkText ? t.Text : String();
  if (!advance()) return;
  do {
    if (!advance()) return;
  } while (!isWord(u"sv"));
  if (!advance()) return;
  const String value = t.Kind == rtkText ? t.Text : String();
  if (name == u"posrelh" || name == u"posrelv") FShapeProps[u"x-" + name] = value;
  // The depth check leaves room on the stack of destination names for the pushes made while the
  // picture is read.
  if (name == u"pib" && t.Kind == rtkGroupOpen && FDestDepth + 2 < kRTFMaxDestNames) {
    PushDestName();
    tk.Next();
    ReadRtfPicture();
    PopDestName();
    tk.Next();
    // The "}" of the value group closes a level of its own.
    if (FDocument->Images && !FTextMode) {
      PushDestName();
      FDestName = u"sv";
      PushGroup();
    }
  } else {
    SkipGroup();
    // Group bounds, relative bounds and text insets go to the open shape; outside a shape the cast
    // gives null and the value is dropped.
    if (auto* shape = dynamic_cast<TRTFShapeDestination*>(FDest)) shape->SetGroupProperty(name, value);
  }
  if (name == u"fLine" && value == u"1") FShapeProps[u"border"] = String(kLineBorder);
}

String TRTFProcessor::CopyInheritedCss() const {
  return Prop(FShapeProps, u"border") == kLineBorder ? u"border:" + String(kLineBorder) + u";" : String();
}

// Turns the shape's edges and anchors into a style, keeping the box on the page. Reserved is the
// height the caller must hold free in the flow, or -1 for none.
String TRTFProcessor::ShapePositionCss(const TRTFShapeDestination& Dest, int32_t& Reserved) {
  Reserved = -1;
  const bool wrap = IsWrapped(FShapeProps);
  // Shapes inside another shape keep their own coordinates: no anchor is applied and nothing is
  // fitted to the page.
  if (Dest.NestedInText || Dest.Level > 0)
    return (wrap ? u";position:absolute;" : u";position:relative;") + CssWithoutPrivate(FShapeProps);
  TRTFShapeProps css = FShapeProps;
  const bool hasL = !Prop(css, u"x-l").empty(), hasT = !Prop(css, u"x-t").empty();
  const bool hasR = !Prop(css, u"x-r").empty(), hasB = !Prop(css, u"x-b").empty();
  const TShapeAnchor a = HorizontalAnchor(css), v = VerticalAnchor(css);
  const TRTFSecGeom g = ComputeSectionGeometry(FSecRaw);
  // The fixed size serves documents for which ComputeSectionGeometry gives no page.
  const int64_t pw = g.Width > 0 ? g.Width : 794, ph = g.Width > 0 ? g.Height : 1123;
  const int64_t l = hasL ? TwipsToPx(PropInt(css, u"x-l")) : 0;
  const int64_t t = hasT ? TwipsToPx(PropInt(css, u"x-t")) : 0;
  const int64_t w = hasR ? TwipsToPx(PropInt(css, u"x-r")) - l : 0;
  const int64_t h = hasB ? TwipsToPx(PropInt(css, u"x-b")) - t : 0;
  // Left offsets are written from the left margin, so one measured from the page edge has the
  // margin taken off.
  int64_t x = a == TShapeAnchor::Page ? l - g.Left : l;
  int64_t width = w;
  if (hasL || w > 0) {
    int64_t p = x + g.Left;
    // Without a width, the text column's width stands in for the fit. On a page of 816 with a
    // margin of 96, a box at 700 and 200 wide starts at 796 on the sheet, is moved back to 616 and
    // gets left 520.
    const int64_t e = w > 0 ? w : std::max<int64_t>(pw - g.Left - g.Right, 1);
    if (p + e > pw) p = pw - e;
    if (p < 0) p = 0;
    // Only a box wider than the page gets here with too little room: at 900 wide on 816 it starts
    // at 0 and is cut to 816.
    if (w > 0 && p + w > pw) width = pw - p;
    x = p - g.Left;
  }
  int64_t y = t;
  bool absolute = wrap;
  bool placed = false;
  int64_t q = 0;
  if (hasT && (v == TShapeAnchor::Page || v == TShapeAnchor::Margin)) {
    absolute = true;
    placed = true;
    // q counts from the top of the sheet and y from the top margin. With a page height of 1056, a
    // box at 1000 that is 100 high moves up to 956.
    q = v == TShapeAnchor::Margin ? t + g.Top : t;
    if (h > 0 && q + h > ph) q = ph - h;
    if (q < 0) q = 0;
    y = q - g.Top;
    if (h > 0 && !wrap) Reserved = static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
  }
  if (Dest.HFDest) {
    Reserved = -1;
    if (absolute) {
      // Inside headers and footers, left counts from the page edge. A footer's top counts from
      // where the bottom margin begins: with height 1056 and margin 96, a q of 1000 gives 40.
      x += g.Left;
      if (placed) y = Dest.InFooter ? q - (ph - g.Bottom) : q;
    }
  }
  // Also written when no left edge was given but fitting the box to the page moved it.
  if (hasL || x != l) css[u"left"] = Num(x) + u"px";
  if (hasT) css[u"top"] = Num(y) + u"px";
  if (width > 0 && width != w) css[u"width"] = Num(width) + u"px";
  return (absolute ? u";position:absolute;" : u";position:relative;") + CssWithoutPrivate(css);
}

}  // namespace vyk
