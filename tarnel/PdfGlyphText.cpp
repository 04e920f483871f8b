// The characters behind glyphs that no character of the font's map reaches: ligatures,
// contextual Arabic forms, composed marks. They come from the reverse of the character
// map, the compatibility decomposition of presentation forms, and a reverse graph of
// the font's glyph substitutions (OpenType "GSUB"), so that the ToUnicode map gives
// copied and searched text back. All state lives in the WinAnsi face.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unicode/unorm2.h>

#include <algorithm>
#include <array>

#include "platform/text/FontFace.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfFontTrueType.h"

namespace tarnel {

namespace {

// Bounds the recursion of ResolveGlyphText, which would otherwise circle for ever where a font
// turns glyph A into B and B back into A.
constexpr int32_t kMaxDepth = 8;
// Calls of ResolveGlyphText allowed for one recorded glyph. The depth limit alone is not enough,
// since each level may try 32 edges with up to 16 components each.
constexpr int32_t kBudget = 4000;
// Further edges are dropped without an error; those already gathered stay in use.
constexpr size_t kMaxEdges = 3000000;
constexpr size_t kMaxEdgesTried = 32;

// 2 for the Latin ligatures, 1 for Hebrew and Arabic forms A, 0 for Arabic forms B;
// -1 for a unit that is no presentation form.
int FormClass(char16_t c) {
  if (c >= 0xFB00 && c <= 0xFB06) return 2;
  if (c >= 0xFB1D && c <= 0xFDFF) return 1;
  if (c >= 0xFE70 && c <= 0xFEFF) return 0;
  return -1;
}

// A glyph that reads as one of these letters counts as evidence of Persian text, which later
// settles the kaf and yeh shapes shared with Arabic.
bool IsPersianLetter(char16_t c) {
  return c == 0x067E || c == 0x0686 || c == 0x0698 || c == 0x06A9 || c == 0x06AF || c == 0x06CC;
}

// The ranges hold base letters as well as presentation forms of the FB50 block, so a unit can be
// tested before or after normalization.
bool IsUrduLetter(char16_t c) {
  static constexpr std::array<std::pair<char16_t, char16_t>, 20> kRanges{{
      {0x0679, 0x0679}, {0x0688, 0x0688}, {0x0691, 0x0691}, {0x0695, 0x0695}, {0x06B5, 0x06B5}, {0x06BA, 0x06BA},
      {0x06BE, 0x06BE}, {0x06C1, 0x06C3}, {0x06C6, 0x06C8}, {0x06CB, 0x06CB}, {0x06CE, 0x06CE}, {0x06D2, 0x06D3},
      {0x06D5, 0x06D5}, {0xFB66, 0xFB69}, {0xFB88, 0xFB89}, {0xFB8C, 0xFB8D}, {0xFB9E, 0xFB9F}, {0xFBA6, 0xFBB1},
      {0xFBD7, 0xFBDC}, {0xFBDE, 0xFBDF}}};
  for (const auto& [low, high] : kRanges)
    if (c >= low && c <= high) return true;
  return false;
}

// One unit outside these blocks, even a space or a Latin digit, makes the answer false, and the
// caller then leaves the text in its order.
bool IsRightToLeftOnly(std::u16string_view t) {
  if (t.empty()) return false;
  for (char16_t c : t)
    if (!((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))) return false;
  return true;
}

// Feature classes of the substitution features: the lower, the likelier the feature
// made the glyph a reader should take back.
uint8_t FeatureClass(uint32_t Tag) {
  // Packs the letters with the first one highest, as TTableReader::U32 reads a tag from the table:
  // "calt" becomes 0x63616C74.
  auto tag = [](const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint8_t(t[3]);
  };
  if (Tag == tag("calt") || Tag == tag("dlig")) return 3;
  if (Tag == tag("ccmp")) return 2;
  if (Tag == tag("clig") || Tag == tag("liga") || Tag == tag("rlig")) return 1;
  if (Tag == tag("fina") || Tag == tag("init") || Tag == tag("isol") || Tag == tag("medi")) return 0;
  if (Tag == tag("locl")) return 4;
  // Any other feature still counts, but ranks behind the ones named above.
  return 5;
}

// Big-endian reads of a table that answer -1 past its end.
struct TTableReader {
  std::span<const uint8_t> T;
  // Offsets are signed and 64 bits wide, so a sum built on a failed read or on large table offsets
  // is caught here instead of wrapping round.
  int64_t U16(int64_t At) const {
    if (At < 0 || static_cast<uint64_t>(At) + 2 > T.size()) return -1;
    return T[size_t(At)] << 8 | T[size_t(At) + 1];
  }
  int64_t U32(int64_t At) const {
    if (At < 0 || static_cast<uint64_t>(At) + 4 > T.size()) return -1;
    // The top byte is widened before the shift, so 0xFFFFFFFF reads as 4294967295 and cannot be
    // mistaken for the -1 of a failed read.
    return int64_t{T[size_t(At)]} << 24 | T[size_t(At) + 1] << 16 | T[size_t(At) + 2] << 8 | T[size_t(At) + 3];
  }
  // The covered glyphs in coverage-index order; false for a bad table.
  bool Coverage(int64_t At, std::vector<int32_t>& Out) const {
    Out.clear();
    const int64_t format = U16(At), count = U16(At + 2);
    if (count < 0) return false;
    if (format == 1) {
      for (int64_t i = 0; i < count; ++i) {
        const int64_t g = U16(At + 4 + 2 * i);
        if (g < 0) return false;
        Out.push_back(static_cast<int32_t>(g));
      }
      return true;
    }
    if (format != 2) return false;
    // Format 2 holds ranges with the coverage index of their first glyph: start 10, end 12, index
    // 5 puts glyphs 10, 11 and 12 at places 5, 6 and 7. Places no range fills stay 0, which the
    // callers skip as glyph 0.
    for (int64_t i = 0; i < count; ++i) {
      const int64_t r = At + 4 + 6 * i;
      const int64_t start = U16(r), end = U16(r + 2), index = U16(r + 4);
      if (start < 0 || end < 0 || index < 0) return false;
      if (end < start) continue;
      const int64_t last = index + (end - start);
      // Caps the list at 65536 places, whatever index a damaged range claims.
      if (last >= 65536) return false;
      if (Out.size() <= size_t(last)) Out.resize(size_t(last) + 1, 0);
      for (int64_t g = start; g <= end; ++g) Out[size_t(index + g - start)] = static_cast<int32_t>(g);
    }
    return true;
  }
};

}  // namespace

// U+FB01 gives "fi" and U+FEFB gives lam and alef (0644 0627). The result is also empty when ICU
// fails or the text needs more than 32 units, so empty does not prove that the unit is its own
// normal form.
std::u16string TPdfFontTrueType::NormalizeKC(char16_t Unit) {
  UErrorCode status = U_ZERO_ERROR;
  static const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
  if (!nfkc) return {};
  status = U_ZERO_ERROR;
  UChar out[32];
  const UChar in[1] = {Unit};
  const int32_t n = unorm2_normalize(nfkc, in, 1, out, 32, &status);
  if (U_FAILURE(status) || n <= 0 || n > 32 || (n == 1 && out[0] == Unit)) return {};
  std::u16string text(reinterpret_cast<const char16_t*>(out), static_cast<size_t>(n));
  // Isolated Arabic marks decompose to a space and the mark.
  if (text.size() > 1 && text[0] == u' ' && text[1] >= 0x0300 && text[1] <= 0x065F) text.erase(0, 1);
  return text;
}

// The first text recorded for a glyph wins, so the order of the calls matters. Text of more than 8
// units is dropped whole, not cut.
void TPdfFontTrueType::AddGlyphLogicalText(uint16_t Glyph, std::u16string_view Text) {
  TPdfFontTrueType* c = fWinAnsiFont;
  if (c != this) return c->AddGlyphLogicalText(Glyph, Text);
  if (Glyph == 0 || Text.empty() || Text.size() > 8) return;
  if (Text.size() == 1 && Text[0] < 0x20) return;
  if (GlyphLogicalTextIndex(Glyph) >= 0) return;
  fGlyphLogicalText.emplace_back(Glyph, std::u16string(Text));
}

int32_t TPdfFontTrueType::GlyphLogicalTextIndex(uint16_t Glyph) const {
  const auto& list = fWinAnsiFont->fGlyphLogicalText;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].first == Glyph) return static_cast<int32_t>(i);
  return -1;
}

