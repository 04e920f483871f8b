// Running Type 1 and Type 2 charstrings into TrueType glyphs.
// https://adobe-type-tools.github.io/font-tech-notes/pdfs/5177.Type2.pdf
// https://adobe-type-tools.github.io/font-tech-notes/pdfs/T1_SPEC.pdf, chapter 6
#include <algorithm>
#include <cmath>
#include <string>

#include "vyk/htfonts/CFFFont.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htfonts/StandardEncodingNames.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/OTFGlyphTable.h"

namespace vyk {

namespace {

// Operand stack of the charstring machine (the format's limit is 48; room as given).
constexpr int32_t kCharStringStackSize = 1025;
// Subroutine nesting.
constexpr int32_t kCharStringMaxCallDepth = 16;
// Points of one glyph (contour end points are 16-bit).
constexpr size_t kGlyphMaxPoints = 65535;

// Names of the accent composite codes below 32; 32 and up follow StandardEncoding.
constexpr const char* kAccentLowNames[32] = {
    "Lslash",      "lslash",      "Scaron",        "scaron",      "Zcaron",        "zcaron",    "brokenbar", "Eth",
    "eth",         "Yacute",      "yacute",        "Thorn",       "thorn",         "minus",     "multiply",  "onesuperior",
    "twosuperior", "threesuperior", "onehalf",     "onequarter",  "threequarters", "franc",     "Gbreve",    "gbreve",
    "Idotaccent",  "Scedilla",    "scedilla",      "Cacute",      "cacute",        "Ccaron",    "ccaron",    "dcroat"};

const char* AccentCodeName(int32_t Code) {
  if (Code >= 0 && Code < 32) return kAccentLowNames[Code];
  return Code <= 251 ? StandardEncodingName(Code) : nullptr;
}

int16_t ToInt16(double V) {
  const double r = std::nearbyint(V);  // halves to even
  if (!(r >= -32768)) return -32768;
  return r > 32767 ? int16_t(32767) : int16_t(r);
}

[[noreturn]] void Fail(const std::string& What) { throw EHtFontException("Charstring: " + What); }

class TCharStringMachine {
 public:
  TCharStringMachine(const TByteStrings* AGlobal, const TByteStrings* ALocal, bool AIsType2)
      : FGlobal(AGlobal), FLocal(ALocal), FType2(AIsType2), FWidthPending(AIsType2) {}

  void Run(std::span<const uint8_t> Code, int32_t Depth);
  int64_t Steps() const { return FSteps; }

  TOTFPath Path;
  // Unlike keeping whole numbers only, values keep their fractions (16.16 operands, div)
  // until the outline's points are rounded, so relative moves do not drift.
  double Values[kCharStringStackSize];
  int32_t Bottom = 0;  // the next value "take" reads
  int32_t Top = 0;     // one past the top value
  double Advance = kOTFNoAdvance;
  double LeftSideBearing = 0;
  bool Ended = false;
  // A Type 1 seac's operands: asb, adx, ady, bchar, achar.
  double Seac[5] = {};
  bool HasSeac = false;

