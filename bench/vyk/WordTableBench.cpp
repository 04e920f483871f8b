// The Word reader's body conversion over a generated table of N rows of three cells,
// the first column one vertical merge over all rows (the grid, merge and clean-up passes
// of the table that closes see every row), beside the same paragraphs outside any table.
// No outside peer reads Word paragraphs built in memory, so the comparison is with the
// plain paragraphs: what the table machinery adds. Rows per second stay about the same
// from 1,000 to 16,000 rows when the passes are near linear.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace {

using platform::String;
using vyk::TWordProperty;

class TGeneratedDocument : public vyk::TWordDocument {
 public:
  std::vector<std::unique_ptr<vyk::TWordParaStyle>> Styles;

  TGeneratedDocument(int32_t Rows, bool InTable) {
    FRoot.reset(vyk::THtmlNode::Create(String()));
    FRoot->Parse(u"<div class=\"part docbody\"></div>", true);
    FBodyNode = FNode = static_cast<vyk::THtmlNode*>(FRoot->GetNode(0));
    FListsActive = true;
    const TWordProperty inTable{0x2416, {1}};
    vyk::TWordParaStyle* cell = Style(InTable ? std::vector<TWordProperty>{inTable} : std::vector<TWordProperty>{});
    vyk::TWordParaStyle* first = Style({inTable, {0x2417, {1}}, Def(3 << 5)});
    vyk::TWordParaStyle* next = Style({inTable, {0x2417, {1}}, Def(1 << 5)});
    String all;
    const auto para = [&](const String& Text, vyk::TWordParaStyle* S) {
      const int32_t start = static_cast<int32_t>(all.size());
      all += Text;
      FParaRuns.push_back({start, static_cast<int32_t>(all.size()) - 1, S});
    };
    for (int32_t r = 0; r < Rows; ++r) {
      const String mark = InTable ? u"\a" : u"\r";
      para(u"a" + mark, cell);
      para(u"b" + mark, cell);
      para(u"c" + mark, cell);
      if (InTable) para(u"\a", r == 0 ? first : next);
    }
    para(u"after\r", Style({}));
    FText.AddBlock(0, static_cast<int32_t>(all.size()) - 1, 0, all, true, 0, -1);
    FFibRgLw[3] = static_cast<int32_t>(all.size());
  }
  void Convert() { ConvertParagraphs(0, static_cast<int32_t>(FParaRuns.size()) - 1); }

 private:
  vyk::TWordParaStyle* Style(std::vector<TWordProperty> Props) {
    Styles.push_back(std::make_unique<vyk::TWordParaStyle>());
    Styles.back()->DirectProps.Props = std::move(Props);
    Styles.back()->MergedProps = Styles.back()->DirectProps;
    return Styles.back().get();
  }
  // sprmTDefTable of three cells (100, 50 and 50 px), the first with the merge flags.
  static TWordProperty Def(uint16_t FirstFlags) {
    std::vector<uint8_t> op{3, 0, 0, 0xDC, 0x05, 0xCA, 0x08, 0xB8, 0x0B};
    for (int32_t c = 0; c < 3; ++c) {
      std::vector<uint8_t> tc(20, 0);
      if (c == 0) tc[0] = static_cast<uint8_t>(FirstFlags);
      op.insert(op.end(), tc.begin(), tc.end());
    }
    return {0xD608, op};
  }
};

void Run(benchmark::State& State, bool InTable) {
  bench::StartLibrary();
  const int32_t rows = static_cast<int32_t>(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    auto doc = std::make_unique<TGeneratedDocument>(rows, InTable);
    State.ResumeTiming();
    doc->Convert();
    benchmark::DoNotOptimize(doc->FBodyNode->Count());
    State.PauseTiming();
    doc.reset();
    State.ResumeTiming();
  }
  State.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows) * static_cast<double>(State.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_WordTableRows(benchmark::State& State) { Run(State, true); }
void BM_WordPlainParagraphs(benchmark::State& State) { Run(State, false); }

BENCHMARK(BM_WordTableRows)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordPlainParagraphs)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