std::u16string TPdfFontTrueType::GlyphLogicalText(uint16_t Glyph) const {
  const int32_t index = GlyphLogicalTextIndex(Glyph);
  return index < 0 ? std::u16string() : fWinAnsiFont->fGlyphLogicalText[size_t(index)].second;
}

// Fills the maps of the object it is called on, so callers go to the WinAnsi face first. The
// arrays end at the highest mapped glyph, which is why readers compare a glyph with their size
// before indexing.
void TPdfFontTrueType::BuildReverseMaps() {
  if (fRevBuilt) return;
  fRevBuilt = true;
  TPdfFontTrueType* unicode = CreateUnicodeFont();
  uint16_t highest = 0;
  for (const TMapEntry& e : unicode->fCharMap) highest = std::max(highest, e.Used.Glyph);
  fRevBase.assign(size_t(highest) + 1, 0);
  fRevForm.assign(size_t(highest) + 1, 0);
  for (const TMapEntry& e : unicode->fCharMap) {
    const uint16_t g = e.Used.Glyph;
    if (g == 0) continue;
    const char16_t ch = static_cast<char16_t>(e.Code);
    const int cls = FormClass(ch);
    if (cls >= 0) {
      // Every form is kept here, also those that lose the place in fRevForm, because
      // GlyphTextChoice must see both letters that share a glyph.
      fFormChars.push_back({g, ch});
      // The lower class wins: a form of the FE70 block replaces one of Arabic forms A for the same
      // glyph. Within a class the first in map order stays.
      if (fRevForm[g] == 0 || cls < FormClass(fRevForm[g])) fRevForm[g] = ch;
    } else if (fRevBase[g] == 0) {
      // The first character in map order stays: where U+0020 and U+00A0 share a glyph, it reads as
      // U+0020.
      fRevBase[g] = ch;
    }
  }
}

