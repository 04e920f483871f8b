/*
 * Turns a picture address into a sized box with a painted image, and does the same for a frame
 * that holds a nested document. The address gathered from attributes is loaded into HI, or into
 * FFrameDocument for a frame, during styling, layout or the first paint, depending on lazy loading
 * and on the alternative text rules. Styling decides first whether alternative text replaces the
 * picture, since the sizing and painting code branches on AltMode. Sizing then writes ContentWidth
 * and ContentHeight from natural size, CSS, attributes and page limits, and painting reads them.
 * Pagination can shrink a picture afterwards through the FRoom fields, which feed back into the
 * page limits when the boxes are rebuilt.
 */
#include "vyk/htmldraw/element/ImageElement.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>

#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htcanvas/ImageDecoding.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/UrlUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TImageElement, TElement);
HT_NODE_CLASS_IMPL(TIFrameElement, TImageElement);

namespace {

// Percentages, auto and calc() are resolved against the container.
bool SizeDependsOnContainer(TMeasure& M) { return M.GetAuto() || M.Relative() || M.Calc != nullptr; }

// The tint of a selected frame, never blended into the selection outline.
constexpr uint32_t kFrameSelectionColor = 0x503030FFu;

bool IsBlankChar(char16_t C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n' || C == u'\f'; }

String TrimLeft(std::u16string_view S) {
  while (!S.empty() && IsBlankChar(S.front())) S.remove_prefix(1);
  return String(S);
}

// A pixel attribute: "12", " 12px " give 12; anything else 0.
int32_t PixelAttribute(std::u16string_view V) {
  // Blanks are dropped and capitals lower-cased before the suffix is looked at, so "12 PX" also
  // reads as 12.
  String s;
  for (char16_t c : V)
    if (!IsBlankChar(c)) s += (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
  // A bare "px" is too short to be stripped; it then fails the digit test and gives 0.
  if (s.size() > 2 && s.ends_with(u"px")) s.resize(s.size() - 2);
  // Nine digits at most, so the largest value is 999999999 and the sum below cannot overflow 32
  // bits.
  if (s.empty() || s.size() > 9) return 0;
  int32_t v = 0;
  for (char16_t c : s) {
    // A sign, a decimal point or a percent sign makes the whole value 0, not just the part after
    // it.
    if (c < u'0' || c > u'9') return 0;
    v = v * 10 + (c - u'0');
  }
  return v;
}

// The first ancestor below the root that clips (overflow other than visible) and, when
// Sized, has both CSS sizes as fixed lengths; 256 levels at most.
bool InsideScrollBox(TElement* E, bool Sized) {
  int32_t level = 0;
  for (TElement* p = TElement::From(E->Parent()); p && level < 256; p = TElement::From(p->Parent()), ++level) {
    // The root and the page's own elements are stepped over, but they still count towards the
    // level limit.
    if (p == E->Document || p->Tag() == u"html" || p->Tag() == u"body") continue;
    TBaseElementStyle* s = p->BaseStyle();
    if (!s || (s->OverflowX() == eoVisible && s->OverflowY() == eoVisible)) continue;
    // Without Sized the first clipping ancestor settles the answer; with it, one with an auto or
    // relative size is passed by and the search goes on outwards.
    if (!Sized) return true;
    TMeasure w, h;
    s->Width(w);
    s->Height(h);
    if (!w.GetAuto() && !w.Relative() && !h.GetAuto() && !h.Relative()) return true;
  }
  return false;
}

}  // namespace

TImageElement* TImageElement::AsImageElement(THtNode* Node) {
  // Compares class info addresses up the Parent chain, so a node of a derived class matches too. A
  // null node gives null.
  for (const THtNodeClassInfo* c = Node ? Node->ClassType() : nullptr; c; c = c->Parent)
    if (c == &TImageElement::ClassInfo) return static_cast<TImageElement*>(Node);
  return nullptr;
}

// --- the picture

bool TImageElement::Embedded() const {
  // Once loaded, an embedded picture is known by its kept prefix, even though its src attribute
  // has been cleared.
  if (!InlinePrefix.empty()) return true;
  // A view: the URL of an embedded picture holds all its data.
  std::u16string_view url(Url);
  while (!url.empty() && IsBlankChar(url.front())) url.remove_prefix(1);
  return url.starts_with(u"data:");
}

void TImageElement::SetUrl(const String& Value) {
  Url = Value;
  SetAttribute(u"src", Value);
}

bool TImageElement::Loaded() { return HI && HI->Loaded; }

// Fills HI from Url, taking the element's content as the address when Url is empty. A failed load
// empties Url, so the next call starts from the content again or gives up when there is none.
void TImageElement::LoadResource() {
  if (Url.empty() && !Content().empty()) Url = TrimLeft(Content());
  if (Url.empty() || !Document) return;
  THtCanvas* c = Document->Surface;
  // A canvas class that can draw pictures by reference is reported to the document, and DrawImage
  // later accepts such a picture even when it is not loaded.
  const bool refOnly = c && c->ClassType()->GetFlags().Contains(hcfSupportsImageRef);
  HI = Document->GetImage(Url, this, refOnly);
  if (!HI) {
    Url.clear();
    return;
  }
  if (Embedded()) {
    // The data stay in the picture; the serialisers write them back.
    if (InlinePrefix.empty()) InlinePrefix = Url.substr(0, Url.find(u',') + 1);
    if (Attributes()) Attributes()->ClearAttr(u"src");
  }
}

void TImageElement::ParseAttribute(std::u16string_view Param, std::u16string_view Value) {
  bool changed = false;
  if (Param == u"src" || Param == u"xlink:href") {
    String url = TrimLeft(Value);
    // A data URL is taken as it stands; other addresses are decoded first.
    if (!url.starts_with(u"data:")) url = HtUrlDecodeForm(url);
    // Long values, typically embedded pictures, are not stored a second time as content.
    if (Param == u"src" && url.size() < 1000) FContent = url;
    // The comparison has to come before the move, which leaves url without a usable value.
    changed = url != Url;
    Url = std::move(url);
  } else if (Param == u"hspace") {
    // The old spacing attributes become CSS margins on both sides: hspace="5" gives margin-left:
    // 5px and margin-right: 5px.
    AddVirtualCSS(u"margin-left: " + String(Value) + u"px;");
    AddVirtualCSS(u"margin-right: " + String(Value) + u"px;");
  } else if (Param == u"vspace") {
    AddVirtualCSS(u"margin-top: " + String(Value) + u"px;");
    AddVirtualCSS(u"margin-bottom: " + String(Value) + u"px;");
  }
  // Only a different address drops the loaded picture, so parsing the same src again costs no
  // reload. With HI null, the next layout or paint that needs the picture loads it.
  if (changed && HI) {
    HI = nullptr;
    if (Document) Document->NeedRecalc = true;
    InlinePrefix.clear();
  }
  TElement::ParseAttribute(Param, Value);
}

// An embedded picture's data URL exists only while the markup is written.
void TImageElement::FastInnerHTML(TFastString& FS) {
  const THtBytes bytes = !InlinePrefix.empty() && HI ? HI->AsBytes() : THtBytes();
  // A picture that is not embedded, or has no bytes to give, is written with its attributes
  // untouched.
  if (bytes.empty()) return TElement::FastInnerHTML(FS);
  if (!Attributes()) CreateAttributes();
  // LoadResource removed src, so it is rebuilt here from the prefix and the picture's current
  // bytes, which makes a cropped picture come out cropped.
  Attributes()->SetAttribute(u"src", InlinePrefix + HtBase64Encode(bytes));
  try {
    TElement::FastInnerHTML(FS);
  } catch (...) {
    // The attribute has to go on the failure path too, or the whole encoded picture would stay in
    // the attributes.
    Attributes()->ClearAttr(u"src");
    throw;
  }
  Attributes()->ClearAttr(u"src");
}

// Works like FastInnerHTML, with the temporary src held only around the base class call.
void TImageElement::FastFormattedHTML(TFastString& FS, int32_t Level, int32_t Spaces, bool& AfterBlock) {
  const THtBytes bytes = !InlinePrefix.empty() && HI ? HI->AsBytes() : THtBytes();
  if (bytes.empty()) return TElement::FastFormattedHTML(FS, Level, Spaces, AfterBlock);
  if (!Attributes()) CreateAttributes();
  Attributes()->SetAttribute(u"src", InlinePrefix + HtBase64Encode(bytes));
  try {
    TElement::FastFormattedHTML(FS, Level, Spaces, AfterBlock);
  } catch (...) {
    Attributes()->ClearAttr(u"src");
    throw;
  }
  Attributes()->ClearAttr(u"src");
}

bool TImageElement::CalcStyle(TCSSStyleSheet* Sheet) {
  // Limits set by KeepInRoom belong to an earlier layout, so new styling starts without them.
  FRoomWidth = FRoomHeight = FRoomOrigHeight = 0;
  const bool changed = TElement::CalcStyle(Sheet);
  // AltKeepsOwnSize tests for inline-block, so a plain inline picture has to be converted before
  // the alternative text rules run.
  if (TBaseElementStyle* s = BaseStyle(); s && s->FDisplay == dsInline) s->FDisplay = dsInlineBlock;
  // ApplyAltRules stands first on purpose: with the operands swapped, a changed style would
  // short-circuit the call and leave AltMode stale.
  return ApplyAltRules(Sheet) || changed;
}

// A broken picture shows its alternative text instead, or nothing when that is empty.
bool TImageElement::ApplyAltRules(TCSSStyleSheet* Sheet) {
  THtDocument* d = Document;
  TBaseElementStyle* s = BaseStyle();
  // When the rules do not apply, AltMode and AltCollapsed keep their earlier values and no change
  // is reported.
  if (!s || !d || Tag() != u"img" || !d->BrokenImageAlt || !d->ShowImages || d->BackgroundImageLoading) return false;
  const bool oldMode = AltMode, oldCollapsed = AltCollapsed;
  TMeasure w, h;
  s->Width(w);
  s->Height(h);
  const bool wSet = !w.GetAuto(), hSet = !h.GetAuto();
  const String alt = GetAttribute(u"alt");
  String trimmed = TrimLeft(alt);
  while (!trimmed.empty() && IsBlankChar(trimmed.back())) trimmed.pop_back();
  const bool quirks = d->FQuirksMode;
  // Visible alt text is enough by itself. An alt that is exactly empty, not merely blank, counts
  // only with BrokenImageAltEmpty and without both CSS sizes; in quirks mode neither size may be
  // set. So alt="" with only width: 50px qualifies in standards mode but not in quirks mode.
  const bool wanted = HasAttribute(u"alt") &&
                      (!trimmed.empty() || (alt.empty() && d->BrokenImageAltEmpty && !(wSet && hSet) &&
                                            (!(wSet || hSet) || !quirks)));
  const bool hidden = s->Display() == dsNone || !Visible();
  bool broken = false;
  if (wanted && !hidden) {
    // Loads even under lazy loading, because only an attempt shows whether the picture is broken.
    if (!HI) LoadResource();
    // A picture in some other state that has not loaded yet is not treated as broken.
    broken = !HI || HI->LoadState == 3 || (HI->LoadState == 2 && !HI->Loaded);
    if (broken && !trimmed.empty()) {
      const bool ownSize = AltKeepsOwnSize();
      // In quirks mode one given size stands for both.
      TMeasure cw = quirks && !wSet ? h : w;
      TMeasure ch = quirks && !hSet ? w : h;
      // Where the element keeps its own size, text needs at least 29 px of width and 6 px of
      // height. With width: 20px alone in quirks mode, both tests see 20 and the width test fails,
      // so the picture keeps its placeholder. Auto and relative sizes are not tested.
      const bool tooSmall = (!cw.GetAuto() && !cw.Relative() && cw.PxF() < 29) ||
                            (!ch.GetAuto() && !ch.Relative() && ch.PxF() < 6);
      if (ownSize && tooSmall) broken = false;
    }
  }
  // At most one of the two modes is on: text to show gives AltMode, blank text gives AltCollapsed.
  AltMode = broken && !trimmed.empty();
  AltCollapsed = broken && trimmed.empty();
  FAltEvaluated = !hidden;
  ApplyAltStyling();
  // A text child from an earlier pass is reused, so repeated styling does not pile up children.
  TTextElement* text = Count() > 0 ? HtAsTextElement(ChildNodes(0)) : nullptr;
  if (AltMode) {
    if (!text) text = HtAsTextElement(AddChild(&TTextElement::ClassInfo));
    if (text) {
      text->SetContent(trimmed);
      text->PrepareTextContent();
      text->CalcStyle(Sheet);
    }
  } else if (oldMode && text) {
    // Only a child left over from alternative text mode is deleted, hence the test of the old
    // mode.
    DeleteChild(text);
  }
  // Layout and repaint are requested only when a mode flips; otherwise each styling pass would ask
  // for another one.
  if (AltMode == oldMode && AltCollapsed == oldCollapsed) return false;
  d->NeedRecalc = true;
  d->NeedRepaint = true;
  return true;
}

// Tells whether the CSS width and height still bind the alternative text box. They are given up
// only by an inline-block that is neither flex item nor table cell and, in quirks mode, has no
// size set.
bool TImageElement::AltKeepsOwnSize() {
  TBaseElementStyle* s = BaseStyle();
  if (!s || !Document) return true;
  TMeasure w, h;
  s->Width(w);
  s->Height(h);
  return s->Display() != dsInlineBlock || IsFlexItem() || HasFlag(efTableCell) ||
         (Document->FQuirksMode && (!w.GetAuto() || !h.GetAuto()));
}

void TImageElement::ApplyAltStyling() {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  if (AltCollapsed) {
    s->FDisplay = dsNone;
    SetFlag(efVisible, false);
    return;
  }
  if (!AltMode) return;
  // The text takes the room it needs.
  if (!AltKeepsOwnSize()) s->DeleteProps(TCSSproperties{cspWidth, cspHeight});
  // Text that declares no opacity, transform or z-index, is not positioned out of the flow and is
  // not its own container needs no stacking context.
  bool declares = false;
  for (TCSSProperty p : {cspOpacity, cspTransform, cspZIndex}) declares = declares || s->PropertySet.Contains(p);
  const auto pos = s->Position();
  if (!declares && pos != epAbsolute && pos != epFixed && pos != epRunning && Container != this)
    SetFlag(efStackingContext, false);
}

// --- sizes

bool TImageElement::AttributeSize(int32_t& W, int32_t& H) {
  // Serves only an img that has not loaded and has exactly one CSS size set; the attributes then
  // supply the ratio for the other side. W and H may be written even when the result is false, so
  // callers must test it first.
  TBaseElementStyle* s = BaseStyle();
  if (!s || Tag() != u"img" || Loaded()) return false;
  TMeasure cw, ch;
  s->Width(cw);
  s->Height(ch);
  if (cw.GetAuto() == ch.GetAuto()) return false;
  W = PixelAttribute(GetAttribute(u"width"));
  H = PixelAttribute(GetAttribute(u"height"));
  return W >= 1 && H >= 1;
}

TObject* TImageElement::InternalObject() { return HI; }

bool TImageElement::GetNaturalSize(int32_t& W, int32_t& H, bool& KeepAspect) {
  KeepAspect = true;
  TBaseElementStyle* s = BaseStyle();
  // Alternative text has no natural size, because the text itself decides the room.
  if (!s || s->Display() == dsNone || AltMode || !Document) return false;
  TMeasure cw, ch;
  s->Width(cw);
  s->Height(ch);
  const bool lazy = Document->LazyImageLoading;
  // Without lazy loading the picture is fetched during layout; with it, loading normally waits
  // until DrawImage.
  if (!HI && !lazy) LoadResource();
  // A paged picture sized by its container alone needs its natural size now.
  if (!HI && lazy && Document->Paged && SizeDependsOnContainer(cw) && SizeDependsOnContainer(ch)) LoadResource();
  // A frame counts as loaded with its document, and has no picture.
  if (HI && Loaded()) {
    W = HI->Width;
    H = HI->Height;
    return true;
  }
  if (AttributeSize(W, H)) return true;
  // A set CSS width, or a picture whose outcome is still open, means no natural size can be given
  // yet.
  if (!cw.GetAuto() || (HI && HI->LoadState != 3)) return false;
  // A picture that failed or was never found, with auto width, becomes a 16 px square, also stored
  // as the content size.
  W = H = 16;
  ContentWidth = ContentHeight = 16;
  return true;
}

void TImageElement::CalcContentSize() {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  TMeasure w, h, maxW, maxH;
  s->Width(w);
  s->Height(h);
  s->MaxWidth(maxW);
  s->MaxHeight(maxH);
  const bool wSet = !w.GetAuto(), hSet = !h.GetAuto();
  const bool loaded = Loaded();
  int32_t aw = 0, ah = 0;
  const bool attrSize = AttributeSize(aw, ah);
  // The ratio is width over height. An unloaded picture with width="400" height="200" and CSS
  // width: 100px gets a ratio of 2 and so a content box of 100 by 50.
  float a = attrSize ? float(aw) / float(ah) : 1;
  const bool ratioKnown = loaded || attrSize;
  // The limits below apply only when the size rests on something known: a ratio, or both CSS
  // sizes.
  const bool sized = ratioKnown || (wSet && hSet);
  if (loaded) {
    const float scale = s->Zoom * (Document ? Document->FontScale : 1);
    ContentWidth = float(HI->Width) * scale;
    ContentHeight = float(HI->Height) * scale;
    // A height near zero leaves the earlier ratio in place and avoids dividing by it.
    if (ContentHeight > 0.01f) a = ContentWidth / ContentHeight;
  }
  if (wSet) {
    ContentWidth = w.PxF();
    if (!hSet && ratioKnown) ContentHeight = ContentWidth / a;
  }
  if (hSet) {
    // A set height wins over one derived from the width; the width follows it only when CSS leaves
    // the width auto.
    ContentHeight = float(h.Px());
    if (!wSet && ratioKnown) ContentWidth = ContentHeight * a;
  }
  float capW = 0, capH = 0, ratio = 0;
  const bool capped = PageCapActive(capW, capH);
  // Here both sides shrink by one common factor, even when CSS sets them. An 800 by 600 picture
  // with limits 400 and 200 first gets 0.5, but 300 is still too high, so the factor becomes
  // 200/600 and the result is about 267 by 200.
  if (sized && capped && PageCapKeepsRatio(ratio) && ContentWidth > 0 && ContentHeight > 0) {
    float lw = capW, lh = capH;
    if (!maxW.GetAuto()) lw = std::min(lw, float(maxW.Px()));
    if (!maxH.GetAuto()) lh = std::min(lh, float(maxH.Px()));
    float scale = ContentWidth > lw ? lw / ContentWidth : 1;
    if (ContentHeight * scale > lh) scale = lh / ContentHeight;
    ContentWidth *= scale;
    ContentHeight *= scale;
  } else {
    if (!maxH.GetAuto() && sized) {
      ContentHeight = std::min(ContentHeight, float(maxH.Px()));
      // A set width is not adjusted here, only an auto one: a 400 by 200 picture with max-height:
      // 100px becomes 200 by 100.
      if (!wSet) ContentWidth = ContentHeight * a;
    }
    if (!maxW.GetAuto() && sized) {
      ContentWidth = std::min(ContentWidth, float(maxW.Px()));
      if (a != 0 && !hSet) ContentHeight = ContentWidth / a;
    }
    if (capped && sized) {
      const auto fitWidth = [&] {
        if (ContentWidth > capW) {
          ContentWidth = capW;
          if (a != 0 && !hSet) ContentHeight = ContentWidth / a;
        }
      };
      fitWidth();
      if (ContentHeight > capH) {
        ContentHeight = capH;
        if (!wSet) ContentWidth = ContentHeight * a;
      }
      // Cutting the height can widen the picture again. With a set height of 1000, ratio 2 and
      // limits 500 by 600, the first pass gives 500 wide, the height cut recomputes 1200, and this
      // pass brings it back to 500.
      fitWidth();
    }
  }
  // Gives a missing picture without a width a visible 16 px square. One still on its way stays at
  // zero, which DrawImage later notices.
  if (ContentWidth == 0 && (!HI || HI->LoadState == 3)) ContentWidth = ContentHeight = 16;
}

// Works out the largest size a picture may take on a page. The result is false for alternative
// text and when the document sets no page limits.
bool TImageElement::PageCapActive(float& CapW, float& CapH) {
  CapW = CapH = 0;
  if (Tag() != u"img" || !Document || AltMode) return false;
  CapW = Document->ImgPageCapWidth;
  CapH = Document->ImgPageCapHeight;
  if (CapW <= 0 || CapH <= 0) return false;
  // A clipping ancestor with fixed sizes bounds the picture already, so the page limits are
  // dropped.
  if (InsideScrollBox(this, true)) {
    CapW = CapH = 0;
    return false;
  }
  TBaseElementStyle* s = BaseStyle();
  if (s && (s->Position() == epStatic || s->Position() == epRelative)) {
    float dx = 0, dy = 0;
    StackedDeltas(dx, dy);
    // In-flow pictures give up height to the stacked deltas, but no more than half: with a limit
    // of 1000, a delta of 40 leaves 960 and a delta of 700 leaves 500.
    CapH -= std::min(std::max(dy, 0.0f), CapH / 2);
  }
  // This is how KeepInRoom takes effect: its room narrows the limits, and the next box calculation
  // shrinks the picture.
  if (FRoomWidth > 0 && FRoomHeight > 0) {
    CapH = std::min(CapH, FRoomHeight);
    CapW = std::min(CapW, FRoomWidth);
  }
  return CapW > 0 && CapH > 0;
}

// Tells whether the page limits may scale both sides together, and gives the ratio to keep. The
// ratio stays 0 whenever the result is false.
bool TImageElement::PageCapKeepsRatio(float& ARatio) {
  ARatio = 0;
  TBaseElementStyle* s = BaseStyle();
  // Sizes under border-box include padding and border, so they do not give the picture's own
  // proportions.
  if (!s || !Loaded() || HI->Width == 0 || HI->Height == 0 || s->BoxSizing() != bsContentbox) return false;
  if (InsideScrollBox(this, false)) return false;
  TMeasure w, h;
  s->Width(w);
  s->Height(h);
  const float picture = float(HI->Width) / float(HI->Height);
  if (w.GetAuto() && h.GetAuto()) return false;
  if (w.GetAuto() != h.GetAuto()) {
    ARatio = picture;
    return true;
  }
  if (w.Relative() || h.Relative()) return false;
  const float cw = w.PxF(), ch = h.PxF();
  if (cw <= 0 || ch <= 0) return false;
  ARatio = cw / ch;
  // Two fixed sizes count as proportional within 2 percent. For a 1500 by 1000 picture, 300 by 200
  // matches exactly, while 300 by 210 is off by almost 5 percent and keeps its deliberate
  // distortion.
  if (std::fabs(ARatio / picture - 1) <= 0.02f) return true;
  ARatio = 0;
  return false;
}

float TImageElement::CappedMaxWidth(float Inherited) {
  float capW = 0, capH = 0, ratio = 0;
  if (!PageCapActive(capW, capH)) return Inherited;
  float r = std::min(Inherited, capW);
  // The height limit is turned into a width: with both widths at 500, a height limit of 200 and
  // ratio 2, the result is 400. The base class is named so that an override of MaxHeight is
  // bypassed.
  if (PageCapKeepsRatio(ratio)) r = std::min(r, std::min(TElement::MaxHeight(), capH) * ratio);
  return r;
}

float TImageElement::CappedMaxHeight(float Inherited) {
  float capW = 0, capH = 0, ratio = 0;
  if (!PageCapActive(capW, capH)) return Inherited;
  float r = std::min(Inherited, capH);
  // Mirrors CappedMaxWidth, dividing by the ratio instead, hence the extra test against zero.
  if (PageCapKeepsRatio(ratio) && ratio > 0) r = std::min(r, std::min(TElement::MaxWidth(), capW) / ratio);
  return r;
}

void TImageElement::RebuildBoxes() { CalcBlockBoxes(nullptr); }

// Tries to shrink a loaded picture so that it fits the space left on a page, and returns true only
// if the rebuilt box really fits. On failure the earlier limits and boxes are put back.
bool TImageElement::KeepInRoom(float AOverflow, float ASpare, float AUsableH) {
  if (Tag() != u"img" || !Document || !Loaded() || AOverflow <= 0 || AUsableH <= 0 || InnerWidth <= 0 ||
      InnerHeight <= 0)
    return false;
  // Once a picture has been shrunk, its first height remains the yardstick, so repeated calls
  // cannot halve it again and again.
  const float unshrunk = FRoomOrigHeight > 0 ? FRoomOrigHeight : InnerHeight;
  // Pictures under half the usable height move to the next page instead.
  if (unshrunk < 0.5f * AUsableH) return false;
  const float target = InnerHeight - AOverflow - ASpare;
  // A picture is never reduced below half its unshrunk height. At 600 high with an overflow of 200
  // and a spare of 10, the target is 390, above the bound of 300, so shrinking goes ahead.
  if (0.5f * unshrunk > target) return false;
  const float keepW = FRoomWidth, keepH = FRoomHeight, keepO = FRoomOrigHeight;
  if (FRoomOrigHeight <= 0) FRoomOrigHeight = InnerHeight;
  // The width follows in proportion: 800 by 600 with a target of 390 gets 520.
  FRoomWidth = InnerWidth * target / InnerHeight;
  FRoomHeight = target;
  RebuildBoxes();
  // The limits work only through PageCapActive, which may not apply here, so the outcome is
  // measured, with 1 px allowed for rounding.
  if (InnerHeight <= target + 1 && InnerWidth <= FRoomWidth + 1) return true;
  FRoomWidth = keepW;
  FRoomHeight = keepH;
  FRoomOrigHeight = keepO;
  RebuildBoxes();
  return false;
}

void TImageElement::KeepUndo() {
  // Without limits in force there is nothing to undo, and the costly rebuild is skipped.
  if (FRoomWidth <= 0 && FRoomHeight <= 0 && FRoomOrigHeight <= 0) return;
  FRoomWidth = FRoomHeight = FRoomOrigHeight = 0;
  RebuildBoxes();
}

// --- painting

void TImageElement::DrawBorder(const THtDrawInfo& DI) {
  // The flag holds the border back while the base class draws, so that it is painted once, on top
  // of the picture.
  if (FBorderPass) TElement::DrawBorder(DI);
}

void TImageElement::DrawInline(TFlow* Flow, const THtDrawInfo& DI) {
  FBorderPass = false;
  try {
    TElement::DrawInline(Flow, DI);
  } catch (...) {
    // The flag has to be restored when drawing fails, or later passes would never paint the
    // border.
    FBorderPass = true;
    throw;
  }
  FBorderPass = true;
  if (HasFlag(efHasBorder) && BoxInView(DI.CX, DI.CY)) DrawBorder(DI);
}

void TImageElement::DrawBlock(TFlow* Flow, const THtDrawInfo& DI) {
  FBorderPass = false;
  try {
    TElement::DrawBlock(Flow, DI);
  } catch (...) {
    FBorderPass = true;
    throw;
  }
  FBorderPass = true;
  TBaseElementStyle* s = BaseStyle();
  // Only the pass with the element's own z-index paints the border; the others would repeat it.
  if (s && HasFlag(efHasBorder) && s->ZIndex == DI.ZIndex && s->CalculatedOpacity != 0 && BoxInView(DI.CX, DI.CY))
    DrawBorder(DI);
}

bool TImageElement::PlaceholderSuppressed() {
  THtDocument* d = Document;
  TBaseElementStyle* s = BaseStyle();
  if (!d || !s || !d->BrokenImageAlt) return false;
  TMeasure w, h;
  s->Width(w);
  s->Height(h);
  // Under 18 px either way: too small to show anything but noise.
  const auto tiny = [&](TMeasure M, std::u16string_view Attr) {
    // A CSS size takes precedence over the attribute, and a relative one is never called tiny.
    if (!M.GetAuto()) return !M.Relative() && M.PxF() < 18;
    return HasAttribute(Attr) && PixelAttribute(GetAttribute(Attr)) <= 17;
  };
  if (tiny(w, u"width") || tiny(h, u"height")) return true;
  // An unsized picture with an empty alt declares that it has nothing to say, so no frame is drawn
  // for it.
  return w.GetAuto() && h.GetAuto() && !HasAttribute(u"width") && !HasAttribute(u"height") && HasAttribute(u"alt") &&
         GetAttribute(u"alt").empty();
}

void TImageElement::DrawSelectionTint(const TRectF& R, uint32_t Color) {
  THtDocument* d = Document;
  THtCanvas* c = d ? d->Surface : nullptr;
  if (!c || !d->Selection || d->HideSelection || d->Selection->Empty() || !d->Selection->InSelection(this)) return;
  if (d->BlendedSelection && Color != kFrameSelectionColor) {
    // The rectangle is handed to the document instead of being filled here.
    d->AddSelectionRect(R);
    return;
  }
  std::unique_ptr<THtBrush> brush(c->ClassType()->BrushClass()->Create(BrushColor(Color)));
  c->FillRectangle(brush.get(), R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}

void TImageElement::DrawSizingPreview(const THtDrawInfo& DI) {
  THtDocument* d = Document;
  THtCanvas* c = d ? d->Surface : nullptr;
  // HI is tested besides Loaded() because a frame can count as loaded without having a picture.
  if (!c || d->SizingElement != this || !Loaded() || !HI) return;
  TRectF r = SizingRect(this);
  const float dx = SurfaceLeft(), dy = SurfaceTop();
  r = TRectF{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
  if (d->CropSizing) {
    // The part to be cut away is veiled: the border box with the sizing rectangle left out.
    const TRectF b = BorderRect();
    std::unique_ptr<THtPath> path(c->ClassType()->PathClass()->Create(false));
    // Under the even-odd rule the area inside both rectangles counts twice and stays unfilled, so
    // the veil covers only the surroundings.
    path->SetEvenOdd(true);
    path->AddRectangle(b.Left + DI.CX, b.Top + DI.CY, b.Right - b.Left, b.Bottom - b.Top);
    path->AddRectangle(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    std::unique_ptr<THtBrush> veil(c->ClassType()->BrushClass()->Create(BrushColor(0xBBFFFFFFu)));
    c->FillPath(veil.get(), path.get());
  } else {
    // While resizing, a half-transparent copy shows the picture at its future size.
    c->DrawImage(HI, r, 0.5f);
  }
}

void TImageElement::DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) {
  // In alternative text mode the base class paints the text child in place of a picture.
  if (AltMode) return TElement::DrawInnerElements(Flow, DI);
  if (BaseStyle() && BaseStyle()->ZIndex != DI.ZIndex) return;
  DrawImage(InnerRect(), DI);
}

void TImageElement::DrawImage(const TRectF& R, const THtDrawInfo& DI) {
  THtDocument* d = Document;
  THtCanvas* c = d ? d->Surface : nullptr;
  if (!c || !d->ShowImages) return;
  // Catches a picture that arrived after layout had left it without a size. FSizeRefreshed allows
  // this once, so a size that stays zero does not request a new layout at every paint.
  if ((ContentWidth == 0 || ContentHeight == 0) && Loaded() && !FSizeRefreshed) {
    // Absolute and fixed boxes take no room in the flow, so a repaint is enough for them.
    if (BaseStyle()->Position() != epAbsolute && BaseStyle()->Position() != epFixed) d->NeedRecalc = true;
    d->NeedRepaint = true;
    FSizeRefreshed = true;
    CalcContentSize();
  }
  TRectF r = R;
  r.Left += DI.CX;
  r.Right += DI.CX;
  r.Top += DI.CY;
  r.Bottom += DI.CY;
  // A lazily loaded picture is asked for when it is first painted.
  if (!HI && d->LazyImageLoading) {
    LoadResource();
    if (HI) {
      if (BaseStyle()->Position() != epAbsolute && BaseStyle()->Position() != epFixed) d->NeedRecalc = true;
      d->NeedRepaint = true;
      CalcContentSize();
    }
  }
  const bool drawable = Loaded() || (HI && c->ClassType()->GetFlags().Contains(hcfSupportsImageRef));
  // A missing picture sized by CSS alone has no natural size, so layout leaves its
  // content height at 0: the placeholder takes the sizes the picture would have had,
  // without touching what layout keeps.
  float cw = ContentWidth, ch = ContentHeight;
  if (!drawable && (cw == 0 || ch == 0)) {
    CalcContentSize();
    // The swaps take the freshly computed sizes into the locals and return the former values to
    // the members.
    std::swap(cw, ContentWidth);
    std::swap(ch, ContentHeight);
  }
  const TRectF content{r.Left, r.Top, r.Left + cw, r.Top + ch};
  if (drawable) {
    if (ContentWidth > 0 && ContentHeight > 0) c->DrawImage(HI, content, BaseStyle()->Opacity());
    // The system highlight colour keeps its red, green and blue but gets a low alpha, so the
    // picture shows through.
    DrawSelectionTint(content, (HtSystemColorByName(u"highlight") & 0x00FFFFFFu) | 0x30000000u);
  } else if (cw > 0 && ch > 0 && BaseStyle()->Opacity() > 0 && !PlaceholderSuppressed() &&
             ((!d->BackgroundImageLoading && !d->Paged) || !HI || HI->LoadState == 3)) {
    // With background loading or paged output, the placeholder appears only once the picture is
    // absent or has failed, not while it may still arrive.
    DrawPlaceholder(content);
  }
  DrawSizingPreview(DI);
}

void TImageElement::DrawPlaceholder(const TRectF& R) {
  THtCanvas* c = Document ? Document->Surface : nullptr;
  if (!c) return;
  std::unique_ptr<THtPen> pen(c->ClassType()->PenClass()->Create(PenColor(0xFFDDDDDDu), 1));
  // Dashes need some length to be seen, so a 16 by 16 box gets a solid line and a 30 by 16 box a
  // dashed one.
  pen->SetStyle(R.Right - R.Left > 20 || R.Bottom - R.Top > 20 ? hpsDash : hpsSolid);
  const THtMatrixData* m = c->CurrentMatrix();
  // Tiny on screen (a strongly scaled-down picture): a grey patch reads better than a frame.
  if (!m || (m->Flags == mfIdentity ? 2 : m->a11() + m->a22()) < 10) {
    c->DrawRectangle(pen.get(), R);
  } else {
    std::unique_ptr<THtBrush> brush(c->ClassType()->BrushClass()->Create(BrushColor(0x50505050u)));
    c->FillRectangle(brush.get(), R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
  }
  pen->SetStyle(hpsSolid);
}

// --- user sizing

void TImageElement::ApplyUserSize() {
  // Ends a sizing gesture in one of two ways: cropping cuts the picture's own pixels, while
  // resizing writes the new size into CSS and attributes.
  THtDocument* d = Document;
  if (d && d->CropSizing && HI) {
    const TRectF o = OuterRect, sizing = SizingRect(this);
    // The crop is limited to the outer box, so the pixel rectangle does not reach beyond the
    // picture.
    const TRectF crop{std::max(o.Left, sizing.Left), std::max(o.Top, sizing.Top), std::min(o.Right, sizing.Right),
                      std::min(o.Bottom, sizing.Bottom)};
    const float ow = o.Right - o.Left, oh = o.Bottom - o.Top;
    // A difference of 1 px or less on both sides is taken as no crop, which spares a needless
    // re-encoding.
    const bool changed = std::fabs((crop.Right - crop.Left) - ow) > 1 || std::fabs((crop.Bottom - crop.Top) - oh) > 1;
    const bool croppable = HI->ImageFormat == ifBMP || HI->ImageFormat == ifJPEG || HI->ImageFormat == ifPNG ||
                           HI->ImageFormat == ifGIF;
    if (changed && croppable && ow > 0 && oh > 0 && crop.Right > crop.Left && crop.Bottom > crop.Top) {
      // Into picture pixels from the box's top left.
      const float kx = float(HI->Width) / ow, ky = float(HI->Height) / oh;
      const TRect pixels{int32_t(std::lround((crop.Left - o.Left) * kx)), int32_t(std::lround((crop.Top - o.Top) * ky)),
                         int32_t(std::lround((crop.Right - o.Left) * kx)),
                         int32_t(std::lround((crop.Bottom - o.Top) * ky))};
      const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
      std::unique_ptr<THtBitmapData> bitmap = DecodeBitmapData(HI->AsBytes());
      THtBytes png;
      // A picture that does not decode stays as it is.
      if (bitmap && converter && pixels.Right > pixels.Left && pixels.Bottom > pixels.Top) {
        bitmap->Crop(pixels);
        if (converter->EncodePNG(*bitmap, png) && !png.empty()) {
          // The result is PNG whatever the source format was, and the prefix has to name the new
          // format because the serialisers join it to the picture's bytes.
          InlinePrefix = u"data:image/png;base64,";
          if (THtImage* cropped = d->GetImage(InlinePrefix + HtBase64Encode(png), this, false)) HI = cropped;
          d->NeedRecalc = true;
        }
      }
    }
    // The sizes of the gesture are cleared even if nothing was cut, since this path does not
    // resize the picture.
    SetUserWidth(0);
    SetUserHeight(0);
    EndSizing();
    return;
  }
  TMeasure cssW, cssH;
  if (TBaseElementStyle* s = BaseStyle()) {
    s->Width(cssW);
    s->Height(cssH);
  }
  const int32_t userW = GetUserWidth(), userH = GetUserHeight();
  // A side the user did not set is pinned to its current size if CSS leaves it auto; one already
  // set in CSS gives 0 and is not rewritten. Dragging the width to 300 on a picture 150.4 high
  // therefore also writes a height of 150.
  const int32_t w = userW > 0 ? userW : (cssW.GetAuto() && ContentWidth != 0 ? int32_t(std::lround(ContentWidth)) : 0);
  const int32_t h = userH > 0 ? userH : (cssH.GetAuto() && ContentHeight != 0 ? int32_t(std::lround(ContentHeight)) : 0);
  const auto keep = [&](std::u16string_view Name, int32_t V) {
    if (V <= 0) return;
    const String n = platform::Utf8ToString(std::to_string(V));
    // The size goes into both style and attribute, so the two agree in the saved markup.
    AddCSS(String(Name) + u":" + n + u"px;");
    SetAttribute(String(Name), n);
  };
  keep(u"width", w);
  keep(u"height", h);
  SetUserWidth(0);
  SetUserHeight(0);
  NotifyParent(this, 1, 0);
  EndSizing();
}

// --- frames

namespace {

// Frame elements alive with a loaded document, in every document (an element may move
// between documents).
std::atomic<int32_t> gFramesHoldingDocuments{0};

}  // namespace

TIFrameElement::~TIFrameElement() {
  // Pairs with the increment in LoadResource, so the counter falls only for a frame that really
  // held a document.
  if (FFrameDocument) gFramesHoldingDocuments.fetch_sub(1, std::memory_order_relaxed);
}

// Relaxed order is enough because the counter only answers this question and guards no other data.
bool TIFrameElement::AnyHoldsDocument() { return gFramesHoldingDocuments.load(std::memory_order_relaxed) > 0; }

bool TIFrameElement::FixedSize() {
  TBaseElementStyle* s = BaseStyle();
  // A hidden frame counts as fixed whatever its CSS says, even without a style.
  if (HasAttribute(u"hidden")) return true;
  if (!s) return false;
  TMeasure w, h;
  s->Width(w);
  s->Height(h);
  return !w.GetAuto() && !w.Relative() && !h.GetAuto() && !h.Relative();
}

bool TIFrameElement::GetNaturalSize(int32_t& W, int32_t& H, bool& KeepAspect) {
  if (FixedSize()) return TImageElement::GetNaturalSize(W, H, KeepAspect);
  // Unlike a picture, a frame has no proportions to preserve.
  KeepAspect = false;
  TBaseElementStyle* s = BaseStyle();
  if (!s || s->Display() == dsNone) return false;
  const bool lazy = Document && Document->LazyImageLoading;
  if (!FFrameDocument && !lazy) LoadResource();
  // Paged output cannot wait for the first paint when both sizes depend on the container, so the
  // frame loads now.
  if (!FFrameDocument && lazy && Document->Paged) {
    TMeasure cw, ch;
    s->Width(cw);
    s->Height(ch);
    if (SizeDependsOnContainer(cw) && SizeDependsOnContainer(ch)) LoadResource();
  }
  // These are the customary default dimensions of an iframe.
  W = 300;
  H = 150;
  return true;
}

void TIFrameElement::LoadResource() {
  if (Url.empty() && !Content().empty()) Url = TrimLeft(Content());
  THtDocument* parent = Document;
  // The editor does not load frame content, so DrawImage shows the outline and label there.
  if (Url.empty() || !parent || parent->EditorMode) return;
  // Frames inside frames end at the nesting limit, and a frame never loads its own page.
  if (parent->NestingDepth + 1 >= THtDocument::kMaxNestingDepth) return;
  const String address = HtCombineURL(parent->CurrentFile, Url);
  for (THtDocument* d = parent; d; d = nullptr)
    if (!d->CurrentFile.empty() && address == d->CurrentFile) return;
  const String content = parent->GetURL(Url, nullptr);
  if (content.empty()) return;
  THtCanvasClass cls = parent->GetCanvasClass();
  // A recording canvas measures through the class it names.
  if (const auto* meta = dynamic_cast<const THtMetaCanvasClassInfo*>(cls)) cls = meta->RefCanvas();
  auto doc = std::make_unique<THtDocument>(cls, false);
  // The depth grows by one per level, which is what makes the limit tested above take hold.
  doc->NestingDepth = parent->NestingDepth + 1;
  doc->ParentDocument = parent;
  // Handlers, folders and address are set before Parse, so they are in force while the markup is
  // read.
  doc->OnGetImage = parent->OnGetImage;
  doc->OnGetUrl = parent->OnGetUrl;
  doc->OnRepaint = parent->OnRepaint;
  doc->AllowedFolders = parent->AllowedFolders;
  doc->CurrentFile = address;
  doc->LayoutBudgetMS = parent->LayoutBudgetMS;
  // Copying the start time as well makes the nested layout draw on the parent's time budget
  // instead of beginning a fresh one.
  doc->FLayoutBudgetStart = parent->FLayoutBudgetStart;
  doc->Parse(content);
  // Must come before the assignment: replacing a document already held leaves the count unchanged.
  if (!FFrameDocument) gFramesHoldingDocuments.fetch_add(1, std::memory_order_relaxed);
  FFrameDocument = std::move(doc);
}

void TIFrameElement::CalcBoxes(TFlow* Flow) {
  TImageElement::CalcBoxes(Flow);
  if (SelfFlow) SelfFlow->Reset();
}

void TIFrameElement::CalcContentSize() {
  if (FixedSize()) {
    TMeasure w, h;
    BaseStyle()->Width(w);
    BaseStyle()->Height(h);
    ContentWidth = float(w.Px());
    ContentHeight = float(h.Px());
    return;
  }
  // A frame that is not fixed fills the inner box that layout has already given it.
  ContentWidth = InnerWidth;
  ContentHeight = InnerHeight;
}

void TIFrameElement::DrawImage(const TRectF& R, const THtDrawInfo& DI) {
  THtDocument* d = Document;
  THtCanvas* c = d ? d->Surface : nullptr;
  if (!c || !d->ShowImages) return;
  // The rectangle below is built from the content size, so that has to be brought up to date
  // first.
  CalcContentSize();
  const TRectF r{R.Left + DI.CX, R.Top + DI.CY, R.Left + DI.CX + ContentWidth, R.Top + DI.CY + ContentHeight};
  if (FFrameDocument && !d->EditorMode) {
    const TRect view{int32_t(std::lround(r.Left)), int32_t(std::lround(r.Top)), int32_t(std::lround(r.Right)),
                     int32_t(std::lround(r.Bottom))};
    // The nested document is laid out only when it is marked as outdated, using the frame's
    // content box as its page.
    if (FFrameDocument->NeedRecalc) FFrameDocument->CalcSize(TRectF{0, 0, ContentWidth, ContentHeight});
    FFrameDocument->RawPaint(c, view, view);
    // A loaded frame is complete at this point; the outline, label, tint and sizing preview below
    // belong to an empty one.
    return;
  }
  if (d->Paged || ContentWidth <= 0 || ContentHeight <= 0) return;
  std::unique_ptr<THtPen> pen(c->ClassType()->PenClass()->Create(PenColor(0xFF909090u), 1));
  c->DrawRectangle(pen.get(), r);
  // A frame with nothing loaded says what it is and how large.
  THtFontCollection* fonts = d->GetFontCollection();
  // Without a usable font the outline alone has to do.
  if (THtFont* font = fonts ? fonts->GetFont(u"Arial", 13, {}) : nullptr) {
    const String label = u"IFRAME " + platform::Utf8ToString(std::to_string(std::lround(ContentWidth))) + u"x" +
                         platform::Utf8ToString(std::to_string(std::lround(ContentHeight)));
    THtTextStyle style;
    style.Color = 0xFF4040F0u;
    const float w = c->ClassType()->MeasureString(label, font, style, 1, 1, -1);
    // The lower bound of 0 starts a label wider than the frame at its left edge instead of outside
    // it.
    const float x = r.Left + std::max((ContentWidth - w) / 2, 0.0f);
    // In a frame 150 high the text starts 65 px down, close to the middle.
    const float y = r.Top + std::max(ContentHeight / 2 - 10, 0.0f);
    c->DrawString(label, TRectF{x, y, x + w, y + 16}, font, style, 1, int32_t(label.size()));
  }
  DrawSelectionTint(r, kFrameSelectionColor);
  DrawSizingPreview(DI);
}

}  // namespace vyk
