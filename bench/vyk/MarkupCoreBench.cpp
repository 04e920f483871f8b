// Hot paths of the markup core beside the standard library doing the same work:
// text builders against std::u16string appends, the dictionaries against
// std::unordered_map (keyed by string views of the stored names, looked up by equal
// copies on both sides), and the string parser's number readers against std::from_chars.
#include <benchmark/benchmark.h>

#include <charconv>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "vyk/htdictionary.h"
#include "vyk/htutils/StringParser.h"
#include "vyk/htutils/FastString.h"

namespace {

void EnsureStarted() { bench::StartLibrary(); }

constexpr int kAppends = 10000;
const std::u16string_view kPieces[] = {u"<p>", u"class", u"=\"", u"text", u"\">", u"Hello", u" ", u"</p>\n"};

// --- builders: short appends ---

void BM_FastStringAddShort(benchmark::State& state) {
  EnsureStarted();
  for (auto _ : state) {
    vyk::TFastString b(65535);
    for (int i = 0; i < kAppends; ++i) b.Add(kPieces[i & 7]);
    std::u16string out;
    b.ToString(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_FastStringAddShort);

void BM_U16StringAppendShort(benchmark::State& state) {
  for (auto _ : state) {
    std::u16string out;
    for (int i = 0; i < kAppends; ++i) out.append(kPieces[i & 7]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_U16StringAppendShort);

void BM_FastStringAddCharAndInt(benchmark::State& state) {
  for (auto _ : state) {
    vyk::TFastString b(65535);
    for (int i = 0; i < kAppends; ++i) b.AddChar(u' ').Add(static_cast<int64_t>(i * 37));
    std::u16string out;
    b.ToString(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_FastStringAddCharAndInt);

void BM_U16StringAppendCharAndInt(benchmark::State& state) {
  for (auto _ : state) {
    std::u16string out;
    for (int i = 0; i < kAppends; ++i) {
      out.push_back(u' ');
      char digits[24];
      auto end = std::to_chars(digits, digits + sizeof digits, i * 37).ptr;
      out.append(digits, end);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_U16StringAppendCharAndInt);

// --- dictionaries by integer ---

std::vector<int32_t> Keys(int n) {
  std::vector<int32_t> keys(static_cast<size_t>(n));
  std::mt19937 random(7);
  for (auto& k : keys) k = static_cast<int32_t>(random());
  return keys;
}

void BM_IdDictInsertFindDelete(benchmark::State& state) {
  const auto keys = Keys(static_cast<int>(state.range(0)));
  int64_t found = 0;
  for (auto _ : state) {
    vyk::THtIdPointerDictionary d(0);
    for (int32_t k : keys) d.Add(k, &found);
    void* v;
    for (int32_t k : keys) found += d.TryGetValue(k, v);
    for (int32_t k : keys) found += d.TryGetValue(k ^ 1, v);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()) * 3);
}
BENCHMARK(BM_IdDictInsertFindDelete)->Arg(1000)->Arg(100000);

void BM_IdObjectDictPutDelete(benchmark::State& state) {
  const auto keys = Keys(static_cast<int>(state.range(0)));
  static vyk::TObject sentinel;
  for (auto _ : state) {
    vyk::THtIdObjectDictionary d(0, false);
    for (int32_t k : keys) d.Put(k, &sentinel);
    for (int32_t k : keys) d.Delete(k);
    benchmark::DoNotOptimize(d.Count());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()) * 2);
}
BENCHMARK(BM_IdObjectDictPutDelete)->Arg(1000)->Arg(100000);

void BM_UnorderedMapIntInsertFindDelete(benchmark::State& state) {
  const auto keys = Keys(static_cast<int>(state.range(0)));
  int64_t found = 0;
  for (auto _ : state) {
    std::unordered_map<int32_t, void*> d;
    for (int32_t k : keys) d[k] = &found;
    for (int32_t k : keys) found += d.count(k);
    for (int32_t k : keys) found += d.count(k ^ 1);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()) * 3);
}
BENCHMARK(BM_UnorderedMapIntInsertFindDelete)->Arg(1000)->Arg(100000);

void BM_UnorderedMapIntPutErase(benchmark::State& state) {
  const auto keys = Keys(static_cast<int>(state.range(0)));
  static int sentinel;
  for (auto _ : state) {
    std::unordered_map<int32_t, void*> d;
    for (int32_t k : keys) d[k] = &sentinel;
    for (int32_t k : keys) d.erase(k);
    benchmark::DoNotOptimize(d.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()) * 2);
}
BENCHMARK(BM_UnorderedMapIntPutErase)->Arg(1000)->Arg(100000);

// --- dictionaries by name ---

class Named : public vyk::TObject {
 public:
  explicit Named(std::u16string name) : Name(std::move(name)) {}
  std::u16string Name;
};

std::u16string_view NamedKey(const vyk::TObject* o) { return static_cast<const Named*>(o)->Name; }

std::vector<Named*> MakeNames(int n) {
  std::vector<Named*> names;
  std::mt19937 random(11);
  for (int i = 0; i < n; ++i) {
    std::u16string s;
    const int len = 4 + static_cast<int>(random() % 12);
    for (int k = 0; k < len; ++k) s.push_back(static_cast<char16_t>(u'a' + random() % 26));
    s += static_cast<char16_t>(u'0' + i % 10);
    names.push_back(new Named(s + std::u16string(1, static_cast<char16_t>(u'A' + i % 26))));
  }
  return names;
}

// Lookups and deletes on both sides go by equal copies of the names, not by the
// stored strings themselves, as a caller holding its own text would.
std::vector<std::u16string> NameCopies(const std::vector<Named*>& names) {
  std::vector<std::u16string> copies;
  copies.reserve(names.size());
  for (const Named* n : names) copies.emplace_back(n->Name.data(), n->Name.size());
  return copies;
}

// Ours: the dictionary holds the objects and reads each key from its object.
void BM_ObjectDictByName(benchmark::State& state) {
  const auto names = MakeNames(static_cast<int>(state.range(0)));
  const auto copies = NameCopies(names);
  int64_t found = 0;
  for (auto _ : state) {
    vyk::THtObjectDictionary d(0, false, NamedKey);
    for (Named* n : names) d.AddObject(n);
    vyk::TObject* o;
    for (const std::u16string& key : copies) found += d.TryGetValue(key, o);
    for (const std::u16string& key : copies) d.Delete(key);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()) * 3);
  for (Named* n : names) delete n;
}
BENCHMARK(BM_ObjectDictByName)->Arg(1000)->Arg(100000);

// The peer: std::unordered_map keyed by views of the objects' names (no key copies
// made), with the same inserts, lookups and deletes.
void BM_UnorderedMapByName(benchmark::State& state) {
  const auto names = MakeNames(static_cast<int>(state.range(0)));
  const auto copies = NameCopies(names);
  int64_t found = 0;
  for (auto _ : state) {
    std::unordered_map<std::u16string_view, Named*> d;
    for (Named* n : names) d.emplace(n->Name, n);
    for (const std::u16string& key : copies) found += d.count(key);
    for (const std::u16string& key : copies) d.erase(key);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()) * 3);
  for (Named* n : names) delete n;
}
BENCHMARK(BM_UnorderedMapByName)->Arg(1000)->Arg(100000);

// --- string parser ---

std::string NumberText(int n) {
  std::string text;
  std::mt19937 random(3);
  for (int i = 0; i < n; ++i) {
    text += std::to_string(static_cast<int>(random() % 20000) - 10000);
    text += '.';
    text += std::to_string(random() % 1000);
    text += ", ";
  }
  return text;
}

void BM_StringParserReadNumEx(benchmark::State& state) {
  EnsureStarted();
  const std::string ascii = NumberText(10000);
  const std::u16string text(ascii.begin(), ascii.end());
  for (auto _ : state) {
    vyk::TStringParser p(text);
    double sum = 0;
    while (!p.Empty()) sum += p.ReadNumEx();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_StringParserReadNumEx);

void BM_FromCharsNumbers(benchmark::State& state) {
  const std::string text = NumberText(10000);
  for (auto _ : state) {
    const char* p = text.data();
    const char* end = p + text.size();
    double sum = 0;
    while (p < end) {
      while (p < end && (*p == ' ' || *p == ',')) ++p;
      if (p == end) break;
      double v;
      p = std::from_chars(p, end, v).ptr;
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FromCharsNumbers);

void BM_StringParserReadWords(benchmark::State& state) {
  EnsureStarted();
  std::u16string text;
  for (int i = 0; i < 10000; ++i) text += u"word(arg, other) ";
  for (auto _ : state) {
    vyk::TStringParser p(text);
    std::u16string word;
    size_t total = 0;
    while (!p.Empty()) {
      p.ReadWord(word);
      total += word.size();
      if (!p.Empty() && p.Current() != u' ') p.Next();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * 40000);
}
BENCHMARK(BM_StringParserReadWords);

}  // namespace