bool TPdfFontTrueType::GlyphHasCharacter(uint16_t Glyph) {
  TPdfFontTrueType* c = fWinAnsiFont;
  c->BuildReverseMaps();
  return Glyph < c->fRevBase.size() && (c->fRevBase[Glyph] != 0 || c->fRevForm[Glyph] != 0);
}

bool TPdfFontTrueType::IsArabicFormB(uint16_t Glyph) {
  TPdfFontTrueType* c = fWinAnsiFont;
  c->BuildReverseMaps();
  return Glyph < c->fRevForm.size() && c->fRevForm[Glyph] != 0 && FormClass(c->fRevForm[Glyph]) == 0;
}

// Each edge leads from a glyph that a substitution makes back to what it was made from. Without a
// usable table fGsubStart stays empty, which ResolveGlyphText checks; after a damaged subtable the
// edges found so far are still sorted and used.
void TPdfFontTrueType::BuildGsubGraph() {
  if (fGsubBuilt) return;
  fGsubBuilt = true;
  const TTableReader r{Face().TableData("GSUB")};
  if (r.T.size() < 10) return;
  const int64_t featureList = r.U16(6), lookupList = r.U16(8);
  if (featureList <= 0 || lookupList <= 0) return;
  const int64_t lookupCount = r.U16(lookupList);
  if (lookupCount <= 0 || lookupCount > 20000) return;

  // Lookups that no feature names, such as those reached only through contextual lookups, keep 7
  // and rank last. The value must stay below 8 for the sort key in ResolveGlyphText.
  std::vector<uint8_t> prio(size_t(lookupCount), 7);
  const int64_t featureCount = r.U16(featureList);
  for (int64_t f = 0; f < featureCount; ++f) {
    const int64_t rec = featureList + 2 + 6 * f;
    const int64_t tag = r.U32(rec), offset = r.U16(rec + 4);
    if (tag < 0 || offset < 0) break;
    const uint8_t cls = FeatureClass(static_cast<uint32_t>(tag));
    const int64_t feature = featureList + offset, indexes = r.U16(feature + 2);
    for (int64_t i = 0; i < indexes; ++i) {
      const int64_t lookup = r.U16(feature + 4 + 2 * i);
      if (lookup < 0) break;
      // A lookup shared by several features takes the lowest, and so most likely, class.
      if (lookup < lookupCount) prio[size_t(lookup)] = std::min(prio[size_t(lookup)], cls);
    }
  }

  std::vector<TPdfGsubEdge> edges;
  auto add = [&](int64_t Dst, uint8_t Kind, uint8_t Prio, int64_t Src, uint16_t CompCount, uint32_t Comp) {
    if (Dst < 1 || Dst > 65535 || Src < 0 || Src > 65535 || edges.size() >= kMaxEdges) return;
    edges.push_back({static_cast<uint16_t>(Dst), Kind, Prio, static_cast<uint16_t>(Src), CompCount, Comp});
  };
  std::vector<int32_t> covered;
  // One subtable; false ends the whole walk.
  auto subtable = [&](int64_t type, int64_t at, uint8_t p) -> bool {
    const int64_t format = r.U16(at);
    if (format < 0) return false;
    // Contextual lookups only call other lookups by index, and the outer loop walks those in their
    // own right.
    if (type == 5 || type == 6) return true;
    const int64_t coverage = r.U16(at + 2);
    if (coverage < 0 || !r.Coverage(at + coverage, covered)) return false;
    if (type == 1 && format == 1) {
      const int64_t delta = r.U16(at + 4);
      if (delta < 0) return false;
      // The delta is read unsigned, so the sum wraps: glyph 10 with delta -2, stored as 65534,
      // gives 65544 % 65536 = 8.
      for (int32_t g : covered)
        if (g) add((g + delta) % 65536, 0, p, g, 0, 0);
    } else if ((type == 1 && format == 2) || (type == 8 && format == 1)) {
      int64_t list = at + 4;
      // A reverse chaining subtable has its backtrack and lookahead offsets before the glyph list.
      // With one of the first and two of the second, the list moves from at + 4 to at + 8 and then
      // to at + 14.
      if (type == 8) {
        const int64_t back = r.U16(list);
        if (back < 0) return false;
        list += 2 + 2 * back;
        const int64_t ahead = r.U16(list);
        if (ahead < 0) return false;
        list += 2 + 2 * ahead;
      }
      const int64_t count = r.U16(list);
      if (count < 0) return false;
      const size_t n = std::min<size_t>(covered.size(), size_t(count));
      for (size_t i = 0; i < n; ++i) {
        const int64_t dst = r.U16(list + 2 + 2 * int64_t(i));
        if (dst < 0) return false;
        if (covered[i]) add(dst, 0, p, covered[i], 0, 0);
      }
    } else if ((type == 2 || type == 3) && format == 1) {
      const int64_t sets = r.U16(at + 4);
      const size_t n = std::min<size_t>(covered.size(), size_t(std::max<int64_t>(sets, 0)));
      for (size_t i = 0; i < n; ++i) {
        const int64_t off = r.U16(at + 6 + 2 * int64_t(i));
        if (off < 0) return false;
        const int64_t set = at + off, count = r.U16(set);
        if (count < 0) return false;
        if (!covered[i]) continue;
        for (int64_t k = 0; k < count; ++k) {
          const int64_t dst = r.U16(set + 2 + 2 * k);
          if (dst < 0) return false;
          // Only the first glyph of a multiple substitution gets kind 2 and can take the source's
          // text. The later ones get kind 3, which ResolveGlyphText passes over, so copied text
          // does not repeat the character.
          add(dst, type == 3 ? 0 : (k == 0 ? 2 : 3), p, covered[i], 0, 0);
        }
      }
    } else if (type == 4 && format == 1) {
      const int64_t sets = r.U16(at + 4);
      const size_t n = std::min<size_t>(covered.size(), size_t(std::max<int64_t>(sets, 0)));
      for (size_t i = 0; i < n; ++i) {
        const int64_t off = r.U16(at + 6 + 2 * int64_t(i));
        if (off < 0) return false;
        const int64_t set = at + off, count = r.U16(set);
        if (count < 0) return false;
        if (!covered[i]) continue;
        for (int64_t k = 0; k < count; ++k) {
          const int64_t loff = r.U16(set + 2 + 2 * k);
          if (loff < 0) return false;
          const int64_t lig = set + loff, glyph = r.U16(lig), comps = r.U16(lig + 2);
          if (glyph < 0 || comps < 0) return false;
          // The table lists all components but the first, so the last is at index comps - 2. If it
          // can be read, the earlier ones can too, and the copy below never stores a failed read.
          if (glyph == 0 || comps < 1 || comps > 16 || r.U16(lig + 4 + 2 * (comps - 2)) < 0) continue;
          // The ligature's components lie together in fGsubComp, the covered glyph first; the edge
          // keeps their start and count in place of a source glyph.
          const auto first = static_cast<uint32_t>(fGsubComp.size());
          fGsubComp.push_back(static_cast<uint16_t>(covered[i]));
          for (int64_t m = 0; m + 1 < comps; ++m) fGsubComp.push_back(static_cast<uint16_t>(r.U16(lig + 4 + 2 * m)));
          add(glyph, 1, p, 0, static_cast<uint16_t>(comps), first);
        }
      }
    }
    return true;
  };
  bool ok = true;
  for (int64_t l = 0; l < lookupCount && ok; ++l) {
    const int64_t off = r.U16(lookupList + 2 + 2 * l);
    if (off < 0) break;
    const int64_t lookup = lookupList + off;
    const int64_t type = r.U16(lookup), subCount = r.U16(lookup + 4);
    if (type < 1 || type > 8 || subCount <= 0) continue;
    for (int64_t s = 0; s < subCount && ok; ++s) {
      const int64_t soff = r.U16(lookup + 6 + 2 * s);
      if (soff < 0) {
        ok = false;
        break;
      }
      int64_t at = lookup + soff, inner = type;
      // An extension subtable names the real type and a 32-bit offset counted from its own start.
      // An extension within an extension is skipped.
      if (type == 7) {
        if (r.U16(at) != 1) continue;
        inner = r.U16(at + 2);
        const int64_t ext = r.U32(at + 4);
        if (inner < 1 || inner > 8 || inner == 7 || ext < 0 || ext > 0x7FFFFFFF) continue;
        at += ext;
      }
      ok = subtable(inner, at, prio[size_t(l)]);
    }
  }

  // Counting sort by the glyph made, keeping the order of discovery.
  fGsubStart.assign(65537, 0);
  for (const TPdfGsubEdge& e : edges) ++fGsubStart[size_t(e.Dst) + 1];
  for (size_t g = 1; g < fGsubStart.size(); ++g) fGsubStart[g] += fGsubStart[g - 1];
  fGsubEdges.resize(edges.size());
  // A copy moves forward as edges are placed; the bounds in fGsubStart must stay as they are.
  std::vector<uint32_t> next(fGsubStart.begin(), fGsubStart.end() - 1);
  for (const TPdfGsubEdge& e : edges) fGsubEdges[next[e.Dst]++] = e;
}

