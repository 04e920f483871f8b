// Background painting: the colour, the image layer and the gradient layer of one box,
// the sizing, placing and repeating of background images, their loading, the page-area
// backgrounds of paged output and the colour of text over a background clipped to text.
#include <algorithm>
#include <cmath>
#include <memory>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/ElementBackground.h"
#include "vyk/htmlcss/ElementShadow.h"
#include "vyk/htmlcss/KeywordValues.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htutils/UrlUtils.h"

namespace vyk {

namespace {

// The colour of a property that is not set at all.
constexpr uint32_t kColorNone = 0x1FFFFFFFu;
// The platform's selection highlight as a system colour reference.
constexpr int32_t kSysHighlight = int32_t(0xFF00000Du);

// The unset value has a non-zero alpha byte, so testing alpha alone would take it for a faint
// colour.
bool ColorShows(uint32_t C) { return C != kColorNone && (C >> 24) != 0; }

float Opacity(TElement* E) { return E->BaseStyle() ? E->BaseStyle()->CalculatedOpacity : 1; }

bool Declares(TElement* E, TCSSProperty P) { return E->BaseStyle() && E->BaseStyle()->PropertySet.Contains(P); }

bool HasTransform(TElement* E) { return E->BaseStyle() && E->BaseStyle()->HasTransform(); }

bool AbsOrFixed(TElement* E) {
  const TElementPosition p = E->BaseStyle() ? E->BaseStyle()->Position() : epStatic;
  return p == epAbsolute || p == epFixed;
}

TRectF Shifted(const TRectF& R, float DX, float DY) { return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY}; }

bool Empty(const TRectF& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

// The background colour as a brush of the canvas, at the element's opacity.
std::unique_ptr<THtBrush> ColorBrush(TElement* E, uint32_t C) {
  // The caller must have made sure of a document and a canvas. The brush belongs to the caller.
  THtCanvas* c = E->Document->Surface;
  return std::unique_ptr<THtBrush>(c->ClassType()->BrushClass()->Create(E->BrushColor(HtApplyOpacity(C, Opacity(E)))));
}

bool SquareCorners(TElement* E) { return !E->BaseStyle() || E->BaseStyle()->BorderOneRadius(0, 0, 1000); }

float DocumentTopInset(THtDocument* D) { return D->MarginTop + D->BorderTop + D->PaddingTop; }

}  // namespace

// Looks at the containers above E, not at E itself. A container that is its own container ends the
// walk and is not tested.
bool InPositionedContainer(TElement* E) {
  for (TStyledHTMLNode* c = E->Container; c && c != c->Container; c = c->Container) {
    const TBaseElementStyle* s = c->BaseStyle();
    if (s && (s->Position() == epAbsolute || s->Position() == epFixed || s->Position() == epRunning)) return true;
  }
  return false;
}

// --- sizing

void BackgroundTileSize(TElement* E, float IW, float IH, float AW, float AH, float& W, float& H) {
  TBaseElementStyle* s = E->BaseStyle();
  TElementBackground* b = s ? s->GetBackground() : nullptr;
  // The image's own size is the answer when there is no background record or when both sizes are
  // automatic.
  W = IW;
  H = IH;
  if (!b) return;
  // Cover takes the scale that fills the area, contain the one that fits inside. An image of 200
  // by 100 in an area of 300 by 300 gives 600 by 300 for cover and 300 by 150 for contain. An
  // image without extent goes on to the explicit sizes, which avoids dividing by zero.
  if ((b->Size == bsCover || b->Size == bsContain) && IW > 0 && IH > 0) {
    const float q = IW / IH, w = AH * q;
    const bool wide = w > AW;
    if ((b->Size == bsCover) == wide) {
      W = w;
      H = AH;
    } else {
      W = AW;
      H = AW / q;
    }
    return;
  }
  // Percentages resolve through these pointers, which are aimed at the area for the length of this
  // call.
  const float* oldX = b->SizeX.Parent;
  const float* oldY = b->SizeY.Parent;
  b->SizeX.Parent = &AW;
  b->SizeY.Parent = &AH;
  const bool setX = !b->SizeX.GetAuto(), setY = !b->SizeY.GetAuto();
  if (setX) W = b->SizeX.PxF();
  // With one size given, the other keeps the image's proportions: 200 by 100 with a width of 50
  // becomes 50 by 25.
  if (setY) H = b->SizeY.PxF();
  else if (setX && IW != 0) H = W * IH / IW;
  if (setY && !setX && IH != 0) W = H * IW / IH;
  // AW and AH end with this call, so pointers left on them would dangle.
  b->SizeX.Parent = oldX;
  b->SizeY.Parent = oldY;
}

// Lays one ARGB colour over another, neither of them premultiplied. Half-transparent red 80FF0000
// over opaque blue FF0000FF gives FF80007F.
uint32_t HtCompositeOver(uint32_t Top, uint32_t Bottom) {
  const double a = (Top >> 24) / 255.0, b = (Bottom >> 24) / 255.0;
  const double o = a + b * (1 - a);
  // Two fully transparent colours would otherwise lead to a division by zero below.
  if (o <= 0) return 0;
  uint32_t r = uint32_t(HtRound(o * 255)) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const double ca = (Top >> shift) & 0xFF, cb = (Bottom >> shift) & 0xFF;
    r |= uint32_t(std::clamp<int64_t>(HtRound((ca * a + cb * b * (1 - a)) / o), 0, 255)) << shift;
  }
  return r;
}

