#include "tests/vyk/htcanvas/PathRecords.h"

#include "tests/vyk/htcanvas/TestCanvas.h"

namespace tests {

using namespace vyk;

std::string RecordsText(const THtCustomPath& Path) {
  std::string s;
  for (int32_t i = 0; i < Path.Count(); ++i) {
    const THtPathRec& r = *Path.GetRec(i);
    std::string piece;
    auto points = [&] {
      for (const TPointF& p : r.Points) piece += " " + Num(p.X) + " " + Num(p.Y);
    };
    switch (r.Kind) {
      case prMoveTo: piece = "M " + Num(r.Point.X) + " " + Num(r.Point.Y); break;
      case prLineTo: piece = "L " + Num(r.Point.X) + " " + Num(r.Point.Y); break;
      case prCurveTo: piece = "C"; points(); break;
      case prArc: piece = "A"; points(); break;
      case prEllipse: piece = "E"; points(); break;
      case prQCurveto: piece = "Q"; points(); break;
      case prPolyline: piece = "P"; points(); break;
      case prStartFigure: piece = "S"; break;
      case prCloseFigure: piece = "Z"; break;
    }
    if (!s.empty()) s += " | ";
    s += piece;
  }
  return s;
}

std::string ParsedRecords(const char16_t* Data) {
  THtCustomPath path(false);
  path.Parse(Data);
  return RecordsText(path);
}

}  // namespace tests