// Searches depth first for the characters a glyph was made from, ending at glyphs the character
// map reaches. The caller must have built the reverse maps and set fGsubBudget. Empty means that
// nothing was found or a limit was hit.
std::u16string TPdfFontTrueType::ResolveGlyphText(uint16_t Glyph, int32_t Depth, bool Normalize) {
  if (Depth > kMaxDepth || fGsubBudget <= 0) return {};
  --fGsubBudget;
  if (Glyph < fRevBase.size()) {
    if (fRevBase[Glyph]) return std::u16string(1, fRevBase[Glyph]);
    // The search ends here even when the form has no decomposition; the substitutions are not
    // asked.
    if (fRevForm[Glyph]) return Normalize ? NormalizeKC(fRevForm[Glyph]) : std::u16string();
  }
  BuildGsubGraph();
  if (fGsubStart.empty()) return {};
  // The cut comes before the sort, so with more than 32 edges the first ones discovered are
  // ranked, not the best of all.
  const uint32_t from = fGsubStart[Glyph], to = std::min<uint32_t>(fGsubStart[size_t(Glyph) + 1], from + kMaxEdgesTried);
  std::vector<uint32_t> order;
  for (uint32_t i = from; i < to; ++i) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    // The kind outweighs the class: a single substitution of "locl" (0 * 8 + 4 = 4) comes before a
    // ligature of "liga" (1 * 8 + 1 = 9).
    return fGsubEdges[a].Kind * 8 + fGsubEdges[a].Prio < fGsubEdges[b].Kind * 8 + fGsubEdges[b].Prio;
  });
  for (uint32_t i : order) {
    const TPdfGsubEdge& e = fGsubEdges[i];
    if (e.Kind == 1) {
      std::u16string text;
      bool all = true;
      for (uint32_t k = 0; k < e.CompCount && all; ++k) {
        const std::u16string part = ResolveGlyphText(fGsubComp[e.Comp + k], Depth + 1, Normalize);
        // One component without text rejects the whole ligature, as a partial text would lose
        // characters unnoticed; the next edge is tried.
        all = !part.empty();
        text += part;
      }
      if (all) return text;
    } else if (e.Kind == 0 || e.Kind == 2) {
      std::u16string text = ResolveGlyphText(e.Src, Depth + 1, Normalize);
      if (!text.empty()) return text;
    }
  }
  return {};
}

