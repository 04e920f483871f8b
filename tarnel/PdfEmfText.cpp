// The text of a replayed metafile: fonts made on the reference device for their
// metrics, and text records ([MS-EMF] 2.3.5.8, 2.2.5) drawn where the metafile drew
// them. The PDF font is measured against the advances the record carries, and the
// difference is made up by word spacing, horizontal scaling or placing each character;
// alignment, rotation, clipping, an opaque background, underline and strike-out follow
// the device context's state.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/String.h"
#include "platform/text/TextDevice.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfEmfRecord.h"
#include "tarnel/PdfEmfReplay.h"
#include "tarnel/PdfFontTrueType.h"
#include "tarnel/PdfPage.h"
#include "tarnel/ScriptFontLadder.h"

namespace tarnel {

namespace {

using emf::TRecord;
using emf::ToBox;

// TextOut takes the 8-bit path for this type alone; whatever other type it is handed has its
// string read as 16-bit units.
constexpr uint32_t EMR_EXTTEXTOUTA = 83;
constexpr uint32_t ETO_OPAQUE = 0x2, ETO_GLYPH_INDEX = 0x10, ETO_RTLREADING = 0x80, ETO_PDY = 0x2000;
// TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM. A test must therefore
// compare the whole mask and try the wider value first, or centred text would pass for
// right-aligned.
constexpr uint32_t TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8, TA_BASELINE = 24;
// Beyond this a font's height says nothing more about its text; it keeps the metrics finite.
constexpr int32_t kMaxFontHeight = 1 << 20;
// Faces remembered per replay; a metafile naming more is looked up each time.
constexpr size_t kMaxDeviceFonts = 256;

// Rounded to the nearest whole number, ties to even; what is not finite counts as 0.
double Nearest(double V) { return std::isfinite(V) ? std::nearbyint(V) : 0; }

// Drops the fraction toward zero, so -2.7 gives -2, and clamps before the cast, because converting
// a double outside the int32 range is undefined.
int32_t Truncated(double V) {
  return std::isfinite(V) ? static_cast<int32_t>(std::clamp(std::trunc(V), -2147483648.0, 2147483647.0)) : 0;
}

// Saturates instead of wrapping: an ascent of 40000 is kept as 32767, not turned negative.
int16_t Short(int32_t V) { return static_cast<int16_t>(std::clamp<int32_t>(V, INT16_MIN, INT16_MAX)); }

bool IsEmpty(const vyk::TRect& R) { return R.Left == R.Right || R.Top == R.Bottom; }

// The Hangul jamo blocks stand beside the combining marks because jamo join into syllables.
// NeedsNoShaping asks here first, so loose jamo are refused although it accepts the Hangul class.
bool IsCombining(uint32_t C) {
  static constexpr uint32_t kRanges[][2] = {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x1100, 0x11FF}, {0x1AB0, 0x1AFF},
                                            {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xA960, 0xA97F}, {0xD7B0, 0xD7FF},
                                            {0xFE20, 0xFE2F}};
  for (const auto& r : kRanges)
    if (C >= r[0] && C <= r[1]) return true;
  return false;
}

// The character is drawn by its own glyph: no combining mark, no surrogate, and a
// script that is never shaped.
bool NeedsNoShaping(char16_t C) {
  if (IsCombining(C) || (C >= 0xD800 && C <= 0xDFFF)) return false;
  // A script class not listed counts as needing shaping, so a newly added class stays out of the
  // letter-by-letter path until it is named here.
  switch (ScriptClassOf(C)) {
    case zvScOther:
    case zvScLatin:
    case zvScHangul:
    case zvScKana:
    case zvScBopomofo:
    case zvScHan:
    case zvScSymbol: return true;
    default: return false;
  }
}

// eM11 = eM22, eM12 = -eM21, not a plain positive scale, and turned by more than a hair.
bool IsRotation(const TPdfXForm& W) {
  // The comparisons are exact, and eM11 is then read as the cosine of the angle. A quarter turn
  // (0, 1, -1, 0) passes with acos(0) = 1.57; the identity is turned away by the next test.
  if (W.eM11 != W.eM22 || W.eM12 != -W.eM21) return false;
  if (W.eM11 > 0 && W.eM22 > 0 && W.eM12 == 0 && W.eM21 == 0) return false;
  return std::fabs(std::acos(std::clamp(double{W.eM11}, -1.0, 1.0))) >= 0.0001;
}

}  // namespace

