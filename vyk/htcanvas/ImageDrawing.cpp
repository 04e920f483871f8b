#include "vyk/htcanvas/ImageDrawing.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <cmath>
#include <vector>

#include "vyk/htcanvas/BackgroundSeam.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/MetaList.h"

namespace vyk {

constinit THtPlayRecordingProc HtPlayRecording = HtPlayMetaRecording;

namespace {

float WidthOf(const TRectF& R) { return R.Right - R.Left; }
float HeightOf(const TRectF& R) { return R.Bottom - R.Top; }

// The phase of a tiling origin within one tile, 0 <= phase < Tile.
float TilePhase(float Origin, float Tile) {
  float phase = Origin - std::trunc(Origin / Tile) * Tile;
  if (phase < 0) phase += Tile;
  return phase;
}

// CSS background position: a shift of the tiling origin along an axis that repeats,
// a move of the area's start along one that does not.
void PlaceAlong(TMeasure& Position, bool Repeats, TMeasureFlag Far, TMeasureFlag Near, float& Start, float Extent,
                float Tile, float& Shift) {
  const float room = Extent - Tile;
  if (Repeats) {
    if (Position.Flags.Contains(mfCenter))
      Shift = -room / 2;
    else if (Position.Flags.Contains(Far))
      Shift = -room;
    else if (!Position.GetAuto() && !Position.Flags.Contains(Near))
      Shift = -Position.PxF();
    return;
  }
  if (Position.Flags.Contains(mfCenter))
    Start += room / 2;
  else if (Position.Flags.Contains(Far))
    Start += room;
  else if (!Position.GetAuto())
    Start += Position.PxF();
}

void PlaceBackground(TElementBackground& B, TRectF& A, float TileWidth, float TileHeight, bool RepeatX, bool RepeatY,
                     float& ShiftX, float& ShiftY) {
  PlaceAlong(B.PositionX, RepeatX, mfRight, mfLeft, A.Left, WidthOf(A), TileWidth, ShiftX);
  PlaceAlong(B.PositionY, RepeatY, mfBottom, mfTop, A.Top, HeightOf(A), TileHeight, ShiftY);
}

bool IsSpace(char16_t C) { return C <= u' '; }

String AsciiLowerPrefix(std::u16string_view Text, size_t Count) {
  String out(Text.substr(0, Count));
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return out;
}

// The text with every comment taken out; an unterminated one ends the text.
String WithoutComments(const String& Text) {
  String out;
  size_t pos = 0;
  while (pos < Text.size()) {
    const size_t open = Text.find(u"<!--", pos);
    if (open == String::npos) {
      out.append(Text, pos, String::npos);
      break;
    }
    out.append(Text, pos, open - pos);
    const size_t close = Text.find(u"-->", open + 4);
    if (close == String::npos) break;
    pos = close + 3;
  }
  return out;
}

// A number written with a period, the whole word; false when it does not read.
bool ReadNumber(std::u16string_view Word, double& Value) {
  std::string ascii;
  for (char16_t c : Word) {
    if (c > 0x7F) return false;
    ascii += static_cast<char>(c);
  }
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, Value);
  return error == std::errc() && end == last && std::isfinite(Value);
}

std::vector<std::u16string_view> Words(std::u16string_view Text) {
  std::vector<std::u16string_view> words;
  size_t i = 0;
  while (i < Text.size()) {
    while (i < Text.size() && IsSpace(Text[i])) ++i;
    const size_t start = i;
    while (i < Text.size() && !IsSpace(Text[i])) ++i;
    if (i > start) words.push_back(Text.substr(start, i - start));
  }
  return words;
}

}  // namespace

// --- SVG sizing ---