// --- images

void LoadBackgroundImage(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!s || !E->Document) return;
  TElementBackground* b = s->GetBackground();
  // A changed URL drops the picture of the old one, so that the next step fetches anew.
  if (b->LoadedURL != b->ImageURL) b->Image = nullptr;
  if (!b->Image && !b->ImageURL.empty()) {
    String url = b->ImageURL;
    // A URL without a colon has no scheme and is taken relative to the base URL; one with a colon
    // is used as it stands.
    if (url.find(u':') == String::npos && !b->BaseURL.empty()) url = HtCombineURL(b->BaseURL, url);
    THtCanvas* c = E->Document->Surface;
    const bool refOnly = c && c->ClassType()->GetFlags().Contains(hcfSupportsImageRef);
    b->Image = E->Document->GetImage(url, E, refOnly);
    // Set before a failure empties ImageURL. Later calls then see two different URLs but find
    // nothing to load, until a new URL is assigned.
    b->LoadedURL = b->ImageURL;
    // A failed URL is not asked for again.
    if (!b->Image) b->ImageURL.clear();
  }
}

// R is the border box at its painted position. Without Clip the area is filled with colour and
// image. With Clip, as for page areas, the image repeats out to the edges of Clip and no colour is
// laid. CrossFadeOld marks the inner call that paints the outgoing image of a transition.
void PaintBackgroundImage(TElement* E, const TRectF& R, float Opacity, const TRectF* Clip, bool CrossFadeOld) {
  THtDocument* d = E->Document;
  TBaseElementStyle* s = E->BaseStyle();
  THtCanvas* c = d ? d->Surface : nullptr;
  if (!c || !s || !d->ShowImages) return;
  TElementBackground* b = s->GetBackground();
  // Copied into the background record because FillImage is handed that record, not the style.
  b->Repeat = s->BackgroundRepeat();
  b->Attachment = s->BackgroundAttachment();
  LoadBackgroundImage(E);
  if (b->Attachment == baFixed) d->HasFixedAttachment = true;
  // A running background-image transition fades the previous image out under the new one.
  float t = 1;
  if (float v = 1; s->TransitionValue(cspBackgroundImage, v)) t = std::clamp(v, 0.0f, 1.0f);
  // The old image goes first, to lie underneath. At t = 0.3 it is painted with a factor of 0.7 and
  // the new one with 0.3.
  if (!CrossFadeOld && t != 1) PaintBackgroundImage(E, R, Opacity, Clip, true);
  auto* image = static_cast<THtImage*>(CrossFadeOld ? b->LastImage : b->Image);
  // Tested after the inner call, so the old image still fades out when there is no new one.
  if (!image) return;
  Opacity *= s->Opacity() * (CrossFadeOld ? 1 - t : t);
  const bool body = E == d->BodyElement;
  TRectF p = R;
  // Picks the box that background-origin names and moves it by the paint offset, the distance from
  // the border box to R. With the border box at 10 and R at 110, that is 100.
  if (!body && E != d && E->Container != E) {
    TRectF box = b->Origin == boBorderBox ? E->BorderRect() : b->Origin == boContentBox ? E->InnerRect() : E->PaddingRect();
    p = Shifted(box, R.Left - E->BorderRect().Left, R.Top - E->BorderRect().Top);
  }
  // R is then the first line's rectangle at the paint offsets.
  if (s->Display() == dsInline && E->FirstRun()) p = Shifted(R, E->MarginLeft, E->MarginTop);
  // The body's image is sized and placed against the whole document, not against the body's own
  // box.
  if (body) {
    p.Right = p.Left + d->CalcWidth();
    p.Bottom = p.Top + d->CalcHeight();
  }
  float aw = p.Right - p.Left, ah = p.Bottom - p.Top;
  float w = 0, h = 0;
  BackgroundTileSize(E, float(image->Width), float(image->Height), aw, ah, w, h);
  // The free space that positions are measured in. It is negative for a tile larger than the area:
  // 300 - 600 = -300, so a position of 50 percent begins at -150.
  float fx = aw - w, fy = ah - h;
  // No return may come between here and RestoreState, or the clip set below would stay on the
  // canvas.
  c->SaveState();
  TRectF imageRect = p;
  const TRectF clipRect = Clip ? *Clip : p;
  // Covers the clip by widening the area in whole tiles, which leaves the pattern where it was.
  // Cover and contain are sized from the area, so widening it would change the tile.
  if (Clip && b->Size != bsCover && b->Size != bsContain) {
    const bool rx = b->Repeat == brRepeat || b->Repeat == brRepeatX;
    const bool ry = b->Repeat == brRepeat || b->Repeat == brRepeatY;
    // Adds tiles at both ends until the clip is reached. With an area from 100 to 400, a clip from
    // 0 to 450 and tiles of 30, four go before and two after, giving -20 to 460. The 0.01 keeps
    // rounding noise from adding a tile. Sizes below 1 are left alone, as they would give huge
    // counts or a division by zero.
    const auto grow = [](float& Near, float& Far, float ClipNear, float ClipFar, float Size, bool Center) {
      if (Size < 1) return;
      const float nl = std::ceil((Near - ClipNear - 0.01f) / Size);
      float nr = std::ceil((ClipFar - Far - 0.01f) / Size);
      // A centred pattern hangs on the middle of the area. With 4 tiles before and 3 after, the
      // middle would move by half a tile, so one more is added after.
      if (Center && int64_t(nr - nl) % 2 != 0) nr += 1;
      Near -= nl * Size;
      Far += nr * Size;
    };
    if (rx) grow(imageRect.Left, imageRect.Right, clipRect.Left, clipRect.Right, w, b->PositionX.Flags.Contains(mfCenter));
    if (ry) grow(imageRect.Top, imageRect.Bottom, clipRect.Top, clipRect.Bottom, h, b->PositionY.Flags.Contains(mfCenter));
  }
  const float ox = b->Attachment == baFixed ? d->FDocOffsetX : 0;
  const float oy = b->Attachment == baFixed ? d->FDocOffsetY : 0;
  const uint32_t bg = s->BackgroundColor();
  // The canvas reads sizes against the area and positions against the free space.
  const float* bases[4] = {b->SizeX.Parent, b->SizeY.Parent, b->PositionX.Parent, b->PositionY.Parent};
  // These point at locals for the FillImage calls below and are set back before the function
  // returns.
  b->SizeX.Parent = &aw;
  b->SizeY.Parent = &ah;
  b->PositionX.Parent = &fx;
  b->PositionY.Parent = &fy;
  if (Clip || SquareCorners(E)) {
    c->IntersectClip(clipRect);
    if (!Clip && bg != 0 && bg != kColorNone) {
      auto br = ColorBrush(E, bg);
      c->FillRectangle(br.get(), p.Left, p.Top, aw, ah);
    }
    c->FillImage(imageRect, image, ox, oy, b, Opacity, 0);
  } else {
    // One path serves both as the clip and as the shape of the colour, so their rounded edges
    // agree.
    std::unique_ptr<THtPath> path(E->BorderBoxPath(p));
    c->IntersectClip(path.get());
    if (bg != 0 && bg != kColorNone) {
      auto br = ColorBrush(E, bg);
      c->FillPath(br.get(), path.get());
    }
    c->FillImage(p, image, ox, oy, b, Opacity, float(s->MaxBorderRadius()));
  }
  // Needed because aw, ah, fx and fy are about to go out of scope.
  b->SizeX.Parent = bases[0];
  b->SizeY.Parent = bases[1];
  b->PositionX.Parent = bases[2];
  b->PositionY.Parent = bases[3];
  c->RestoreState();
  // Paged output shows still pictures, so animation is noted for screen documents alone.
  if (image->Animated && !d->Paged) d->NoteAnimatedImages();
}