// Finds glyphs whose shape serves two letters, from fRevBase and fFormChars, so the reverse maps
// must exist. An initial yeh can be reached from U+FEF3 (064A) and from U+FBFE (06CC); only the
// language of the text tells which is meant.
bool TPdfFontTrueType::GlyphTextChoice(uint16_t Glyph, TPdfGlyphTextChoice& Choice) {
  bool c = Glyph < fRevBase.size() && fRevBase[Glyph] == 0x06BE;
  bool heh = false;
  char16_t arabic = 0, persian = 0;
  for (const TPdfFormChar& form : fFormChars) {
    if (form.Glyph != Glyph) continue;
    const std::u16string t = NormalizeKC(form.Ch);
    if (t.size() != 1) continue;
    if ((t[0] == 0x0643 || t[0] == 0x064A) && !arabic) arabic = t[0];
    if (t[0] == 0x0647 && FormClass(form.Ch) == 0) heh = true;
    if ((t[0] == 0x06A9 || t[0] == 0x06CC) && !persian) persian = t[0];
    if (t[0] == 0x06BE) c = true;
  }
  if ((arabic == 0x064A && persian == 0x06CC) || (arabic == 0x0643 && persian == 0x06A9)) {
    Choice = {Glyph, std::u16string(1, arabic), std::u16string(1, persian), false};
    return true;
  }
  if (heh && c) {
    // For this pair the Persian field holds the Urdu letter, U+06BE, and the flag makes
    // ResolveGlyphChoices ask for Urdu evidence.
    Choice = {Glyph, u"\u0647", u"\u06BE", true};
    return true;
  }
  return false;
}