String SvgAttrValue(std::u16string_view Tag, std::u16string_view Name) {
  if (Name.empty()) return {};
  for (size_t at = Tag.find(Name, 1); at != std::u16string_view::npos; at = Tag.find(Name, at + 1)) {
    if (!IsSpace(Tag[at - 1])) continue;
    size_t i = at + Name.size();
    while (i < Tag.size() && IsSpace(Tag[i])) ++i;
    if (i >= Tag.size() || Tag[i] != u'=') continue;
    ++i;
    while (i < Tag.size() && IsSpace(Tag[i])) ++i;
    if (i >= Tag.size() || (Tag[i] != u'"' && Tag[i] != u'\'')) continue;
    const char16_t quote = Tag[i];
    const size_t end = Tag.find(quote, i + 1);
    if (end == std::u16string_view::npos) return {};
    return String(Tag.substr(i + 1, end - i - 1));
  }
  return {};
}

uint32_t ReadSvgSizing(std::u16string_view Text) {
  constexpr size_t kLookAhead = 16384;
  const String text = WithoutComments(AsciiLowerPrefix(Text, kLookAhead));
  size_t at = 0;
  for (at = text.find(u"<svg"); at != String::npos; at = text.find(u"<svg", at + 1)) {
    const size_t next = at + 4;
    if (next < text.size() && (IsSpace(text[next]) || text[next] == u'/' || text[next] == u'>')) break;
  }
  if (at == String::npos) return 0;
  size_t end = at;
  for (char16_t quote = 0; end < text.size(); ++end) {
    const char16_t c = text[end];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>') {
      break;
    }
  }
  const std::u16string_view tag = std::u16string_view(text).substr(at, end - at);

  uint32_t valid = 0;
  String viewBox = SvgAttrValue(tag, u"viewbox");
  std::replace(viewBox.begin(), viewBox.end(), u',', u' ');
  const auto numbers = Words(viewBox);
  if (numbers.size() == 4) {
    double v[4];
    bool readable = true;
    for (int i = 0; i < 4; ++i) readable = readable && ReadNumber(numbers[i], v[i]);
    if (readable && v[2] > 0 && v[3] > 0) valid = 1;
  }
  uint32_t mode = 0, alignX = 0, alignY = 0;
  const String aspect = SvgAttrValue(tag, u"preserveaspectratio");
  for (std::u16string_view word : Words(aspect)) {
    if (word == u"none") {
      mode = 2;
    } else if (word == u"slice") {
      mode = 1;
    } else if (word.size() == 8 && word[0] == u'x' && word[4] == u'y') {
      const std::u16string_view x = word.substr(0, 4), y = word.substr(4);
      alignX = x == u"xmin" ? 1 : x == u"xmax" ? 2 : 0;
      alignY = y == u"ymin" ? 1 : y == u"ymax" ? 2 : 0;
    }
  }
  return valid | (mode << 8) | (alignX << 16) | (alignY << 24);
}

bool SvgAspectFit(float vw, float vh, float dw, float dh, uint32_t Packed, float& sx, float& sy, float& dx,
                  float& dy) {
  sx = sy = 1;
  dx = dy = 0;
  if ((Packed & 0xFF) != 1 || vw <= 0 || vh <= 0 || dw <= 0 || dh <= 0) return false;
  if (std::fabs(dh - dw * vh / vw) < std::max(1.0f, dh * 0.01f)) return false;
  sx = dw / vw;
  sy = dh / vh;
  const uint32_t mode = (Packed >> 8) & 0xFF;
  if (mode == 1) sx = sy = std::max(sx, sy);
  if (mode == 0) sx = sy = std::min(sx, sy);
  const auto factor = [](uint32_t Align) { return Align == 1 ? 0.0f : Align == 2 ? 1.0f : 0.5f; };
  dx = (dw - sx * vw) * factor((Packed >> 16) & 0xFF);
  dy = (dh - sy * vh) * factor(Packed >> 24);
  return true;
}

// --- the canvas's image drawing ---