// ---- Fonts ----------------------------------------------------------------------------

std::shared_ptr<platform::text::TDeviceFont> TPdfEnum::DeviceFontFor(const TPdfLogFont& LogFont) {
  // Only name, weight and slant are taken over. The height is left out on purpose, so that one
  // cached face serves every size; CreateFont applies the height to its own copy.
  platform::text::TLogFont lf;
  lf.FaceName = LogFont.FaceName;
  lf.Weight = LogFont.Weight;
  lf.Italic = LogFont.Italic;
  std::u16string key = lf.FaceName;
  key += static_cast<char16_t>(0);
  // Clamped so that the weight fits one 16-bit unit of the key; the font itself is asked for with
  // the weight as given.
  key += static_cast<char16_t>(std::clamp(lf.Weight, 0, 0xFFFF));
  key += lf.Italic ? u'i' : u'r';
  if (auto it = fDeviceFonts.find(key); it != fDeviceFonts.end()) return it->second;
  auto font = platform::text::TDeviceFont::Create(lf);
  if (!font) {
    // The desktop gives a face it does not know its default sans-serif face.
    lf.FaceName = u"Arial";
    font = platform::text::TDeviceFont::Create(lf);
  }
  // The key was built before the fallback changed the name, so the substitute is found under the
  // face the metafile asked for. A null result is remembered too and not tried again. Past the
  // limit the font is still returned, just not kept.
  if (fDeviceFonts.size() < kMaxDeviceFonts) fDeviceFonts.emplace(std::move(key), font);
  return font;
}

// Besides filling FontSpec this rewrites the pitch bits of LogFont, which TextOut later hands to
// SetFont. When not even the fallback face can be made, the object stays as it came.
void TPdfEnum::CreateFont(TPdfEnumObject& Font) {
  TPdfLogFont& f = Font.LogFont;
  TPdfDocument* doc = Canvas->Doc();
  const auto base = DeviceFontFor(f);
  if (!base) return;
  platform::text::TLogFont lf = base->LogFont();
  // A height of 0 asks for the default size.
  lf.Height = f.Height == 0 ? 16 : std::clamp(f.Height, -kMaxFontHeight, kMaxFontHeight);
  const platform::text::TDeviceFont sized(lf, base->Face(), base->FaceName());
  const platform::text::TTextMetrics& m = sized.Metrics();
  TFontSpec& spec = Font.FontSpec;
  spec.ascent = Short(m.Ascent);
  spec.descent = Short(m.Descent);
  // The height without internal leading, that is the em: a height of 19 with a leading of 3 gives
  // 16. TextOut takes its font size from this when the logical height is not negative.
  spec.cell = Short(m.Height - m.InternalLeading);
  spec.realface = 0;
  // Looked for only when the document does not know the requested face. The index is stored plus
  // one, so 0 can mean "no substitute": index 4 is kept as 5, and TextOut subtracts the one again.
  if (doc->GetTrueTypeFontIndex(platform::StringToUtf8(f.FaceName)) < 0 && sized.FaceName().size() > 1) {
    const int32_t index = doc->GetTrueTypeFontIndex(platform::StringToUtf8(sized.FaceName()));
    if (index >= 0) spec.realface = index + 1;
  }
  // Bit 0 set marks a variable pitch, as the desktop's text metrics give it.
  f.PitchAndFamily = static_cast<uint8_t>((f.PitchAndFamily & 0xF0) | (m.FixedPitch ? 0 : 1));
}