void TPdfFontTrueType::RecordGlyphsLogicalText(std::span<const uint16_t> Glyphs) {
  TPdfFontTrueType* c = fWinAnsiFont;
  if (c != this) return c->RecordGlyphsLogicalText(Glyphs);
  for (uint16_t g : Glyphs) {
    if (g == 0) continue;
    // The list is kept sorted by inserting at the place found, so each glyph is examined once,
    // however many runs show it.
    auto tried = std::lower_bound(fGlyphTextTried.begin(), fGlyphTextTried.end(), g);
    if (tried != fGlyphTextTried.end() && *tried == g) continue;
    fGlyphTextTried.insert(tried, g);
    if (GlyphLogicalTextIndex(g) >= 0) continue;
    BuildReverseMaps();
    const char16_t b = g < fRevBase.size() ? fRevBase[g] : 0;
    TPdfGlyphTextChoice choice;
    // The choice is put off, since text shown later, in this font or another of the document, may
    // still bring the evidence.
    if ((b == 0 || b == 0x06BE) && GlyphTextChoice(g, choice)) {
      fGlyphChoices.push_back(choice);
      continue;
    }
    // A glyph with an ordinary character needs no recorded text; it only adds to the evidence.
    if (b) {
      if (IsPersianLetter(b)) fDoc->SetGlyphPersianEvidence();
      else if (IsUrduLetter(b) && !IsArabicFormB(g)) fDoc->SetGlyphUrduEvidence();
      continue;
    }
    // The budget is set anew for each glyph, so a costly one does not starve those after it.
    fGsubBudget = kBudget;
    std::u16string t = ResolveGlyphText(g, 0, true);
    if (t.empty()) continue;
    const char16_t form = g < fRevForm.size() ? fRevForm[g] : 0;
    if (t.size() == 1 && IsPersianLetter(t[0])) fDoc->SetGlyphPersianEvidence();
    if (t.size() == 1 && IsUrduLetter(t[0]) && form) fDoc->SetGlyphUrduEvidence();
    if (t.size() == 1 && t[0] == form) continue;
    // Lam-alef, resolved as 0644 0627, is stored as 0627 0644. Mixed text keeps its order.
    if (t.size() > 1 && IsRightToLeftOnly(t)) std::reverse(t.begin(), t.end());
    // Longer results are refused there: U+FDFA decomposes to 18 units and leaves its glyph without
    // text.
    AddGlyphLogicalText(g, t);
  }
}

