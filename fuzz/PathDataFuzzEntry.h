// The fuzz entry of the SVG path-data reader, shared by the libFuzzer target and the
// test that replays its corpus. Header-only so both can compile it without a library
// of their own. Answers the first broken invariant, empty when none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htcanvas/SVGWriter.h"

namespace fuzz {

// Longer inputs are cut: one input must stay cheap to run.
inline constexpr size_t kPathDataFuzzMaxLength = 4096;
// A flattened arc gives at most this many chords (the record path's own limit), a
// curve at most 12.
inline constexpr int32_t kPathDataFuzzArcChords = 4096;

// The points a record holds fit its kind.
inline bool RecordShapeHolds(const vyk::THtPathRec& R) {
  switch (R.Kind) {
    case vyk::prMoveTo:
    case vyk::prLineTo:
    case vyk::prStartFigure:
    case vyk::prCloseFigure:
      return R.Points.empty();
    case vyk::prCurveTo:
      return !R.Points.empty() && R.Points.size() % 3 == 0;
    case vyk::prArc:
      return R.Points.size() == 3;
    case vyk::prEllipse:
      return R.Points.size() == 2;
    default:
      return false;  // the reader makes no other kind
  }
}

inline std::string CheckRecords(const vyk::THtCustomPath& Path, const char* Where) {
  for (int32_t i = 0; i < Path.Count(); ++i)
    if (!RecordShapeHolds(*Path.GetRec(i))) return std::string(Where) + ": a record with points that do not fit its kind";
  return {};
}

// Path text may hold only what path data is made of, so that it can stand in an
// attribute as it is.
inline bool IsPathTextCharacter(char16_t c) {
  if (c >= u'0' && c <= u'9') return true;
  switch (c) {
    case u' ': case u',': case u'.': case u'-':
    case u'M': case u'L': case u'C': case u'Q': case u'A':
    case u'h': case u'v': case u'l': case u'c': case u'z':
      return true;
    default:
      return false;
  }
}

// Each byte is one character (Latin-1): the grammar is ASCII, and everything else is
// skipped alike. The path is read, written as path text, read again, measured,
// hit-tested, transformed and flattened.
inline std::string PathDataForFuzzing(const uint8_t* Data, size_t Size) {
  try {
    if (Size > kPathDataFuzzMaxLength) Size = kPathDataFuzzMaxLength;
    platform::String data(Size, u'\0');
    for (size_t i = 0; i < Size; ++i) data[i] = static_cast<char16_t>(Data[i]);

    vyk::THtCustomPath path(false);
    path.Parse(data);
    if (std::string fault = CheckRecords(path, "read"); !fault.empty()) return fault;
    const platform::String text = path.AsString();
    for (char16_t c : text)
      if (!IsPathTextCharacter(c)) return "path text holds a character path data does not use";
    if (vyk::HtSvgEscape(text) != text) return "path text changes when escaped";
    if (path.Empty() != text.empty() && !path.HasLossyRecords()) return "path text of a path with records is empty";

    vyk::THtCustomPath again(false);
    again.Parse(text);
    if (std::string fault = CheckRecords(again, "read again"); !fault.empty()) return fault;
    if (path.Empty() != again.Empty()) return "path text read again gives another emptiness";

    vyk::TRectF bounds;
    path.GetBounds(bounds, nullptr);
    (void)path.IsRect();
    (void)path.HasCurves();
    (void)path.LastPoint();
    (void)path.ContainsPoint(bounds.Left + (bounds.Right - bounds.Left) / 2, bounds.Top + (bounds.Bottom - bounds.Top) / 3);

    vyk::THtCustomPath flat(false);
    path.Flatten(0.5f, flat);
    int32_t allowed = 0;
    for (int32_t i = 0; i < path.Count(); ++i) {
      const vyk::THtPathRec& r = *path.GetRec(i);
      allowed += r.Kind == vyk::prArc ? kPathDataFuzzArcChords + 2
                                      : (r.Kind == vyk::prCurveTo ? 12 * static_cast<int32_t>(r.Points.size() / 3) : 1);
    }
    if (flat.Count() > allowed) return "flattening made more lines than its limits allow";
    for (int32_t i = 0; i < flat.Count(); ++i)
      if (flat.GetRec(i)->Kind != vyk::prMoveTo && flat.GetRec(i)->Kind != vyk::prLineTo &&
          flat.GetRec(i)->Kind != vyk::prCloseFigure)
        return "flattening left a curve";

    vyk::THtMatrixData m;
    m.Init(0.5f, 0.25f, -0.25f, 2, 10, -3);
    path.Transform(m);
    if (std::string fault = CheckRecords(path, "transformed"); !fault.empty()) return fault;
    if (path.HasLossyRecords()) return "a transformed path kept a record that path text loses";
    (void)path.AsString();
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