// --- text over a background clipped to text

bool BackgroundClippedToText(TElement* E) {
  // A process-wide flag answers first and spares the style lookup when it is not set.
  if (!BackgroundClipTextUsed.load(std::memory_order_relaxed)) return false;
  TBaseElementStyle* s = E->BaseStyle();
  return s && s->BackgroundClipText() && !HtAsTextElement(E) && E != E->Document &&
         (!E->Document || E != E->Document->BodyElement);
}

// Reduces the background to a single colour: the gradient's average laid over the background
// colour. A picture from a URL does not count. False when the result is fully transparent.
bool ClipTextBackgroundColor(TElement* E, uint32_t& Color) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!s) return false;
  uint32_t c = s->BackgroundColor();
  // The unset value would otherwise be mixed in as a faint white.
  if (c == kColorNone) c = 0;
  uint32_t avg = 0;
  TElementBackground* b = s->GetBackground();
  if (Declares(E, cspBackgroundImage) && !b->Gradient.Stops.empty()) {
    // An inline element is measured by its first line, others by their border box; explicit
    // background sizes then replace either side.
    TRectF a = s->Display() == dsInline && E->FirstRun() ? LineBlockRect(E->FirstRun()) : E->BorderRect();
    float w = a.Right - a.Left, h = a.Bottom - a.Top;
    if (!b->SizeX.GetAuto()) w = b->SizeX.PxF();
    if (!b->SizeY.GetAuto()) h = b->SizeY.PxF();
    if (w > 0.5f && h > 0.5f) {
      THtGradStops stops;
      ResolveGradStops(E, w, h, stops);
      avg = stops.AverageColor(w, h);
      const float o = s->CalculatedOpacity;
      // Takes the element's opacity out of the average again: alpha 64 at opacity 0.5 becomes 128,
      // with 255 as the ceiling.
      if (o > 0 && o < 1) avg = (avg & 0xFFFFFFu) | uint32_t(std::min<int64_t>(255, HtRound((avg >> 24) / o))) << 24;
    }
  }
  Color = HtCompositeOver(avg, c);
  return (Color >> 24) != 0;
}

