// The page output's text run: the characters of consecutive text-showing operators that
// share a line, a style and a scale, written as one SVG text element with per-character
// dx shifts, or as plain text in text mode.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/metafile/MetafileGlyphs.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFReaderUtils.h"
#include "vyk/htutils/CharBidi.h"

namespace vyk {

namespace {

// The mark the reading-order text starts with.
constexpr char16_t kLeftToRightMark = 0x200E;

// Text items of one line that are put in reading order among themselves at most.
constexpr size_t kMaxRightToLeftGroup = 256;

}  // namespace

TPDFRunDirection RunDirection(std::u16string_view Text) {
  bool rtl = false;
  for (const char16_t c : Text) {
    const THtTextRunBidi bidi = HtCharBidi(c);
    if (bidi == bdLTR || bidi == bdWeakLRT) return TPDFRunDirection::Other;
    rtl = rtl || bidi == bdRTL;
  }
  return rtl ? TPDFRunDirection::RightToLeft : TPDFRunDirection::Neutral;
}

bool TPDFOutput::AddRunChar(char16_t Ch, double Dx) {
  if (RunCount >= kPdfMaxRunChars) return false;
  if (static_cast<int32_t>(RunText.size()) <= RunCount) RunText.resize(static_cast<size_t>(RunCount) + 256);
  // The shifts grow with the run, as its text does, up to the run's bound.
  if (static_cast<int32_t>(RunDx.size()) <= RunCount)
    RunDx.resize(std::min<size_t>(kPdfMaxRunChars, static_cast<size_t>(RunCount) + 256));
  RunText[static_cast<size_t>(RunCount)] = Ch;
  RunDx[static_cast<size_t>(RunCount)] = Dx;
  ++RunCount;
  return true;
}

void TPDFOutput::AddRunBreak(float X) {
  if (!HTMLMode || RunFlipped || RunCount == 0 || !std::isfinite(X)) return;
  if (!RunBreaks.empty() && RunBreaks.back().first >= RunCount) return;
  RunBreaks.emplace_back(RunCount, X);
}

bool TPDFOutput::PrependRunChars(std::u16string_view Chars) {
  const int32_t n = static_cast<int32_t>(Chars.size());
  if (n == 0) return true;
  if (RunCount + n > kPdfMaxRunChars) return false;
  const size_t total = static_cast<size_t>(RunCount + n);
  if (RunText.size() < total) RunText.resize(total + 256);
  if (RunDx.size() < total) RunDx.resize(std::min<size_t>(kPdfMaxRunChars, total + 256));
  std::copy_backward(RunText.begin(), RunText.begin() + RunCount, RunText.begin() + RunCount + n);
  std::copy_backward(RunDx.begin(), RunDx.begin() + RunCount, RunDx.begin() + RunCount + n);
  std::copy(Chars.begin(), Chars.end(), RunText.begin());
  std::fill(RunDx.begin(), RunDx.begin() + n, 0.0);
  for (auto& entry : RunBreaks) entry.first += n;
  RunCount += n;
  return true;
}

void TPDFOutput::RunPrecision(int32_t& Digits, double& Threshold) const {
  const int32_t scale = static_cast<int32_t>(
      std::clamp(std::round(std::max(std::fabs(RunMatrix.Data[0]), std::fabs(RunMatrix.Data[1]))), 1.0f, 11.0f));
  Digits = 1;
  Threshold = 0.2;
  if (scale >= 11) {
    Digits = 3;
    Threshold = 0.001;
  } else if (scale >= 3) {
    Digits = 2;
    Threshold = 0.3 / scale;
  }
}

bool TPDFOutput::RunWithoutShifts() const {
  int32_t digits = 0;
  double threshold = 0;
  RunPrecision(digits, threshold);
  for (int32_t j = 0; j + 1 < RunCount; ++j)
    if (std::fabs(RunDx[static_cast<size_t>(j)]) > threshold) return false;
  return true;
}

void TPDFOutput::RestartRun(const TPointF& Origin) {
  if (HTMLMode)
    FlushText();
  else
    FlushPlainText();
  RunMatrix.Data[4] = Origin.X;
  RunMatrix.Data[5] = Origin.Y;
  RunStartOffset = 0;
  RunAdvance = 0;
  // The next run continues this one's word.
  RunGapSpace = false;
}

void TPDFOutput::FlushText() {
  if (RunCount == 0) return;
  TFastString& b = ScratchBuffer;
  b.Clear();
  b.Add(u"<text class=\"").Add(RunClass).AddChar(u'"');
  int32_t digits = 1;
  double threshold = 0.2;
  RunPrecision(digits, threshold);
  int32_t last = -1;
  for (int32_t j = RunCount - 2; j >= 0; --j)
    if (std::fabs(RunDx[static_cast<size_t>(j)]) > threshold) {
      last = j;
      break;
    }
  if (RunStartOffset != 0) {
    RunMatrix.Data[4] += static_cast<float>(RunStartOffset * RunMatrix.Data[0]);
    RunMatrix.Data[5] += static_cast<float>(RunStartOffset * RunMatrix.Data[1]);
  }
  const TPointF p{RunMatrix.Data[4], RunMatrix.Data[5]};
  const bool withDx = last >= 0;
  double first = 0;
  std::u16string_view text(RunText.data(), static_cast<size_t>(RunCount));
  // The words the run draws apart (ISO 32000-1 gives no blank between them: a TJ move,
  // another Td) are written with a blank between them, each after the first placed
  // where it starts. The first then has its x, so that a shift of its own moves none of
  // the others.
  const bool breaks = !RunBreaks.empty() && !RunFlipped && RunDirection(text) != TPDFRunDirection::RightToLeft;
  if (RunFlipped) {
    b.Add(u" transform=\"").Add(RunMatrix.AsString(false)).AddChar(u'"');
  } else {
    b.Add(u" y=\"").Add(static_cast<double>(p.Y), 1, true).AddChar(u'"');
    if (withDx && !breaks)
      first = p.X;
    else
      b.Add(u" x=\"").Add(static_cast<double>(p.X), 1, true).AddChar(u'"');
  }
  const int32_t firstEnd = breaks ? RunBreaks.front().first : RunCount;
  // A segment's shifts: those of its characters but its last, whose shift the next
  // segment's place makes up for.
  const auto addShifts = [&](int32_t From, int32_t To, double Start, bool Open) {
    int32_t end = -1;
    for (int32_t j = To - 2; j >= From; --j)
      if (std::fabs(RunDx[static_cast<size_t>(j)]) > threshold) {
        end = j;
        break;
      }
    if (end < 0 && !Open) return;
    b.Add(u" dx=\"").Add(Start, 1, true);
    for (int32_t j = From; j <= end; ++j) b.AddChar(u' ').Add(RunDx[static_cast<size_t>(j)], digits, true);
    b.AddChar(u'"');
  };
  if (breaks) {
    addShifts(0, firstEnd, 0, false);
  } else if (withDx) {
    b.Add(u" dx=\"").Add(first, 1, true);
    for (int32_t j = 0; j <= last; ++j) b.AddChar(u' ').Add(RunDx[static_cast<size_t>(j)], digits, true);
    b.AddChar(u'"');
  }

  // Glyphs are shown in drawing order, so a right-to-left run arrives reversed. Unlike
  // the page sheet's override, a run of right-to-left letters placed by its start alone
  // is written in reading order and left to the bidi algorithm, which draws it as the
  // source does and lets it be searched and copied. A run placed glyph by glyph keeps
  // its drawing order: its shifts belong to the glyphs in that order.
  String logical;
  TPDFRunDirection direction = RunDirection(text);
  if (direction == TPDFRunDirection::RightToLeft && withDx) direction = TPDFRunDirection::Other;
  if (direction == TPDFRunDirection::RightToLeft) {
    logical = VisualOrderRtl(text);
    if (!logical.empty() && logical.front() == kLeftToRightMark) logical.erase(0, 1);
    text = logical;
    b.Add(u" style=\"unicode-bidi:normal\"");
  }
  b.AddChar(u'>');
  const auto addText = [&](std::u16string_view Part) {
    if (Part.find_first_of(u"&<>") != std::u16string_view::npos)
      b.Add(HtEncodeEntities(String(Part)));
    else
      b.Add(Part);
  };
  if (!breaks) {
    addText(text);
  } else {
    addText(text.substr(0, static_cast<size_t>(firstEnd)));
    for (size_t k = 0; k < RunBreaks.size(); ++k) {
      const int32_t from = RunBreaks[k].first;
      const int32_t to = k + 1 < RunBreaks.size() ? RunBreaks[k + 1].first : RunCount;
      if (from >= to || to > RunCount) continue;
      b.AddChar(u' ');
      b.Add(u"<tspan x=\"").Add(static_cast<double>(RunBreaks[k].second), 1, true).AddChar(u'"');
      addShifts(from, to, 0, false);
      b.AddChar(u'>');
      addText(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
      b.Add(u"</tspan>");
    }
  }
  b.Add(u"</text>");

  const TRectF bounds{p.X, static_cast<float>(p.Y - RunFontSize * 0.8), RunEnd.X,
                      static_cast<float>(RunEnd.Y + RunFontSize * 0.2)};
  if (!TextClipOn || HtRectsOverlapS(bounds, TextClipRect)) {
    TPDFOutputItem* item = AddItem(okText);
    item->ItemBounds = bounds;
    item->Body = b.AsString();
    if (CountsSize()) CheckSize(LastItemSize());
    PlaceInReadingOrder(RunFlipped ? TPDFRunDirection::Other : direction, p.Y);
  } else {
    FRightToLeftGroup = kNoGroup;
  }
  b.Clear();
  RunCount = 0;
  RunBreaks.clear();
  RunFlipped = false;
}

// The items of a line that read right to left go into the page in reading order too,
// so that the page's text reads as the source does: each such run, and each run of
// neutrals after one, goes before those of its line already there that lie to its left
// (all of them for a line drawn left to right; none for one drawn from the right).
void TPDFOutput::PlaceInReadingOrder(TPDFRunDirection Direction, float Baseline) {
  const size_t last = OutputItems.size() - 1;
  const bool joins = FRightToLeftGroup != kNoGroup && FRightToLeftGroupEnd + 1 == last &&
                     FRightToLeftBaseline == Baseline && last - FRightToLeftGroup < kMaxRightToLeftGroup;
  if (Direction == TPDFRunDirection::Other || (Direction == TPDFRunDirection::Neutral && !joins)) {
    FRightToLeftGroup = kNoGroup;
    return;
  }
  FRightToLeftGroupEnd = last;
  if (!joins) {
    FRightToLeftGroup = last;
    FRightToLeftBaseline = Baseline;
    return;
  }
  // The size count covers the first CountedItems items: it follows the items it covers.
  const size_t counted = static_cast<size_t>(std::max(CountedItems, 0));
  const auto countedSize = [&] {
    int64_t sum = 0;
    for (size_t i = FRightToLeftGroup; i < std::min(counted, OutputItems.size()); ++i) sum += ItemSize(OutputItems[i]);
    return sum;
  };
  const int64_t before = countedSize();
  size_t at = FRightToLeftGroup;
  const float left = OutputItems[last].ItemBounds.Left;
  while (at < last && OutputItems[at].ItemBounds.Left >= left) ++at;
  std::rotate(OutputItems.begin() + static_cast<std::ptrdiff_t>(at),
              OutputItems.begin() + static_cast<std::ptrdiff_t>(last), OutputItems.end());
  CountedSize += countedSize() - before;
}

void TPDFOutput::FlushPlainText() {
  if (RunCount == 0) return;
  // A run put before the line: the line's text so far follows it after a blank.
  String rest;
  if (RunBeforeLine && TextBuffer.TotalLength() > PlainLineStart) {
    const int32_t length = TextBuffer.TotalLength();
    TextBuffer.ToStringFrom(rest, PlainLineStart + 1);  // counted from 1
    TextBuffer.DeletefromEnd(length - PlainLineStart);
  }
  RunBeforeLine = false;
  if (rest.empty()) {
    const char16_t end = TextBuffer.TotalLength() > 0 ? TextBuffer.LastChar() : 0;
    if (end == u'-' || end == 0x00AD)
      TextBuffer.DeletefromEnd(1);
    else if (RunGapSpace)
      TextBuffer.AddChar(u' ');
  }
  const double gap = RunFontSize / 6;
  for (int32_t i = 0; i < RunCount; ++i) {
    if (i > 0 && std::fabs(RunDx[static_cast<size_t>(i) - 1]) > gap) TextBuffer.AddChar(u' ');
    const char16_t c = RunText[static_cast<size_t>(i)];
    PlainLineRtl = PlainLineRtl || HtCharBidi(c) == bdRTL;
    // Plain text is searched: the Latin ligatures read as their letters.
    if (const std::u16string_view letters = LatinLigatureLetters(c); !letters.empty()) {
      for (const char16_t letter : letters) TextBuffer.AddChar(letter);
    } else {
      TextBuffer.AddChar(c);
    }
  }
  if (!rest.empty()) TextBuffer.AddChar(u' ').Add(rest);
  RunCount = 0;
  RunGapSpace = true;
}

void TPDFOutput::EndPlainLine(bool Break) {
  const int32_t end = TextBuffer.TotalLength();
  if (PlainLineRtl && end > PlainLineStart) {
    String line;
    TextBuffer.ToStringFrom(line, PlainLineStart + 1);  // counted from 1
    const String logical = VisualOrderRtl(line);
    TextBuffer.DeletefromEnd(end - PlainLineStart);
    TextBuffer.Add(logical);
  }
  if (Break) TextBuffer.AddChar(u'\r');
  PlainLineStart = TextBuffer.TotalLength();
  PlainLineRtl = false;
  RunBeforeLine = false;
}

}  // namespace vyk