// ---- Text records ---------------------------------------------------------------------

void TPdfEnum::TextOut(uint32_t Type, std::span<const uint8_t> Bytes) {
  const TRecord r(Type, Bytes);
  const vyk::TRect bounds = r.Rect(8);
  const vyk::TPoint reference = r.Point(36);
  const uint32_t count = r.U32(44), offString = r.U32(48), options = r.U32(52);
  const vyk::TRect textRect = r.Rect(56);
  const uint32_t offDx = r.U32(72);
  // Leaves before the string offset is checked, so an empty record neither fails nor moves the
  // current position.
  if (count == 0) return;
  const bool glyphs = options & ETO_GLYPH_INDEX;
  const bool pdy = options & ETO_PDY;

  // The string: 16-bit units, or bytes of the document's code page.
  std::u16string text;
  if (Type == EMR_EXTTEXTOUTA && !glyphs) {
    // The sum is formed in 64 bits, so a huge offset cannot wrap round and pass. It must come
    // before the raw pointer into the record is formed.
    r.Need(uint64_t{offString} + count);
    const std::string_view bytes(reinterpret_cast<const char*>(Bytes.data()) + offString, count);
    text = platform::DecodeCodePage(static_cast<int>(Canvas->Doc()->CodePage()), bytes);
  } else {
    r.Need(uint64_t{offString} + uint64_t{count} * 2);
    text.resize(count);
    for (uint32_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(r.U16(offString + 2 * size_t{i}));
  }
  if (text.empty()) return;

  // The advances, one a character (x and y with ETO_PDY), only when the record holds them.
  std::vector<int32_t> dx;
  // Unlike the string, an advance array that does not fit is treated as absent and does not end
  // the replay. Five characters at offset 100 need 120 bytes, or 140 with ETO_PDY, where just the
  // x of each pair is read.
  const uint64_t dxBytes = uint64_t{count} * (pdy ? 8 : 4);
  if (offDx != 0 && uint64_t{offDx} + dxBytes <= Bytes.size()) {
    dx.resize(count);
    for (uint32_t i = 0; i < count; ++i) dx[i] = r.I32(offDx + size_t{i} * (pdy ? 8 : 4));
  }
  double sum = 0;
  for (int32_t a : dx) sum += a;

  TPdfEnumState& s = State();
  TPdfCanvas& c = *Canvas;
  TPdfDocument* doc = c.Doc();
  const TPdfLogFont& lf = s.LogFont;
  const TFontSpec& spec = s.FontSpec;
  const double xSign = c.FWorldFactorX < 0 ? -1 : 1, ySign = c.FWorldFactorY < 0 ? -1 : 1;
  const double scaleY = std::fabs(double{c.FFactorY} * c.FWorldFactorY * c.FDevScaleY);
  const double scaleX = std::fabs(double{c.FFactorX} * c.FWorldFactorX * c.FDevScaleX);
  const double height = std::fabs(static_cast<double>(lf.Height));
  // A negative logical height is the em itself, a positive one includes the internal leading, so
  // the measured cell replaces it. With scaleY 0.75, a height of -16 and a height of 19 with cell
  // 16 both give 12.
  const auto size = static_cast<float>((lf.Height < 0 ? height : std::fabs(static_cast<double>(spec.cell))) * scaleY);

  TPdfFont* font = nullptr;
  // Glyph numbers mean something only in the face they were taken from, so the substitute found by
  // CreateFont is selected here, not the face named in the metafile.
  if (glyphs && spec.realface > 0 && static_cast<size_t>(spec.realface) <= doc->TrueTypeFonts().size()) {
    TPdfLogFont real = lf;
    real.FaceName = platform::Utf8ToString(doc->TrueTypeFonts()[static_cast<size_t>(spec.realface) - 1]);
    font = c.SetFont(real, lf.PitchAndFamily, size);
  } else {
    font = c.SetFont(lf, lf.PitchAndFamily, size);
  }
  TPdfPage* page = c.CurrentPage();
  // Must stay ahead of GSave below, so that leaving here has no saved state to undo.
  if (!font || !page || !page->Font()) return;
  auto* trueType = dynamic_cast<TPdfFontTrueType*>(font);
  const float fontSize = page->FontSize();
  const bool shaping = doc->UseUniscribe();
  int32_t mode = c.UseMetaFileTextPositioning();

  // The natural width, in logical units.
  const auto logical = [&](double Width) { return scaleX > 0 ? Nearest(Width / scaleX) : 0; };
  double natural = 0;
  // Glyph numbers are not measured, so their natural width stays 0 and the fitting below is
  // skipped. For characters the device font's extent is in thousandths of the em: 5500 at size 12
  // is 66, or 88 logical units with scaleX 0.75.
  if (!glyphs) {
    double width = 0;
    if (shaping && trueType && trueType->DeviceFont()) {
      platform::text::TTextDevice dc;
      dc.Select(trueType->DeviceFont());
      int32_t extent = 0;
      if (dc.TextExtent(text, extent)) width = static_cast<double>(extent) * fontSize / 1000;
    }
    if (width == 0) width = c.UnicodeTextWidth(text);
    natural = logical(width);
  }

  // The width to fill, from the advances or the font.
  bool useDx = !dx.empty() && (!shaping || glyphs);
  double target = 0;
  if (useDx) {
    target = sum;
    // Bounds wider than the summed advances mean the advances are not relied on: a sum of 150 in
    // bounds 200 wide falls back to the font's own width. The subtraction is done in 64 bits
    // because the edges may lie at opposite ends of the range.
    if (static_cast<double>(int64_t{bounds.Right} - bounds.Left) > sum) useDx = false;
  }
  if (!useDx) {
    target = natural;
    if (mode == tpExactTextCharacterPositining) mode = tpSetTextJustification;
    if (shaping && !dx.empty() && !(options & (ETO_PDY | ETO_GLYPH_INDEX | ETO_RTLREADING)) && spec.angle == 0 &&
        trueType && std::all_of(text.begin(), text.end(), NeedsNoShaping)) {
      const double em = scaleX > 0 ? size / scaleX : 0;
      const bool plainLetters = std::none_of(text.begin(), text.end(), [](char16_t Ch) {
        return Ch < 0x20 || (Ch >= 0x7F && Ch <= 0x45F);
      });
      // The last test asks for a mean surplus of at least 4% of the em per character. For 10
      // characters and an em of 16 that is 6.4 units, so a sum of 130 against a natural 120 counts
      // as letter-spaced.
      if (xSign > 0 && c.FViewSize.X > 0 && scaleX > 0 && !IsRotation(s.WorldTransform) && count > 1 &&
          natural > 0 && em > 0 && plainLetters && (sum - natural) * 1000 >= count * em * 40) {
        // Letter-spaced text: each character at its place.
        useDx = true;
        target = sum;
        mode = tpExactTextCharacterPositining;
      } else {
        const double natural2 = logical(c.UnicodeTextWidth(text));
        // Shrinks the text only if it would overrun its advances even at the lowest tolerated
        // scale. With a bottom of 99, a width of 110 against a sum of 100 gives 10890 > 10000, and
        // the sum becomes the target.
        if (sum > 0 && natural2 * c.KerningHScaleBottom() > sum * 100) {
          natural = natural2;
          target = sum;
        }
      }
    }
  }

  // Making up the difference.
  int32_t blanks = 0;
  double h = 100;
  if (natural != 0) {
    blanks = static_cast<int32_t>(std::count(text.begin(), text.end(), u' '));
    // Word spacing is used only if each blank gains at least one unit. With 3 blanks and a natural
    // width of 100, a target of 109 is spaced, while 102 or 95 goes to scaling. Testing for no
    // blanks also keeps the division below from a zero divisor.
    if (mode == tpSetTextJustification && (blanks == 0 || blanks > target - natural)) mode = tpKerningFromAveragePosition;
    // Placing single characters steps along x alone, which cannot follow a slanted baseline.
    if (mode == tpExactTextCharacterPositining && spec.angle != 0) mode = tpKerningFromAveragePosition;
    if (mode == tpSetTextJustification) {
      c.SetWordSpace(static_cast<float>((target - natural) * scaleX / blanks));
    } else if (mode == tpKerningFromAveragePosition) {
      // A percentage: target 90 over natural 120 gives 75. Values inside the tolerated band count
      // as 100, so small differences between fonts leave the letters undistorted.
      h = target * 100 / natural;
      if ((h >= c.KerningHScaleBottom() && h <= c.KerningHScaleTop()) || spec.angle != 0 || !std::isfinite(h))
        h = 100;
      else
        c.SetHorizontalScaling(static_cast<float>(h));
    }
  } else {
    // With blanks still 0, this mode writes no spacing, keeps out of the character-by-character
    // branch and leaves nothing to reset at the end.
    mode = tpSetTextJustification;
  }

  // Alignment.
  double hOff = 0, vOff;
  if ((s.TextAlign & TA_CENTER) == TA_CENTER)
    hOff = target / 2;
  else if (s.TextAlign & TA_RIGHT)
    hOff = target;
  // The offset is subtracted from the reference y on an unmirrored axis, and logical y grows
  // downward. At y 100, top alignment with ascent 15 puts the baseline at 115; bottom alignment
  // with descent 4 puts it at 96.
  if ((s.TextAlign & TA_BASELINE) == TA_BASELINE)
    vOff = height - std::fabs(static_cast<double>(spec.cell));
  else if (s.TextAlign & TA_BOTTOM)
    vOff = std::fabs(static_cast<double>(spec.descent));
  else
    vOff = -std::fabs(static_cast<double>(spec.ascent));
  if (ySign < 0) vOff += height;
  if (xSign < 0) hOff += target;
  const vyk::TPoint ref = (s.TextAlign & TA_UPDATECP) ? s.Position : reference;

  // Clipping and the opaque background.
  bool clipped = false;
  TPdfBox clip{};
  const TPdfCanvasRenderMetaFileTextClipping clipping = c.UseMetaFileTextClipping();
  if (clipping != tcNeverClip) {
    // The record's own rectangle wins in every mode that clips. Its bounds serve only
    // tcClipExplicit, and the context's clip region only tcAlwaysClip.
    if (!IsEmpty(textRect)) {
      clip = ToBox(c.BoxToPdfRect(textRect, true));
      clipped = true;
    } else if (clipping == tcClipExplicit && !IsEmpty(bounds)) {
      clip = ToBox(c.BoxToPdfRect(bounds, true));
      clipped = true;
    } else if (clipping == tcAlwaysClip && !s.ClipRgnNull) {
      clip = GetClipRect();
      clipped = true;
    }
  }
  // A null or white brush paints no background, even when the record asks for an opaque one.
  const bool opaque = !s.BrushNull && s.BrushColor != 0xFFFFFF &&
                      ((options & ETO_OPAQUE) || (s.BkMode == 2 && s.BkColor == s.BrushColor));
  vyk::TRect back = textRect;
  if (!clipped) {
    const auto right = static_cast<int32_t>(std::clamp<int64_t>(int64_t{ref.X} + Truncated(target), INT32_MIN, INT32_MAX));
    const auto bottom = static_cast<int32_t>(std::clamp<int64_t>(int64_t{ref.Y} + Truncated(height), INT32_MIN, INT32_MAX));
    back = {ref.X, ref.Y, right, bottom};
  }
  TPdfCanvas::NormalizeRect(back);
  if (clipped) {
    c.GSave();
    c.NewPath();
    c.Rectangle(clip.Left, clip.Top, clip.Width, clip.Height);
    c.Closepath();
    c.Clip();
    // PDF applies a clipping path only once the path is ended by a painting operator, so both
    // branches must follow Clip with one.
    if (opaque)
      FillRectangle(back, true);
    else
      c.NewPath();
    c.ClearPathEnded();
  } else if (opaque) {
    FillRectangle(back, true);
    c.ClearPathEnded();
  }

  // The text object.
  SetFillColor(s.TextColor);
  c.SetRightToLeftText(options & ETO_RTLREADING);
  c.BeginText(glyphs ? std::u16string_view() : std::u16string_view(text));
  double x, y, cosA = 1, sinA = 0;
  if (spec.angle != 0) {
    const double a = spec.angle * 0.017453292;
    cosA = std::cos(a);
    sinA = std::sin(a);
    // Turns the alignment offset with the font. At 90 degrees with hOff 0 and vOff -15, x moves 15
    // to the right and y stays, so the ascent lies to the left of the reference point's new
    // baseline.
    x = ref.X - Nearest(hOff * cosA + vOff * sinA);
    y = ref.Y - Nearest(vOff * cosA - hOff * sinA);
    c.SetTextMatrix(static_cast<float>(cosA), static_cast<float>(sinA), static_cast<float>(-sinA),
                    static_cast<float>(cosA), c.FloatToPdfX(static_cast<float>(x)), c.FloatToPdfY(static_cast<float>(y)));
  } else if (IsRotation(s.WorldTransform)) {
    const TPdfXForm& w = s.WorldTransform;
    x = ref.X;
    y = ref.Y;
    const double px = c.FloatToPdfX(static_cast<float>(x)), py = c.FloatToPdfY(static_cast<float>(y));
    const float k = std::fabs(std::acos(std::clamp(double{w.eM11}, -1.0, 1.0)) - 3.1415927) < 0.0001 ? 1.0f : -1.0f;
    c.SetTextMatrix(k * w.eM11, k * w.eM12, k * w.eM21, k * w.eM22, static_cast<float>(px * w.eM11 + py * w.eM21 + w.eDx),
                    static_cast<float>(px * w.eM12 + py * w.eM22 + w.eDy));
  } else {
    // A view size below 1 reverses the side: ref.X 100 with hOff 30 gives 70 normally and 130
    // here. The character loop below steps cx by the same test.
    x = c.FViewSize.X < 1 ? ref.X + hOff : ref.X - hOff;
    y = c.FViewSize.Y < 1 ? ref.Y + vOff : ref.Y - vOff;
    c.MoveTextPoint(c.FloatToPdfX(static_cast<float>(x)), c.FloatToPdfY(static_cast<float>(y)));
  }

  if (glyphs) {
    const std::vector<uint16_t> ids(text.begin(), text.end());
    const double f = fontSize > 0 ? scaleX * 1000 / fontSize : 0;
    if (fontSize > 0 && !dx.empty() && !pdy && f > 0) {
      std::vector<int32_t> advances(ids.size());
      // Rounds the running total, not each advance, so errors do not pile up. With f 62.5, two
      // advances of 9 become 562 and 563, together exactly 1125.
      double run = 0, before = 0;
      for (size_t i = 0; i < ids.size(); ++i) {
        run += dx[i] * f;
        const double now = Nearest(run);
        advances[i] = Truncated(now - before);
        before = now;
      }
      c.ShowGlyphPlaced(ids, advances);
    } else {
      c.ShowGlyph(ids);
    }
  } else if (mode == tpExactTextCharacterPositining && useDx) {
    double cx = x;
    for (size_t i = 0; i < text.size();) {
      size_t n = 1;
      // A surrogate pair is shown as one character but uses up two advances, one for each unit.
      if (i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        n = 2;
      const std::u16string_view one = std::u16string_view(text).substr(i, n);
      if (i > 0) {
        c.ReopenText(one);
        c.MoveTextPoint(c.FloatToPdfX(static_cast<float>(cx)), c.FloatToPdfY(static_cast<float>(y)));
      }
      c.ShowText(one);
      for (size_t k = i; k < i + n; ++k) cx += (c.FViewSize.X < 1 ? -1 : 1) * static_cast<double>(dx[k]);
      i += n;
    }
  } else {
    c.ShowText(std::u16string_view(text));
  }
  c.EndText();

  // Comes after EndText, because PDF allows no path drawing inside a text object, and before
  // GRestore, so that the clip covers the lines too.
  if (lf.Underline || lf.StrikeOut) DrawTextLines(lf, size, x, y, target, cosA, sinA);

  if (clipped) {
    c.GRestore();
    // The restore brought back the earlier colour in the PDF, so the remembered one no longer
    // matches; -1 marks it as unknown.
    fFillColor = -1;
    // The pen of the lines was set inside the saved state.
    if (lf.Underline || lf.StrikeOut) fStrokeColor = -1, fPenWidth = -1, fPenStyle = -1;
  }
  // Scaling and word spacing outlive a text object in PDF and would otherwise distort the next
  // text.
  if (mode == tpKerningFromAveragePosition && h != 100) c.SetHorizontalScaling(100);
  if (mode == tpSetTextJustification && blanks > 0) c.SetWordSpace(0);
  if (c.PathEnded()) c.ClearPathEnded();
  // Lets the next record with this flag go on where this one ended: from x 50 with a target of
  // 120.4 it moves to 170, y unchanged.
  if (s.TextAlign & TA_UPDATECP)
    s.Position = {static_cast<int32_t>(std::clamp<int64_t>(int64_t{ref.X} + Truncated(target), INT32_MIN, INT32_MAX)),
                  ref.Y};
}

// Underline S / 8 below and strike-out S / 3 above the baseline, of the text's colour
// and S / 15 wide, in device terms; they turn with the text.
void TPdfEnum::DrawTextLines(const TPdfLogFont& LogFont, float Size, double OriginX, double OriginY, double Target,
                             double Cos, double Sin) {
  TPdfCanvas& c = *Canvas;
  const double unit = double{c.FWorldFactorX} * c.FDevScaleX;
  if (unit == 0 || !std::isfinite(unit)) return;
  TPdfEnumState& s = State();
  // NeedPen works from the device context's state, so the line pen is put there for the moment.
  // The pen fields are put back below, followed by a second NeedPen.
  const TPdfEnumState saved = s;
  s.PenNull = false;
  s.PenColor = s.TextColor;
  s.PenStyle = 0;
  s.PenWidth = static_cast<float>(Size / 15 / unit);
  NeedPen();
  // For level text the line runs from (x, y + Offset) to (x + Target, y + Offset); at 90 degrees
  // it runs upward from (x + Offset, y) to (x + Offset, y - Target).
  const auto line = [&](double Offset) {
    // Down from the baseline is (sin, cos) in device space, along it (cos, -sin).
    const double x0 = OriginX + Offset * Sin, y0 = OriginY + Offset * Cos;
    c.MoveToFloat(static_cast<float>(x0), static_cast<float>(y0));
    c.LineToFloat(static_cast<float>(x0 + Target * Cos), static_cast<float>(y0 - Target * Sin));
    c.Stroke();
  };
  // Dividing by unit turns device lengths into logical ones: size 12 and unit 0.75 put the
  // underline 2 units below the baseline.
  if (LogFont.Underline) line(Size / 8 / unit);
  if (LogFont.StrikeOut) line(-Size / 3 / unit);
  s.PenNull = saved.PenNull;
  s.PenColor = saved.PenColor;
  s.PenStyle = saved.PenStyle;
  s.PenWidth = saved.PenWidth;
  NeedPen();
}

}  // namespace tarnel