// Starts with E itself and goes up. An ancestor whose clipped background is fully transparent is
// passed over, and the search goes on above it.
bool FindClipTextBackground(TElement* E, uint32_t& Color) {
  for (TElement* e = E; e; e = e->GetParent())
    if (BackgroundClippedToText(e) && ClipTextBackgroundColor(e, Color)) return true;
  return false;
}

bool AdjustedTextColor(TElement* E, uint32_t& Color) {
  if (!BackgroundClipTextUsed.load(std::memory_order_relaxed) || !E->GetParent() || !E->BaseStyle()) return false;
  TBaseElementStyle* s = E->BaseStyle();
  uint32_t t = 0;
  // A text fill colour takes precedence over the ordinary text colour.
  if (!s->TextFillColor(t)) t = s->TextColor();
  uint32_t under = 0;
  // Opaque text hides what lies under it and needs no adjusting. The search starts at the parent,
  // as E's own background is not what is looked for.
  if ((t >> 24) == 0xFF || !FindClipTextBackground(E->GetParent(), under)) return false;
  if ((t >> 24) != 0) Color = HtCompositeOver(t, under);
  return true;
}

// --- paged output: backgrounds over the page area

namespace {

// The page without its margins, in coordinates that begin at the content's corner. A page 800 wide
// with side margins of 50 gives a right edge of 700.
TRectF PageContent(THtDocument* D) {
  return {0, 0, D->PageWidthPixels - float(D->PageMargins[1]) - float(D->PageMargins[3]),
          D->PageHeightPixels - float(D->PageMargins[0]) - float(D->PageMargins[2])};
}

}  // namespace

// Accepts absolute units alone. Percentages and font-relative heights depend on their surroundings
// and are refused, as is automatic height. H is written just when the answer is true.
bool FixedCssHeight(TElement* E, float& H) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!s || !s->PropertySet.Contains(cspHeight)) return false;
  TMeasure m;
  s->Height(m);
  if (m.GetAuto()) return false;
  switch (m.FMUnit) {
    case muPX:
    case muIN:
    case muMM:
    case muPt:
    case muCM:
    case muPC:
      break;
    default:
      return false;
  }
  const float px = m.PxF();
  // Written in the negative so that a value that is not a number is refused too.
  if (!(px > 0)) return false;
  H = std::min(px, 1000000.f);
  return true;
}

// Tells whether the page area would get a picture or gradient. A gradient counts at once; a URL
// counts after its picture has really been loaded. An element with a box shadow is left out.
bool PageAreaHasImage(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!s || !Declares(E, cspBackgroundImage)) return false;
  if (Declares(E, cspBoxShadow) && !s->BoxShadow().IsEmpty()) return false;
  TElementBackground* b = s->GetBackground();
  if (!b->Gradient.Stops.empty()) return true;
  if (b->ImageURL.empty() || !E->Document || !E->Document->ShowImages) return false;
  LoadBackgroundImage(E);
  return b->Image != nullptr;
}

