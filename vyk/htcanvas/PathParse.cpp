// SVG path data to path figures (SVG 1.1, 8.3 Path data), read leniently: stray
// punctuation is skipped, missing numbers count as 0, and the first thing that cannot
// be a command ends the data with what was read so far kept.
#include <cmath>

#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htutils/StringParser.h"

namespace vyk {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t LowerCase(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Where a token is expected, these begin one; everything else is skipped.
bool BeginsToken(char16_t c) { return c == u'-' || c == u'.' || IsDigit(c) || IsAsciiLetter(c); }

bool BeginsNumber(char16_t c) { return c == u'+' || c == u'-' || c == u'.' || IsDigit(c); }

// The drawing commands that reopen a closed figure at its start.
bool ReopensFigure(char16_t c) {
  switch (LowerCase(c)) {
    case u'a':
    case u'c':
    case u'h':
    case u'l':
    case u'q':
    case u's':
    case u't':
    case u'v':
      return true;
    default:
      return false;
  }
}

TPointF Reflect(const TPointF& P, double CX, double CY) {
  return {static_cast<float>(2 * CX - P.X), static_cast<float>(2 * CY - P.Y)};
}

}  // namespace

void THtPath::Parse(const String& s) {
  TStringParser parser(s);
  // The current point is kept in double precision so that long relative runs do not
  // drift; the other points are singles like the path's own.
  double curX = 0, curY = 0;
  TPointF start, lastControl;
  char16_t command = 0;
  char16_t previous = 0;
  TPointFArray pending;
  bool figureOpen = false;
  bool justClosed = false;

  auto current = [&] { return TPointF{static_cast<float>(curX), static_cast<float>(curY)}; };
  auto takeOver = [&] {
    const size_t n = pending.size();
    lastControl = pending[n - 2];
    curX = pending[n - 1].X;
    curY = pending[n - 1].Y;
  };
  // Hands the collected curve points to the path.
  auto flush = [&](bool TakeOverPoints) {
    switch (command) {
      case u'C':
      case u'S':
      case u'c':
      case u's':
        if (pending.size() >= 3) AddBeziers(pending);
        if (TakeOverPoints && pending.size() >= 2) takeOver();
        break;
      case u'Q':
      case u'T':
      case u'q':
      case u't':
        if (pending.size() >= 2) {
          AddQBeziers(pending);
          if (TakeOverPoints) takeOver();
        }
        break;
      default:
        break;
    }
    pending.clear();
  };
  auto readNumber = [&] { return parser.ReadNumEx(); };
  auto readFlag = [&] { return parser.ReadInt1() == 1; };

  for (;;) {
    while (!parser.Empty() && !BeginsToken(parser.Current())) parser.Next();
    if (parser.Empty()) break;
    const char16_t c = parser.Current();
    if (IsAsciiLetter(c)) {
      flush(true);
      command = c;
      parser.Next();
      if (command == u'S' || command == u's')
        pending.push_back(previous == u'c' || previous == u's' ? Reflect(lastControl, curX, curY) : current());
      else if (command == u'T' || command == u't')
        pending.push_back(previous == u'q' || previous == u't' ? Reflect(lastControl, curX, curY) : current());
      parser.SkipBlanks();
      if (justClosed) {
        if (command == u'M' || command == u'm') {
          justClosed = false;
        } else if (ReopensFigure(command) && !parser.Empty() && BeginsNumber(parser.Current())) {
          justClosed = false;
          MoveTo(start.X, start.Y);
          figureOpen = true;
        }
      }
    } else if (command == u'Z' || command == u'z') {
      break;
    }

    const bool closing = command == u'Z' || command == u'z';
    const double first = closing ? 0 : readNumber();
    const bool relative = command >= u'a' && command <= u'z';
    bool closedFigure = false;
    switch (command) {
      case u'M':
      case u'm': {
        const double y = readNumber();
        if (relative) {
          curX += first;
          curY += y;
        } else {
          curX = first;
          curY = y;
        }
        const TPointF p = current();
        MoveTo(p.X, p.Y);
        if (FCustomPath) FCustomPath->KeepMoveTo(p.X, p.Y);
        start = p;
        break;
      }
      case u'L':
      case u'l': {
        double x = first, y = readNumber();
        if (relative) {
          x += curX;
          y += curY;
        }
        curX = x;
        curY = y;
        LineTo(static_cast<float>(x), static_cast<float>(y));
        break;
      }
      case u'H':
      case u'h':
        curX = relative ? curX + first : first;
        LineTo(static_cast<float>(curX), static_cast<float>(curY));
        break;
      case u'V':
      case u'v':
        curY = relative ? curY + first : first;
        LineTo(static_cast<float>(curX), static_cast<float>(curY));
        break;
      case u'C':
      case u'c': {
        const double y = readNumber();
        const TPointF p = relative ? TPointF{static_cast<float>(curX + first), static_cast<float>(curY + y)}
                                   : TPointF{static_cast<float>(first), static_cast<float>(y)};
        pending.push_back(p);
        if (relative && pending.size() % 3 == 0) {
          curX = p.X;
          curY = p.Y;
        }
        break;
      }
      case u'S':
      case u's': {
        const double y = readNumber();
        if (pending.size() >= 2 && pending.size() % 3 == 0)
          pending.push_back(Reflect(pending[pending.size() - 2], curX, curY));
        const TPointF p = relative ? TPointF{static_cast<float>(curX + first), static_cast<float>(curY + y)}
                                   : TPointF{static_cast<float>(first), static_cast<float>(y)};
        pending.push_back(p);
        if (pending.size() % 3 == 0) {
          curX = p.X;
          curY = p.Y;
        }
        if (!figureOpen) start = p;
        break;
      }
      case u'Q':
      case u'q': {
        const double y = readNumber();
        const TPointF p = relative ? TPointF{static_cast<float>(curX + first), static_cast<float>(curY + y)}
                                   : TPointF{static_cast<float>(first), static_cast<float>(y)};
        pending.push_back(p);
        if (relative && pending.size() % 2 == 0) {
          curX = p.X;
          curY = p.Y;
        }
        break;
      }
      case u'T':
      case u't': {
        const double y = readNumber();
        if (pending.size() >= 2) pending.push_back(Reflect(pending[pending.size() - 2], curX, curY));
        const TPointF p = relative ? TPointF{static_cast<float>(curX + first), static_cast<float>(curY + y)}
                                   : TPointF{static_cast<float>(first), static_cast<float>(y)};
        pending.push_back(p);
        curX = p.X;
        curY = p.Y;
        if (!figureOpen) start = p;
        break;
      }
      case u'A':
      case u'a': {
        const double rx = first;
        const double ry = readNumber();
        const double phi = readNumber();
        const bool large = readFlag();
        const bool sweep = readFlag();
        double x = readNumber(), y = readNumber();
        if (relative) {
          x += curX;
          y += curY;
        }
        float cx, cy, astart, asweep;
        ClassType()->CalcArc(static_cast<float>(curX), static_cast<float>(curY), static_cast<float>(x),
                             static_cast<float>(y), static_cast<float>(rx), static_cast<float>(ry),
                             static_cast<float>(phi), large, sweep, cx, cy, astart, asweep);
        if (phi != 0 || SvgArcRot0NeedsExact(curX, curY, x, y, rx, ry)) {
          TPointFArray points;
          const TSvgArcKind kind = SvgArcToBeziers(curX, curY, x, y, rx, ry, phi, large, sweep, points);
          if (kind != sakNone && !figureOpen) MoveTo(static_cast<float>(curX), static_cast<float>(curY));
          if (kind == sakLine)
            LineTo(static_cast<float>(x), static_cast<float>(y));
          else if (kind == sakCurves)
            AddBeziers(points);
        } else if (!std::isnan(cx) && !std::isnan(cy)) {
          const float frx = static_cast<float>(rx), fry = static_cast<float>(ry);
          AddArc(cx - frx, cy - fry, 2 * frx, 2 * fry, astart, asweep, 1);
        }
        curX = x;
        curY = y;
        if (!figureOpen) start = current();
        break;
      }
      case u'Z':
      case u'z':
        if (figureOpen) {
          CloseFigure();
          curX = start.X;
          curY = start.Y;
          figureOpen = false;
          justClosed = true;
          previous = u'z';
          closedFigure = true;
        }
        break;
      default:
        // Not a command, or numbers before the first one.
        flush(false);
        return;
    }
    if (!closedFigure) {
      figureOpen = true;
      previous = LowerCase(command);
    }
    if (command == u'M')
      command = u'L';
    else if (command == u'm')
      command = u'l';
  }
  flush(false);
}

}  // namespace vyk