// Belongs after the last run has been recorded, when the evidence is complete. Glyphs settled here
// stay in fGlyphTextTried, so later runs do not queue them again.
void TPdfFontTrueType::ResolveGlyphChoices() {
  TPdfFontTrueType* c = fWinAnsiFont;
  for (const TPdfGlyphTextChoice& choice : c->fGlyphChoices) {
    const bool evidence = choice.Urdu ? fDoc->GlyphUrduEvidence() : fDoc->GlyphPersianEvidence();
    c->AddGlyphLogicalText(choice.Glyph, evidence ? choice.Persian : choice.Arabic);
  }
  c->fGlyphChoices.clear();
}

uint16_t TPdfFontTrueType::GetZwspGlyph() {
  TPdfFontTrueType* c = fWinAnsiFont;
  if (c != this) return c->GetZwspGlyph();
  if (fZwspChecked) return fZwspGlyph;
  // Set before the checks, so a failed one is remembered as 0 and the face is not loaded again.
  fZwspChecked = true;
  TPdfFontTrueType* unicode = CreateUnicodeFont();
  // The binary search relies on fCharMap being in ascending order of code.
  auto e = std::lower_bound(unicode->fCharMap.begin(), unicode->fCharMap.end(), uint16_t{0x200B},
                            [](const TMapEntry& m, uint16_t k) { return m.Code < k; });
  if (e == unicode->fCharMap.end() || e->Code != 0x200B || e->Used.Glyph == 0 || e->Used.Width != 0) return 0;
  platform::text::TFreeTypeFace ft = Face().NewFreeTypeFace();
  if (!ft || FT_Load_Glyph(ft.Handle(), e->Used.Glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return 0;
  const FT_GlyphSlot slot = ft.Handle()->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points != 0) return 0;
  // Registers U+200B among the used characters, which gives the entry whose glyph GetCidOf turns
  // into the code to write.
  const int32_t index = FindOrAddUsedWideChar(0x200B);
  fZwspGlyph = GetCidOf(0x200B, fUsedWide[size_t(index)].Glyph);
  return fZwspGlyph;
}

}  // namespace tarnel