// For a positioned root in paged output: 0 means no page area, 1 an opaque colour for the content
// area, and 2 an area that must be painted separately. R is meaningful for 1 and 2.
int32_t RootPageArea(TElement* E, const THtDrawInfo& DI, TRectF& R) {
  THtDocument* d = E->Document;
  if (!d || E != d || !d->Paged || !AbsOrFixed(E) || HasTransform(E)) return 0;
  const float w = PageContent(d).Right;
  if (w <= 0) return 0;
  R = {0, DocumentTopInset(d), w, d->PageBottom()};
  const TRectF b = Shifted(E->BorderRect(), DI.CX, DI.CY);
  float fixedH = 0;
  // Half a pixel of tolerance absorbs rounding. A box that already covers the area needs no
  // special treatment unless it has an image and a fixed height, because the image is then sized
  // by that height.
  const bool covers = b.Left <= R.Left + 0.5f && b.Top <= R.Top + 0.5f && b.Right >= R.Right - 0.5f &&
                      b.Bottom >= R.Bottom - 0.5f;
  if (covers && (!PageAreaHasImage(E) || !FixedCssHeight(E, fixedH))) return 0;
  const uint32_t c = E->BaseStyle()->BackgroundColor();
  if (c != kColorNone && (c >> 24) == 0xFF && Opacity(E) == 1 && !PageAreaHasImage(E)) return 1;
  // The whole sheet in content coordinates, so its left and top are negative: a margin of 50 puts
  // the left edge at -50.
  const TRectF page{-float(d->PageMargins[3]), -float(d->PageMargins[0]), d->PageWidthPixels - float(d->PageMargins[3]),
                    d->PageBottom() + float(d->PageMargins[2])};
  const TRectF in{std::max(b.Left, page.Left), std::max(b.Top, page.Top), std::min(b.Right, page.Right),
                  std::min(b.Bottom, page.Bottom)};
  // Joins the content area with the part of the box lying on the sheet, so a box reaching into the
  // margins is painted there too.
  if (!Empty(in)) {
    R.Left = std::min(R.Left, in.Left);
    R.Top = std::min(R.Top, in.Top);
    R.Right = std::max(R.Right, in.Right);
    R.Bottom = std::max(R.Bottom, in.Bottom);
  }
  return 2;
}

// The counterpart of RootPageArea for a root that is not positioned: 0 for no page colour, 1 for
// an opaque one, 2 for a translucent one. Opaque white counts as none. FillBackground leaves out
// its own colour fill for 2 and keeps it for 1.
int32_t PageColorArea(TElement* E, TRectF& R) {
  THtDocument* d = E->Document;
  if (!d || E != d || !d->Paged || d->Page < 0 || AbsOrFixed(E) || HasTransform(E) || Opacity(E) != 1) return 0;
  const uint32_t c = E->BaseStyle() ? E->BaseStyle()->BackgroundColor() : kColorNone;
  if (!ColorShows(c) || c == 0xFFFFFFFFu) return 0;
  R = PageContent(d);
  if (R.Right < 1 || R.Bottom < 1) return 0;
  return (c >> 24) == 0xFF ? 1 : 2;
}