void THtCanvas::TileImage(THtImage* Image, float TileWidth, float TileHeight, const TRectF& R, const TPointF& Origin,
                          bool RepeatX, bool RepeatY, float Opacity, float) {
  if (!(TileWidth > 0 && TileHeight > 0) || !std::isfinite(TileWidth) || !std::isfinite(TileHeight)) return;
  const float ox = TilePhase(Origin.X, TileWidth), oy = TilePhase(Origin.Y, TileHeight);
  const double columns = RepeatX ? std::ceil((WidthOf(R) + ox) / TileWidth) : 1;
  const double rows = RepeatY ? std::ceil((HeightOf(R) + oy) / TileHeight) : 1;
  if (!(columns * rows <= static_cast<double>(HtMaxImageTiles))) return;
  for (int64_t i = 0; i < rows; ++i)
    for (int64_t j = 0; j < columns; ++j)
      DrawImage(Image,
                RectFWH(R.Left + static_cast<float>(j) * TileWidth - ox, R.Top + static_cast<float>(i) * TileHeight - oy,
                        TileWidth, TileHeight),
                Opacity);
}

void THtCanvas::FillImage(const TRectF& R, THtImage* Image, float OriginDeltaX, float OriginDeltaY,
                          TElementBackground* Background, float Opacity, float Radius) {
  if (!Image || !Background || Image->Width <= 0 || Image->Height <= 0) return;
  const float w = static_cast<float>(Image->Width), h = static_cast<float>(Image->Height);
  TRectF area = R;
  float shiftX = 0, shiftY = 0;
  if (Background->Size == bsCover || Background->Size == bsContain) {
    const bool contain = Background->Size == bsContain;
    const float f = w / h;
    float tw, th;
    if ((HeightOf(area) * f > WidthOf(area)) == contain) {
      tw = WidthOf(area);
      th = WidthOf(area) / f;
    } else {
      th = HeightOf(area);
      tw = HeightOf(area) * f;
    }
    // One picture, placed by moving the area.
    PlaceBackground(*Background, area, tw, th, false, false, shiftX, shiftY);
    DrawImage(Image, RectFWH(area.Left, area.Top, tw, th), Opacity);
    return;
  }
  float tw = w, th = h;
  const bool autoX = Background->SizeX.GetAuto(), autoY = Background->SizeY.GetAuto();
  if (!autoX) tw = Background->SizeX.PxF();
  if (!autoY) th = Background->SizeY.PxF();
  if (!autoX && autoY) th = tw * h / w;
  if (autoX && !autoY) tw = th * w / h;
  const TBackgroundRepeat repeat = Background->Repeat;
  const bool repeatX = repeat == brRepeat || repeat == brRepeatX;
  const bool repeatY = repeat == brRepeat || repeat == brRepeatY;
  PlaceBackground(*Background, area, tw, th, repeatX, repeatY, shiftX, shiftY);
  if (repeat == brNoRepeat) {
    DrawImage(Image, RectFWH(area.Left + OriginDeltaX, area.Top - OriginDeltaY, tw, th), Opacity);
    return;
  }
  TileImage(Image, tw, th, area, {OriginDeltaX + shiftX, OriginDeltaY + shiftY}, repeatX, repeatY, Opacity, Radius);
}

void THtCanvas::DrawImage(THtImage* Image, const TRectF& R, float Opacity) {
  // Pixels are the back ends'; the base draws pictures whose content is a recording.
  if (!Image || !Image->IsVector) return;
  float sx = 1, sy = 1, dx = 0, dy = 0;
  const bool fit = !Image->NoAspectFit &&
                   SvgAspectFit(static_cast<float>(Image->Width), static_cast<float>(Image->Height), WidthOf(R),
                                HeightOf(R), Image->SvgSizing, sx, sy, dx, dy);
  SaveState();
  IntersectClip(R);
  if (fit) {
    TranslateTransform(R.Left + dx, R.Top + dy);
    ScaleTransform(sx, sy);
  } else {
    if (R.Left != 0 || R.Top != 0) TranslateTransform(R.Left, R.Top);
    if (Image->Width != 0 && std::nearbyint(WidthOf(R)) != Image->Width) {
      const float scale = WidthOf(R) / static_cast<float>(Image->Width);
      ScaleTransform(scale, scale);
    }
  }
  if (Image->Recording && HtPlayRecording) HtPlayRecording(this, Image->Recording, Opacity);
  RestoreState();
}

}  // namespace vyk
