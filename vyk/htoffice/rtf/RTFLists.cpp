/*
 * Reads the list and override groups of an RTF document into two tables keyed by number and
 * answers lookups in them. ReadListEntries walks a table group and hands each nested group to
 * ReadList or ReadListOverride, which fill one object and give it to its table at the closing
 * brace. An override takes its definition as a pointer at the moment its \listid is read, so it
 * finds only definitions read before it. The readers share one tokenizer: t is a reference to its
 * current token and changes with every Next.
 */
#include "vyk/htoffice/rtf/RTFLists.h"

#include <algorithm>

#include "vyk/htoffice/rtf/RTFProcessor.h"

namespace vyk {

const TRTFListLevel& TRTFListStyle::Level(int32_t N) const {
  static const TRTFListLevel kEmpty;
  // Has to come first: without levels the upper bound below would be -1, under the lower bound 0,
  // which std::clamp does not allow.
  if (Levels.empty()) return kEmpty;
  return Levels[static_cast<size_t>(std::clamp<int32_t>(N, 0, static_cast<int32_t>(Levels.size()) - 1))];
}

TRTFListStyle* TRTFListTable::List(int32_t ListId) const {
  TObject* found = nullptr;
  return TryGetValue(ListId, found) ? static_cast<TRTFListStyle*>(found) : nullptr;
}

// Takes ownership on both paths, so the caller must not touch Style afterwards.
void TRTFListTable::AddList(TRTFListStyle* Style) {
  if (TRTFListStyle* old = List(Style->ListId)) {
    old->Levels = std::move(Style->Levels);
    delete Style;
    return;
  }
  AddNew(Style->ListId, Style);
}

TRTFListOverride* TRTFListOverrideTable::Override(int32_t Index) const {
  TObject* found = nullptr;
  return TryGetValue(Index, found) ? static_cast<TRTFListOverride*>(found) : nullptr;
}

bool TRTFListOverrideTable::AddOverride(TRTFListOverride* Override) {
  if (AddNew(Override->Index, Override) >= 0) return true;
  delete Override;
  return false;
}

// --- the readers, on the processor ---

void TRTFProcessor::ReadListTable() { ReadListEntries(&TRTFProcessor::ReadList); }

void TRTFProcessor::ReadListOverrideTable() { ReadListEntries(&TRTFProcessor::ReadListOverride); }

void TRTFProcessor::ReadListEntries(void (TRTFProcessor::*Entry)()) {
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  tk.Next();
  while (!tk.FEof && t.Kind != rtkGroupOpen && t.Kind != rtkGroupClose && t.Kind != rtkControlWord) tk.Next();
  while (!tk.FEof) {
    // The entry reader takes its whole group, closing brace included, so no Next follows it; one
    // more would lose the first token of the next entry.
    if (t.Kind == rtkGroupOpen) {
      (this->*Entry)();
    } else if (t.Kind == rtkGroupClose) {
      CloseGroup();
      FText.Clear();
      return;
    } else {
      // The raw bytes after \bin may look like braces or words, so they are stepped over before
      // reading goes on.
      if (t.Kind == rtkControlWord && t.Text == u"bin" && t.Param > 0) tk.SkipBinary();
      tk.Next();
    }
  }
}

void TRTFProcessor::ReadList() {
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  tk.Next();
  auto style = std::make_unique<TRTFListStyle>();
  while (!tk.FEof) {
    if (t.Kind == rtkGroupClose) {
      tk.Next();
      // Filed only at the closing brace, because \listid may stand after the levels and the table
      // needs the final id.
      FLists.AddList(style.release());
      return;
    }
    if (t.Kind == rtkGroupOpen) {
      tk.Next();
      if (t.Kind == rtkControlWord && t.Text == u"listlevel")
        ReadListLevel(*style);
      else
        SkipGroup();
      continue;
    }
    if (t.Kind == rtkControlWord) {
      if (t.Text == u"listid")
        style->ListId = Param32();
      else if (t.Text == u"bin" && t.Param > 0)
        tk.SkipBinary();
    }
    tk.Next();
  }
  // The input ended inside the definition: it is dropped.
}

void TRTFProcessor::ReadListLevel(TRTFListStyle& Style) {
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  // Levels past the last one \ilvl reaches are read and dropped.
  TRTFListLevel dropped;
  TRTFListLevel* level = &dropped;
  // With kRTFMaxListLevel at 8 the test passes for sizes 0 to 8: the ninth level is kept, the
  // tenth goes to dropped. The pointer stays good because nothing is added to Levels while this
  // level is read.
  if (Style.Levels.size() <= static_cast<size_t>(kRTFMaxListLevel)) level = &Style.Levels.emplace_back();
  tk.Next();
  while (!tk.FEof) {
    if (t.Kind == rtkGroupClose) {
      tk.Next();
      return;
    }
    if (t.Kind == rtkGroupOpen) {
      tk.Next();
      SkipGroup();
      continue;
    }
    if (t.Kind == rtkControlWord) {
      if (t.Text == u"levelnfc" || t.Text == u"levelnfcn")
        level->NumberFormat = Param32();
      else if (t.Text == u"levelstartat")
        level->StartAt = Param32();
      else if (t.Text == u"leveljc" || t.Text == u"leveljcn")
        level->Justify = Param32();
      else if (t.Text == u"levelfollow")
        level->Follow = Param32();
      else if (t.Text == u"levelpicture")
        level->Picture = Param32();
      else if (t.Text == u"bin" && t.Param > 0)
        tk.SkipBinary();
    }
    tk.Next();
  }
}

void TRTFProcessor::ReadListOverride() {
  TRTFTokenizer& tk = *FTokenizer;
  const TRTFToken& t = tk.FToken;
  tk.Next();
  auto ov = std::make_unique<TRTFListOverride>();
  while (!tk.FEof) {
    if (t.Kind == rtkGroupClose) {
      tk.Next();
      FOverrides.AddOverride(ov.release());
      return;
    }
    if (t.Kind == rtkGroupOpen) {
      tk.Next();
      SkipGroup();
      continue;
    }
    if (t.Kind == rtkControlWord) {
      // An unknown id leaves List null, and LinkRtfLists then treats the paragraphs of this
      // override as ordinary ones.
      if (t.Text == u"listid")
        ov->List = FLists.List(Param32());
      else if (t.Text == u"ls")
        ov->Index = Param32();
      else if (t.Text == u"bin" && t.Param > 0)
        tk.SkipBinary();
    }
    tk.Next();
  }
}

// 0 stands for no list, which is also what \pard sets and what LinkRtfLists tests for.
void TRTFProcessor::DoLs() { FState->ListOverride = Param32(); }

// Word's nine levels; a negative level is the first.
void TRTFProcessor::DoIlvl() { FState->ListLevel = std::clamp(Param32(), 0, kRTFMaxListLevel); }

// The number format code of a bullet.
void TRTFProcessor::DoPnLvlBlt() { FPnLevel = 23; }

}  // namespace vyk