void FillPageAreaColor(TElement* E, const TRectF& R) {
  const uint32_t c = E->BaseStyle() ? E->BaseStyle()->BackgroundColor() : kColorNone;
  if (!ColorShows(c) || !E->Document || !E->Document->Surface) return;
  THtCanvas* cv = E->Document->Surface;
  auto br = ColorBrush(E, c);
  // Smoothing is off for the fill so that the area's edges stay sharp, and it is switched on
  // afterwards whatever it was before.
  cv->SetSmoothingMode(false);
  cv->FillRectangle(br.get(), R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
  cv->SetSmoothingMode(true);
}

bool PageAreaImageApplies(TElement* E, const THtDrawInfo& DI, TRectF& R) {
  return RootPageArea(E, DI, R) == 2 && PageAreaHasImage(E);
}

void PaintPageAreaGradient(TElement* E, const TRectF& A) {
  THtDocument* d = E->Document;
  TElementBackground* b = E->BaseStyle()->GetBackground();
  // A gradient that came with an image is painted once, at the area's corner and in its explicit
  // size. Others are repeated as tiles up to the page's right edge and bottom.
  if (b->Gradient.HadImage) {
    float w = A.Right - A.Left, h = A.Bottom - A.Top;
    if (!b->SizeX.GetAuto()) w = b->SizeX.PxF();
    if (!b->SizeY.GetAuto()) h = b->SizeY.PxF();
    if (w < 1 || h < 1) return;
    std::unique_ptr<THtPath> p(d->Surface->ClassType()->PathClass()->Create(false));
    p->AddRectangle(A.Left, A.Top, w, h);
    PaintDirectGradient(E, {A.Left, A.Top, A.Left + w, A.Top + h}, w, h, p.get());
    return;
  }
  THtGradientTile tile;
  GradientTileGeometry(E, A, tile);
  // Tiles this thin would show nothing and need an enormous number of repeats.
  if (tile.Width < 0.1f || tile.Height < 0.1f) return;
  PaintGradientTiles(E, tile, {A.Left, A.Top, A.Left + PageContent(d).Right, d->PageBottom()}, true, 1024);
}

// The caller must have checked PageAreaImageApplies, since style and canvas are used here without
// a test.
void PaintPageAreaImage(TElement* E, const THtDrawInfo& DI, const TRectF& R) {
  THtDocument* d = E->Document;
  TRectF b = Shifted(E->BorderRect(), DI.CX, DI.CY);
  float h = 0;
  // The declared height replaces the laid-out one, which is why RootPageArea asks for it even when
  // the box covers the page.
  if (FixedCssHeight(E, h)) b.Bottom = b.Top + h;
  if (b.Right - b.Left < 1 || b.Bottom - b.Top < 1) return;
  // Keeps the box's size but starts at the content's left edge and below the document's top inset.
  // A box of 500 by 300 with an inset of 20 gives 0, 20, 500, 320.
  const TRectF a{0, DocumentTopInset(d), b.Right - b.Left, DocumentTopInset(d) + (b.Bottom - b.Top)};
  TElementBackground* bg = E->BaseStyle()->GetBackground();
  d->Surface->SaveState();
  d->Surface->IntersectClip(R);
  // Passing R as the clip makes the tiles spread over the whole page area. The gradient follows
  // and lies on top of the picture.
  if (!bg->ImageURL.empty()) PaintBackgroundImage(E, a, Opacity(E), &R);
  if (!bg->Gradient.Stops.empty()) PaintPageAreaGradient(E, a);
  d->Surface->RestoreState();
}

// A declared image counts by its URL alone, without loading it. PaintPagedGradientTiles then
// leaves the body's gradient to the other painters.
bool DocumentHasOwnBackground(THtDocument* D) {
  TBaseElementStyle* s = D->BaseStyle();
  if (!s) return false;
  if (ColorShows(s->BackgroundColor())) return true;
  TElementBackground* b = s->GetBackground();
  return Declares(D, cspBackgroundImage) && (!b->ImageURL.empty() || !b->Gradient.Stops.empty());
}

// True when the body's colour belongs in its own box because the root shows a page colour of its
// own. Both colours must be visible, neither element transformed, and the body without a gradient
// or a picture that loads.
bool BodyPageColorApplies(TElement* E) {
  THtDocument* d = E->Document;
  if (!d || E != d->BodyElement || E == d || !d->Paged || d->Page < 0) return false;
  if (AbsOrFixed(d) || HasTransform(d) || Opacity(d) != 1 || InPositionedContainer(E) || HasTransform(E)) return false;
  const uint32_t dc = d->BaseStyle() ? d->BaseStyle()->BackgroundColor() : kColorNone;
  const uint32_t bc = E->BaseStyle() ? E->BaseStyle()->BackgroundColor() : kColorNone;
  if (!ColorShows(dc) || !ColorShows(bc)) return false;
  TRectF unused;
  // The root's colour must either be opaque white or be one that PageColorArea accepts.
  if (dc != 0xFFFFFFFFu && !(d->HasFlag(efHasBackground) && PageColorArea(d, unused) != 0)) return false;
  if (!Declares(E, cspBackgroundImage)) return true;
  TElementBackground* b = E->BaseStyle()->GetBackground();
  if (!b->Gradient.Stops.empty()) return false;
  if (!b->ImageURL.empty()) {
    // Loading decides: a picture that cannot be fetched does not stand in the way of the colour.
    LoadBackgroundImage(E);
    if (b->Image) return false;
  }
  return true;
}

// Repeats a gradient over the pages as if they were one long strip. False means that nothing was
// painted and the caller must go on with the ordinary gradient.
bool PaintPagedGradientTiles(TElement* E, bool IsBody) {
  THtDocument* d = E->Document;
  if (!d || !d->Paged || d->Page < 0 || HasTransform(E) || HasTransform(d) || Opacity(E) != 1) return false;
  // The body takes part when the root has no background of its own; any other element must be a
  // root that is not positioned.
  if (IsBody ? DocumentHasOwnBackground(d) : (E != d || AbsOrFixed(E))) return false;
  TElementBackground* b = E->BaseStyle()->GetBackground();
  if (b->Gradient.HadImage || b->Size == bsCover || b->Size == bsContain || b->SizeY.Relative()) return false;
  const TMeasure& py = b->PositionY;
  // Positions measured from the middle or bottom depend on the area's height and would not
  // continue from page to page. A percentage of 0 equals the top and is accepted.
  if (py.Flags.Contains(mfCenter) || py.Flags.Contains(mfBottom) || py.Calc ||
      (py.FMUnit == muPercent && !py.GetAuto() && py.FValue != 0))
    return false;
  const TRectF pc = PageContent(d);
  const float pw = pc.Right, ph = pc.Bottom;
  if (pw < 1 || ph < 1) return false;
  // The first page's area as seen from the current page. On page 2 with a content height of 1000
  // it runs from -2000 to -1000, so the tiles carry on where the previous page ended.
  const TRectF area{0, -float(d->Page) * ph, pw, (1 - float(d->Page)) * ph};
  THtGradientTile tile;
  GradientTileGeometry(E, area, tile);
  if (tile.Width < 0.1f || tile.Height < 0.1f) return false;
  const uint32_t c = E->BaseStyle()->BackgroundColor();
  TRectF unused;
  // The opaque colour goes under the tiles here unless PageColorArea already reports a page colour
  // for the element.
  if (c != kColorNone && (c >> 24) == 0xFF && (IsBody || PageColorArea(E, unused) == 0)) FillPageAreaColor(E, pc);
  PaintGradientTiles(E, tile, pc, true, 64);
  return true;
}

// --- the background of one box

void TElement::FillBackground(const THtDrawInfo& DI) {
  THtDocument* d = Document;
  TBaseElementStyle* s = BaseStyle();
  THtCanvas* c = d ? d->Surface : nullptr;
  if (!c || !s) return;
  const bool present = s->BackgroundPresent();
  // A fully selected table cell is painted even when it has no background, since it must show the
  // highlight.
  const bool selectedCell = HasFlag(efTableCell) && d->Selection && !d->Selection->Empty() &&
                            d->Selection->FullSelected(this);
  if (!(present || selectedCell) || !BoxInView(DI.CX, DI.CY) || s->CalculatedOpacity == 0 ||
      BackgroundClippedToText(this))
    return;
  TRectF r = BorderRect();
  THtLineBlock* first = FirstRun();
  if (s->Display() == dsInline && first) r = LineBlockRect(first);
  r = Shifted(r, DI.CX, DI.CY);
  const bool isBody = this == d->BodyElement && this != d;
  if (isBody) {
    // On screen the body's background fills the visible area. The inverse matrix turns the
    // viewport into the coordinates being painted in; if there is no inverse, the body's own box
    // stays.
    THtMatrixData inv = *c->CurrentMatrix();
    if (inv.Inverse()) r = inv.TransformRect(HtRectToRectF(c->Scene.ViewPort));
  }
  const bool inPositioned = InPositionedContainer(this) || (AbsOrFixed(this) && this != d);
  // Boxes in the flow are cut to the current page from the top inset to the page's bottom.
  // Positioned ones and their contents keep their full rectangle.
  if (d->Paged && !inPositioned) {
    if (isBody) {
      r = {MarginLeft, MarginTop, d->CalcWidth() - MarginRight, d->PageBottom()};
    } else {
      r.Top = std::max(r.Top, DocumentTopInset(d));
      r.Bottom = std::min(r.Bottom, d->PageBottom());
    }
  }
  // Replaces the page-wide rectangle above with the body's own box, cut to the page. While the
  // body is not completely drawn it goes on to the next page, so its colour runs to the page's
  // bottom.
  if (isBody && BodyPageColorApplies(this)) {
    r = Shifted(BorderRect(), DI.CX, DI.CY);
    r.Top = std::max(r.Top, DocumentTopInset(d));
    r.Bottom = std::min(r.Bottom, d->PageBottom());
    if (!HasFlag(efCompletelyDrawn)) r.Bottom = d->PageBottom();
    if (Empty(r)) return;
  }
  // Colour layer.
  const uint32_t color = selectedCell ? (uint32_t(HtColorToARGB(kSysHighlight)) & 0xFFFFFFu) | 0x30000000u
                                      : s->BackgroundColor();
  TRectF area;
  // The answer 2 from either function means that the page-area painting takes care of this colour;
  // a second translucent coat would deepen it.
  if (ColorShows(color) && RootPageArea(this, DI, area) != 2 && PageColorArea(this, area) != 2) {
    auto br = ColorBrush(this, color);
    // An inline element can be broken over several lines, and one rectangle would also colour the
    // space between its pieces.
    const bool perLine = first && (HtAsTextElement(this) || s->Display() == dsInline ||
                                   s->Display() == dsNone || s->Display() == dsInlineFlex);
    if (perLine) {
      const bool border = s->BorderPresent();
      int32_t startLine = 0;
      TInlinePieceEnds ends;
      const std::vector<TRectF> pieces = InlineLineRects(this, startLine, nullptr, &ends);
      for (size_t i = 0; i < pieces.size(); ++i) {
        TRectF l = Shifted(pieces[i], DI.CX, DI.CY);
        // Draws the edge in to the middle of each border: a border of 2 takes 1 from its side, and
        // the border later hides the seam.
        if (border) {
          l.Left += BorderLeft / 2;
          l.Top += BorderTop / 2;
          l.Right -= BorderRight / 2;
          l.Bottom -= BorderBottom / 2;
        }
        if (SquareCorners(this)) {
          c->SetSmoothingMode(false);
          c->FillRectangle(br.get(), l.Left, l.Top, l.Right - l.Left, l.Bottom - l.Top);
          continue;
        }
        // Sliced at a line break (box-decoration-break: slice): the rounded box runs on
        // past the break, so the piece's corners there come out square.
        TRectF shape = l;
        // A broken end is moved out by the piece's height and clipped back. A piece from 100 to
        // 180 and 20 high that goes on to the right is shaped up to 200 and cut at 180.
        const float past = l.Bottom - l.Top;
        if (i > 0 || !ends.First) shape.Left -= past;
        if (i + 1 < pieces.size() || !ends.Last) shape.Right += past;
        const bool cut = shape.Left != l.Left || shape.Right != l.Right;
        if (cut) {
          // Saved for each cut piece, so that its clip does not limit the next one.
          c->SaveState();
          c->IntersectClip(l);
        }
        std::unique_ptr<THtPath> p(BorderBoxPath(shape));
        c->FillPath(br.get(), p.get());
        if (cut) c->RestoreState();
      }
      c->SetSmoothingMode(true);
    } else if (isBody && !d->Paged && (br->Color() >> 24) == 0xFF) {
      // An opaque body on screen can clear the canvas instead of filling a rectangle. The brush's
      // alpha is tested, as it includes the element's opacity.
      c->Clear(br->Color());
    } else {
      const float w = r.Right - r.Left, h = r.Bottom - r.Top;
      float rx = 0, ry = 0;
      s->MaxBorderRadiusXY(rx, ry);
      if (SquareCorners(this)) {
        c->SetSmoothingMode(false);
        c->FillRectangle(br.get(), r.Left, r.Top, w, h);
        c->SetSmoothingMode(true);
      } else if (s->BorderOneRadius(rx, ry, 1000)) {
        THtCornerRadii k;
        // Without usable corner radii each radius is held to half the shorter side: in a box of
        // 100 by 40 a radius of 30 becomes 20.
        if (s->BorderCornerRadii(w, h, k)) {
          rx = k[0].Rx;
          ry = k[0].Ry;
        } else {
          rx = std::min(rx, std::min(w, h) / 2);
          ry = std::min(ry, std::min(w, h) / 2);
        }
        c->SetSmoothingMode(true);
        c->FillRoundRect(br.get(), r, rx, ry);
      } else {
        c->SetSmoothingMode(true);
        // Corners that differ need the full outline; a rounded rectangle has just one pair of
        // radii.
        std::unique_ptr<THtPath> p(BorderBoxPath(r));
        c->FillPath(br.get(), p.get());
      }
    }
  }
  // Image and gradient layers.
  if (!present || !s->PropertySet.Contains(cspBackgroundImage)) return;
  TElementBackground* b = s->GetBackground();
  // The picture then belongs to the page area, which PaintPageAreaImage paints; painting it here
  // as well would double it.
  const bool skip = PageAreaImageApplies(this, DI, area);
  if (skip) return;
  if (!b->ImageURL.empty()) PaintBackgroundImage(this, r, s->CalculatedOpacity, nullptr);
  if (b->Gradient.Stops.empty()) return;
  // Three ways are tried in order: tiles running through the pages, then a sized gradient, then
  // one direct fill of the box. The first that paints ends the work.
  if (PaintPagedGradientTiles(this, isBody)) return;
  if (!isBody && PaintSizedGradient(this, DI, r)) return;
  float w = r.Right - r.Left, h = r.Bottom - r.Top;
  if (!b->SizeX.GetAuto()) w = float(b->SizeX.Px());
  if (!b->SizeY.GetAuto()) h = float(b->SizeY.Px());
  if (h <= 0) return;
  // The gradient's size may differ from the box, but the path still follows the box, with its
  // rounded corners.
  std::unique_ptr<THtPath> p(BorderBoxPath(r));
  PaintDirectGradient(this, r, w, h, p.get());
}

}  // namespace vyk