 private:
  int32_t Count() const { return Top - Bottom; }
  void Clear() { Bottom = Top = 0; }
  void Push(double V) {
    if (Top >= kCharStringStackSize)
      Fail("more than " + std::to_string(kCharStringStackSize) + " operands on the stack");
    Values[Top++] = std::isfinite(V) ? std::clamp(V, -2147483648.0, 2147483647.0) : 0;
  }
  double Pop() { return Count() > 0 ? Values[--Top] : 0; }
  double Take() { return Count() > 0 ? Values[Bottom++] : 0; }
  // An operand used as a count or index.
  int32_t PopInteger() { return int32_t(std::trunc(Pop())); }
  void Step() {
    if (++FSteps > kCharStringMaxGlyphSteps)
      Fail("a glyph runs past " + std::to_string(kCharStringMaxGlyphSteps) + " steps");
  }
  // Type 2: the first stack-clearing operator may carry the width first.
  void WidthCheck(bool HasWidth) {
    if (FWidthPending && HasWidth) Advance = Take();
    FWidthPending = false;
  }
  void CloseFigure() {
    if (!Path.empty() && Path.back().Kind != TOTFPathKind::Close) Path.push_back({TOTFPathKind::Close, {}, {}});
  }
  void MoveTo(double X, double Y) {
    FX = X, FY = Y;
    Path.push_back({TOTFPathKind::Move, {X}, {Y}});
  }
  void LineBy(double DX, double DY) {
    FX += DX, FY += DY;
    Path.push_back({TOTFPathKind::Line, {FX}, {FY}});
  }
  void CurveBy(double DX1, double DY1, double DX2, double DY2, double DX3, double DY3) {
    const double x1 = FX + DX1, y1 = FY + DY1, x2 = x1 + DX2, y2 = y1 + DY2;
    FX = x2 + DX3, FY = y2 + DY3;
    Path.push_back({TOTFPathKind::Curve, {x1, x2, FX}, {y1, y2, FY}});
  }
  void CallSubr(const TByteStrings* Subrs, int32_t Depth);
  void Escape(uint8_t Op);
  void CallOtherSubr();

  const TByteStrings* FGlobal;
  const TByteStrings* FLocal;
  bool FType2;
  bool FWidthPending;
  double FX = 0, FY = 0;  // current point
  int32_t FStems = 0;
  int64_t FSteps = 0;
  // Type 1 flex through OtherSubrs 1, 2 and 0: the points of the rmovetos in between.
  bool FInFlex = false;
  std::vector<std::pair<double, double>> FFlexPoints;
  // Values OtherSubrs hand back to pop.
  std::vector<double> FOtherResults;
};

void TCharStringMachine::Run(std::span<const uint8_t> Code, int32_t Depth) {
  size_t at = 0;
  const size_t end = Code.size();
  auto byte = [&]() -> int32_t { return at < end ? Code[at++] : 0; };
  while (at < end && !Ended) {
    Step();
    const uint8_t b0 = Code[at++];
    if (b0 >= 32 || b0 == 28) {
      if (b0 == 28) {
        const int32_t hi = byte();
        Push(double(int16_t((hi << 8) | byte())));
      } else if (b0 <= 246) {
        Push(double(int32_t{b0} - 139));
      } else if (b0 <= 250) {
        Push(double((int32_t{b0} - 247) * 256 + byte() + 108));
      } else if (b0 <= 254) {
        Push(double(-(int32_t{b0} - 251) * 256 - byte() - 108));
      } else {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | uint32_t(byte());
        // Type 2: 16.16 fixed; Type 1: an integer.
        Push(FType2 ? int32_t(v) / 65536.0 : double(int32_t(v)));
      }
      continue;
    }
    switch (b0) {
      case 1:    // hstem
      case 3:    // vstem
      case 18:   // hstemhm
      case 23:   // vstemhm
        // Unlike leaving hstem and vstem out, every stem counts: hintmask needs them all
        // to know its length.
        WidthCheck(Count() % 2 == 1);
        FStems += Count() / 2;
        Clear();
        break;
      case 19:  // hintmask
      case 20:  // cntrmask
        WidthCheck(Count() % 2 == 1);
        FStems += Count() / 2;
        Clear();
        at += std::max<size_t>(1, (size_t(FStems) + 7) / 8);
        break;
      case 21: {  // rmoveto
        WidthCheck(Count() > 2);
        const double dx = Take(), dy = Take();
        if (FInFlex) {
          FX += dx, FY += dy;
          FFlexPoints.emplace_back(FX, FY);
        } else if (FType2) {
          CloseFigure();
          MoveTo(FX + dx, FY + dy);
        } else if (Path.empty()) {
          MoveTo(FX + dx, FY + dy);
        } else {
          LineBy(dx, dy);
        }
        Clear();
        break;
      }
      case 22: {  // hmoveto
        WidthCheck(Count() > 1);
        const double dx = Take();
        if (FInFlex) {
          FX += dx;
          FFlexPoints.emplace_back(FX, FY);
        } else if (FType2) {
          CloseFigure();
          MoveTo(FX + dx, FY);
        } else {
          LineBy(dx, 0);
        }
        Clear();
        break;
      }
      case 4: {  // vmoveto
        WidthCheck(Count() > 1);
        const double dy = Take();
        if (FInFlex) {
          FY += dy;
          FFlexPoints.emplace_back(FX, FY);
        } else {
          if (FType2) CloseFigure();
          MoveTo(FX, FY + dy);
        }
        Clear();
        break;
      }
      case 5:  // rlineto
        FWidthPending = false;
        while (Count() >= 2) {
          const double dx = Take();
          LineBy(dx, Take());
        }
        Clear();
        break;
      case 6:  // hlineto
      case 7: {  // vlineto
        FWidthPending = false;
        bool horizontal = b0 == 6;
        while (Count() >= 1) {
          const double d = Take();
          horizontal ? LineBy(d, 0) : LineBy(0, d);
          horizontal = !horizontal;
        }
        Clear();
        break;
      }
      case 8:  // rrcurveto
        FWidthPending = false;
        while (Count() >= 6) {
          const double a = Take(), b = Take(), c = Take(), d = Take(), e = Take();
          CurveBy(a, b, c, d, e, Take());
        }
        Clear();
        break;
      case 24:  // rcurveline: curves, then a line
        FWidthPending = false;
        while (Count() >= 6) {
          const double a = Take(), b = Take(), c = Take(), d = Take(), e = Take();
          CurveBy(a, b, c, d, e, Take());
        }
        while (Count() >= 2) {
          const double dx = Take();
          LineBy(dx, Take());
        }
        Clear();
        break;
      case 25:  // rlinecurve: lines, then curves
        FWidthPending = false;
        while (Count() > 6) {
          const double dx = Take();
          LineBy(dx, Take());
        }
        while (Count() >= 6) {
          const double a = Take(), b = Take(), c = Take(), d = Take(), e = Take();
          CurveBy(a, b, c, d, e, Take());
        }
        Clear();
        break;
      case 26:  // vvcurveto: dx1? {dya dxb dyb dyc}+
      case 27: {  // hhcurveto: dy1? {dxa dxb dyb dxc}+
        FWidthPending = false;
        double first = Count() % 2 == 1 ? Take() : 0;
        while (Count() >= 4) {
          const double a = Take(), b = Take(), c = Take(), d = Take();
          if (b0 == 26)
            CurveBy(first, a, b, c, 0, d);
          else
            CurveBy(a, first, b, c, d, 0);
          first = 0;
        }
        Clear();
        break;
      }
      case 30:  // vhcurveto
      case 31: {  // hvcurveto
        FWidthPending = false;
        bool horizontal = b0 == 31;
        while (Count() >= 4) {
          const double a = Take(), b = Take(), c = Take(), d = Take();
          const double last = Count() == 1 ? Take() : 0;
          if (horizontal)
            CurveBy(a, 0, b, c, last, d);
          else
            CurveBy(0, a, b, c, d, last);
          horizontal = !horizontal;
        }
        Clear();
        break;
      }
      case 9:  // closepath
        FWidthPending = false;
        CloseFigure();
        Clear();
        break;
      case 13: {  // hsbw: sbx wx; the outline starts at the side bearing point
        FWidthPending = false;
        LeftSideBearing = Take();
        Advance = Take();
        FX = LeftSideBearing, FY = 0;
        Clear();
        break;
      }
      case 10:  // callsubr
        CallSubr(FLocal, Depth);
        break;
      case 29:  // callgsubr
        CallSubr(FGlobal, Depth);
        break;
      case 11:  // return
        return;
      case 14:  // endchar
        Ended = true;
        return;
      case 0:
      case 16:
      case 17:
        FWidthPending = false;
        Clear();
        break;
      case 12:
        Escape(uint8_t(byte()));
        break;
      default:
        Fail("unknown charpath command");
    }
  }
}

void TCharStringMachine::CallSubr(const TByteStrings* Subrs, int32_t Depth) {
  const int64_t count = Subrs ? int64_t(Subrs->size()) : 0;
  int64_t index = PopInteger();
  if (FType2) index += count < 1240 ? 107 : count < 33900 ? 1131 : 32768;
  if (index < 0) Fail("subroutine index " + std::to_string(index) + " is negative");
  if (index >= count) {
    Clear();
    return;
  }
  if (Depth + 1 > kCharStringMaxCallDepth)
    Fail("subroutines nest deeper than " + std::to_string(kCharStringMaxCallDepth));
  Run((*Subrs)[size_t(index)], Depth + 1);
}

void TCharStringMachine::Escape(uint8_t Op) {
  FWidthPending = false;
  switch (Op) {
    case 35: {  // flex: six pairs and fd
      double v[12];
      for (double& x : v) x = Take();
      CurveBy(v[0], v[1], v[2], v[3], v[4], v[5]);
      CurveBy(v[6], v[7], v[8], v[9], v[10], v[11]);
      Clear();
      break;
    }
    case 34: {  // hflex: dx1 dx2 dy2 dx3 dx4 dx5 dx6
      double v[7];
      for (double& x : v) x = Take();
      CurveBy(v[0], 0, v[1], v[2], v[3], 0);
      CurveBy(v[4], 0, v[5], -v[2], v[6], 0);
      Clear();
      break;
    }
    case 36: {  // hflex1: dx1 dy1 dx2 dy2 dx3 dx4 dx5 dy5 dx6
      double v[9];
      for (double& x : v) x = Take();
      CurveBy(v[0], v[1], v[2], v[3], v[4], 0);
      CurveBy(v[5], 0, v[6], v[7], v[8], -(v[1] + v[3] + v[7]));
      Clear();
      break;
    }
    case 37: {  // flex1: five pairs and d6
      double v[11];
      for (double& x : v) x = Take();
      const double dx = v[0] + v[2] + v[4] + v[6] + v[8];
      const double dy = v[1] + v[3] + v[5] + v[7] + v[9];
      CurveBy(v[0], v[1], v[2], v[3], v[4], v[5]);
      if (std::fabs(dx) > std::fabs(dy))
        CurveBy(v[6], v[7], v[8], v[9], v[10], -dy);
      else
        CurveBy(v[6], v[7], v[8], v[9], -dx, v[10]);
      Clear();
      break;
    }
    case 7: {  // sbw: sbx sby wx wy
      LeftSideBearing = Take();
      const double sby = Take();
      Advance = Take();
      FX = LeftSideBearing, FY = sby;
      Clear();
      break;
    }
    case 6:  // seac (Type 1): asb adx ady bchar achar; the glyph ends here
      if (!FType2) {
        for (double& v : Seac) v = Take();
        HasSeac = true;
        Ended = true;
      }
      Clear();
      break;
    case 0: case 1: case 2: case 8: case 38:
      Clear();
      break;
    case 3: {  // and
      const double b = Pop(), a = Pop();
      Push(a != 0 && b != 0);
      break;
    }
    case 4: {  // or
      const double b = Pop(), a = Pop();
      Push(a != 0 || b != 0);
      break;
    }
    case 5: Push(Pop() == 0); break;  // not
    case 9: Push(std::fabs(Pop())); break;  // abs
    case 10: {  // add
      const double b = Pop(), a = Pop();
      Push(a + b);
      break;
    }
    case 11: {  // sub
      const double b = Pop(), a = Pop();
      Push(a - b);
      break;
    }
    case 12: {  // div
      const double b = Pop(), a = Pop();
      Push(b == 0 ? 0 : a / b);
      break;
    }
    case 14: Push(-Pop()); break;  // neg
    case 15: {  // eq
      const double b = Pop(), a = Pop();
      Push(a == b);
      break;
    }
    case 24: {  // mul
      const double b = Pop(), a = Pop();
      Push(a * b);
      break;
    }
    case 26: {  // sqrt
      const double a = Pop();
      Push(a > 0 ? std::sqrt(a) : 0);
      break;
    }
    case 22: {  // ifelse
      const double v2 = Pop(), v1 = Pop(), s2 = Pop(), s1 = Pop();
      Push(v1 <= v2 ? s1 : s2);
      break;
    }
    case 27:  // dup
      if (Count() > 0) Push(Values[Top - 1]);
      break;
    case 28:  // exch
      if (Count() >= 2) std::swap(Values[Top - 1], Values[Top - 2]);
      break;
    case 29: {  // index
      const int32_t i = PopInteger();
      if (i >= 0 && i < Count()) Push(Values[Top - 1 - i]);
      break;
    }
    case 16: CallOtherSubr(); break;
    case 17:  // pop: a value an OtherSubr handed back
      if (FOtherResults.empty()) {
        Push(0);
      } else {
        Push(FOtherResults.back());
        FOtherResults.pop_back();
      }
      break;
    case 18: Pop(); break;  // drop
    case 33:  // setcurrentpoint: the point is where flex left it
      Take();
      Take();
      Clear();
      break;
    default: Fail("unknown charpath command");
  }
}

// Type 1 OtherSubrs: 0 ends a flex, 1 starts one, 2 adds a point; 3 (hint replacement)
// hands back its subroutine number. The arguments of any other go back to pop.
void TCharStringMachine::CallOtherSubr() {
  const int32_t number = PopInteger();
  const int32_t n = std::clamp(PopInteger(), 0, Count());
  std::vector<double> args(Values + Top - n, Values + Top);
  Top -= n;
  FOtherResults.assign(args.rbegin(), args.rend());
  if (number == 1) {
    FInFlex = true;
    FFlexPoints.clear();
  } else if (number == 0 && FInFlex) {
    // Unlike drawing the flex points as lines, the seven points (a reference point and
    // six curve points) make the two curves the format defines.
    FInFlex = false;
    if (FFlexPoints.size() >= 7) {
      const auto& p = FFlexPoints;
      Path.push_back({TOTFPathKind::Curve, {p[1].first, p[2].first, p[3].first}, {p[1].second, p[2].second, p[3].second}});
      Path.push_back({TOTFPathKind::Curve, {p[4].first, p[5].first, p[6].first}, {p[4].second, p[5].second, p[6].second}});
      FX = p[6].first, FY = p[6].second;
    }
    FOtherResults = {FY, FX};
  }
}

}  // namespace

// https://learn.microsoft.com/typography/opentype/spec/glyf (simple glyph description)
void TOTFGlyph::SetOutline(const TOTFPath& Path) {
  struct TPoint {
    int16_t X, Y;
    bool OnCurve;
    bool End;
  };
  std::vector<TPoint> points;
  auto add = [&points](double X, double Y, bool OnCurve) {
    if (points.size() >= kGlyphMaxPoints)
      throw EHtFontException("Charstring: a glyph has more than " + std::to_string(kGlyphMaxPoints) + " points");
    points.push_back({ToInt16(X), ToInt16(Y), OnCurve, false});
  };
  double cx = 0, cy = 0;
  for (const TOTFPathRecord& r : Path) {
    switch (r.Kind) {
      case TOTFPathKind::Move:
        if (!points.empty()) points.back().End = true;
        add(r.X[0], r.Y[0], true);
        cx = r.X[0], cy = r.Y[0];
        break;
      case TOTFPathKind::Line:
        add(r.X[0], r.Y[0], true);
        cx = r.X[0], cy = r.Y[0];
        break;
      case TOTFPathKind::Close:
        if (!points.empty()) points.back().End = true;
        break;
      case TOTFPathKind::Curve: {
        // Split at t = 0.5; each half becomes one quadratic whose control point is
        // (3 (Q1 + Q2) - (Q0 + Q3)) / 4.
        const double x0 = cx, y0 = cy, x1 = r.X[0], y1 = r.Y[0], x2 = r.X[1], y2 = r.Y[1], x3 = r.X[2], y3 = r.Y[2];
        const double x01 = (x0 + x1) / 2, y01 = (y0 + y1) / 2, x12 = (x1 + x2) / 2, y12 = (y1 + y2) / 2;
        const double x23 = (x2 + x3) / 2, y23 = (y2 + y3) / 2;
        const double x012 = (x01 + x12) / 2, y012 = (y01 + y12) / 2, x123 = (x12 + x23) / 2, y123 = (y12 + y23) / 2;
        const double mx = (x012 + x123) / 2, my = (y012 + y123) / 2;
        add((3 * (x01 + x012) - (x0 + mx)) / 4, (3 * (y01 + y012) - (y0 + my)) / 4, false);
        add(mx, my, true);
        add((3 * (x123 + x23) - (mx + x3)) / 4, (3 * (y123 + y23) - (my + y3)) / 4, false);
        add(x3, y3, true);
        cx = x3, cy = y3;
        break;
      }
    }
  }
  if (points.empty()) points.push_back({0, 0, true, false});
  points.back().End = true;

  xMin = xMax = points[0].X;
  yMin = yMax = points[0].Y;
  std::vector<uint16_t> ends;
  for (size_t i = 0; i < points.size(); ++i) {
    const TPoint& p = points[i];
    xMin = std::min(xMin, p.X), xMax = std::max(xMax, p.X);
    yMin = std::min(yMin, p.Y), yMax = std::max(yMax, p.Y);
    if (p.End) ends.push_back(uint16_t(i));
  }
  std::vector<uint8_t> flags, xs, ys;
  int32_t px = 0, py = 0;
  for (const TPoint& p : points) {
    uint8_t flag = p.OnCurve ? 0x01 : 0x00;
    auto encode = [&flag](int32_t Delta, uint8_t ShortBit, uint8_t SameBit, std::vector<uint8_t>& Out) {
      if (Delta == 0) {
        flag |= SameBit;
      } else if (Delta > -256 && Delta < 256) {
        flag |= ShortBit;
        if (Delta > 0) flag |= SameBit;
        Out.push_back(uint8_t(std::abs(Delta)));
      } else {
        const uint16_t v = uint16_t(int16_t(Delta));
        Out.push_back(uint8_t(v >> 8));
        Out.push_back(uint8_t(v));
      }
    };
    encode(p.X - px, 0x02, 0x10, xs);
    encode(p.Y - py, 0x04, 0x20, ys);
    px = p.X, py = p.Y;
    flags.push_back(flag);
  }
  Data.clear();
  for (uint16_t e : ends) {
    Data.push_back(uint8_t(e >> 8));
    Data.push_back(uint8_t(e));
  }
  Data.push_back(0);  // no instructions
  Data.push_back(0);
  // Runs of equal flags fold into the flag with 0x08 and a repeat count; point 0's flag
  // stands alone.
  Data.push_back(flags[0]);
  for (size_t i = 1; i < flags.size();) {
    size_t run = 1;
    while (i + run < flags.size() && flags[i + run] == flags[i] && run < 256) ++run;
    if (run > 1) {
      Data.push_back(uint8_t(flags[i] | 0x08));
      Data.push_back(uint8_t(run - 1));
    } else {
      Data.push_back(flags[i]);
    }
    i += run;
  }
  Data.insert(Data.end(), xs.begin(), xs.end());
  Data.insert(Data.end(), ys.begin(), ys.end());
  numberOfContours = int16_t(ends.size());
  Empty = false;
  Decoded = false;
}

void TOTFGlyph::RunCharString(std::span<const uint8_t> CharString, const TByteStrings* GlobalSubrs,
                              const TByteStrings* LocalSubrs, bool IsType2, const TCFFFont& Source,
                              int64_t* FontStepsLeft) {
  TCharStringMachine m(GlobalSubrs, LocalSubrs, IsType2);
  m.Run(CharString, 0);
  // A font whose glyphs each stay within their budget can still run far too long as a
  // whole (subroutines that fan out, called from every glyph).
  if (FontStepsLeft && (*FontStepsLeft -= m.Steps()) < 0)
    Fail("the font's glyphs run past " + std::to_string(kCharStringFontStepsPerGlyph) + " steps a glyph");
  auto whole = [](double V) { return int32_t(std::clamp(std::nearbyint(V), -2147483648.0, 2147483647.0)); };
  Advance = m.Advance == kOTFNoAdvance ? kOTFNoAdvance : whole(m.Advance);
  LeftSideBearing = whole(m.LeftSideBearing);
  const int32_t count = m.Top - m.Bottom;
  if (m.Path.empty() && count == 1) Advance = whole(m.Values[m.Bottom]);
  auto glyphOf = [&Source](int32_t Code) -> int32_t {
    if (Code < 0 || Code > 251) return -1;
    const char* name = AccentCodeName(Code);
    if (!name) return -1;
    // A Type 1 program names its glyphs: the glyph of that name.
    if (const int32_t byName = Source.GlyphIndex(name); byName > 0 && size_t(byName) < Source.CharStrings.size())
      return byName;
    EnsureGlyphTables();
    const uint32_t unicode = AdobeGlyphList->GlyphToUnicode(platform::AsciiToString(name));
    if (unicode == 0) return -1;
    const int32_t byUnicode = Source.GlyphOfUnicode(unicode);
    return byUnicode >= 0 && size_t(byUnicode) < Source.CharStrings.size() ? byUnicode : -1;
  };
  auto makeComposite = [this](int32_t Base, int32_t Accent, int32_t DX, int32_t DY) {
    auto word = [this](uint32_t V) {
      Data.push_back(uint8_t(V >> 8));
      Data.push_back(uint8_t(V));
    };
    Data.clear();
    word(0x0023), word(uint32_t(Base)), word(0), word(0);
    word(0x0003), word(uint32_t(Accent)), word(uint16_t(int16_t(std::clamp(DX, -32768, 32767))));
    word(uint16_t(int16_t(std::clamp(DY, -32768, 32767))));
    numberOfContours = -1;
    Empty = false;
    Decoded = false;
  };
  // https://adobe-type-tools.github.io/font-tech-notes/pdfs/T1_SPEC.pdf, 6.4: seac
  // draws the base character and the accent, whose side bearing point lands at
  // (adx, ady) from the base's. Unlike clearing its operands (an accented letter with
  // no outline), the glyph becomes a composite of the two.
  if (m.HasSeac) {
    const int32_t base = glyphOf(whole(m.Seac[3])), accent = glyphOf(whole(m.Seac[4]));
    if (base >= 0 && accent >= 0) {
      makeComposite(base, accent, whole(m.Seac[1] - m.Seac[0] + m.LeftSideBearing), whole(m.Seac[2]));
      return;
    }
  }
  if (m.Path.empty() && count >= 4 && !m.HasSeac) {
    // endchar with an accent: adx ady bchar achar.
    const int32_t achar = whole(m.Values[m.Top - 1]), bchar = whole(m.Values[m.Top - 2]);
    const int32_t ady = whole(m.Values[m.Top - 3]), adx = whole(m.Values[m.Top - 4]);
    const int32_t base = glyphOf(bchar), accent = glyphOf(achar);
    if (base >= 0 && accent >= 0) {
      makeComposite(base, accent, adx, ady);
      return;
    }
  }
  if (m.Path.empty()) {
    // Nothing drawn: an empty glyph.
    Data.clear();
    numberOfContours = 0;
    Empty = true;
  } else {
    if (m.Path.back().Kind != TOTFPathKind::Close) m.Path.push_back({TOTFPathKind::Close, {}, {}});
    SetOutline(m.Path);
    // Unlike keeping a Type 1 glyph's hsbw side bearing, every outline's side bearing is
    // its xMin: TrueType rasterizers place the outline by it, and the rounded quadratic
    // points need not reach the side bearing point exactly.
    (void)IsType2;
    LeftSideBearing = xMin;
  }
}

}  // namespace vyk
