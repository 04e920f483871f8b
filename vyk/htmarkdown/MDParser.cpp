#include "vyk/htmarkdown/MDParser.h"

#include <algorithm>
#include <mutex>

#include <unicode/uchar.h>

#include "vyk/htmarkdown/MarkdownModule.h"
#include "vyk/htutils/StringParser.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// The registered extension classes, from the first registration to the shut-down.
std::mutex ExtensionLock;
std::vector<CMDExtension>* ExtensionClasses = nullptr;

inline bool IsBlank(char16_t C) { return C == u' ' || C == u'\t'; }

// At least one C and otherwise blanks only.
bool OnlyOf(std::u16string_view S, char16_t C) {
  bool seen = false;
  for (char16_t c : S) {
    if (c == C)
      seen = true;
    else if (!IsBlank(c))
      return false;
  }
  return seen;
}

// The text without the code units up to U+0020 at either end.
std::u16string_view TrimmedView(std::u16string_view S) {
  size_t from = 0, to = S.size();
  while (from < to && S[from] <= u' ') ++from;
  while (to > from && S[to - 1] <= u' ') --to;
  return S.substr(from, to - from);
}

bool StartsWith(std::u16string_view S, std::u16string_view Prefix) { return S.substr(0, Prefix.size()) == Prefix; }

int16_t Capped(int32_t Value) { return static_cast<int16_t>(std::min<int32_t>(Value, INT16_MAX)); }

}  // namespace

String MDLowerCase(std::u16string_view S) {
  String out(S);
  for (char16_t& c : out) c = static_cast<char16_t>(u_tolower(c));
  return out;
}

// --- extensions

constinit const TMDExtensionClassOf<TMDExtension> TMDExtension::ClassInfo{"TMDExtension", nullptr};

bool TMDExtension::ProcessLine(TMDParser*, int32_t&) { return false; }

void TMDParser::RegisterExtenstion(CMDExtension AExtensionClass) {
  if (!AExtensionClass) return;
  const std::lock_guard<std::mutex> lock(ExtensionLock);
  if (!ExtensionClasses) ExtensionClasses = new std::vector<CMDExtension>();
  ExtensionClasses->push_back(AExtensionClass);
}

void FinalizeMarkdown() {
  const std::lock_guard<std::mutex> lock(ExtensionLock);
  delete ExtensionClasses;
  ExtensionClasses = nullptr;
}

// --- the parser

TMDParser::TMDParser(const String& AText) {
  Lines.reserve(static_cast<size_t>(std::count(AText.begin(), AText.end(), u'\n')) + 1);
  TStringParser SP;
  SP.Borrow(AText);
  String line;
  while (!SP.Empty()) {
    SP.ReadLn(line);
    AddLine(std::move(line));
  }
  MarkTableHeaders();
  std::vector<CMDExtension> classes;
  {
    const std::lock_guard<std::mutex> lock(ExtensionLock);
    if (ExtensionClasses) classes = *ExtensionClasses;
  }
  for (CMDExtension c : classes) FExtensions.push_back(c->Create());
}

TMDParser::~TMDParser() = default;

String TMDParser::Convert(const String& MD) {
  TMDParser parser(MD);
  parser.Render();
  return parser.OutStream->AsString();
}

namespace {

// The fence opening the trimmed text: its character and length (0 when the text does
// not open with three or more backticks or tildes).
size_t FenceRun(std::u16string_view T, char16_t& Mark) {
  Mark = T.empty() ? 0 : T[0];
  if (Mark != u'`' && Mark != u'~') return 0;
  size_t run = 0;
  while (run < T.size() && T[run] == Mark) ++run;
  return run >= 3 ? run : 0;
}

}  // namespace

// The rules in their order; the first that matches decides.
void TMDParser::AddLine(String Text) {
  TMDLine L;
  L.s = std::move(Text);
  L.QuoteLevel = Capped(LastQuoteLevel);
  String& s = L.s;
  bool quoted = false;
  // Deliberately unlike the dialect's own rule, inside a fenced block lines are code:
  // they keep their text (a "#" or ">" began a heading or a quote and was lost), and only
  // a fence of the same character, at least as long, with nothing after it, closes the
  // block (CommonMark 4.5). A ~~~ line inside a ``` block closed it, and the page after
  // it was read as markup.
  if (FFenceRun > 0) {
    if (FFenceQuoted && StartsWith(s, u">")) {
      size_t p = 0;
      while (p < s.size() && s[p] == u'>') {
        ++p;
        for (int32_t k = 0; k < 3 && p < s.size() && s[p] == u' '; ++k) ++p;
      }
      s.erase(0, p);
    }
    const std::u16string_view T = TrimmedView(s);
    char16_t mark = 0;
    const size_t run = FenceRun(T, mark);
    if (mark == FFenceMark && run >= FFenceRun && run == T.size()) {
      L.LType = mlCodeblock;
      FFenceRun = 0;
    }
    Lines.push_back(std::move(L));
    return;
  }
  if (StartsWith(s, u">")) {
    int32_t level = 0;
    size_t p = 0;
    while (p < s.size() && s[p] == u'>') {
      ++level;
      ++p;
      for (int32_t k = 0; k < 3 && p < s.size() && s[p] == u' '; ++k) ++p;
    }
    s.erase(0, p);
    L.QuoteLevel = Capped(level);
    LastQuoteLevel = L.QuoteLevel;
    quoted = true;
  }
  const TMDLine* previous = Lines.empty() ? nullptr : &Lines.back();
  const bool afterBlank = !previous || previous->LType == mlBlankLine;

  size_t first = 0;
  while (first < s.size() && s[first] <= u' ') ++first;
  if (first == s.size()) {
    L.LType = mlBlankLine;
    InHTMLBlock = false;
    if (!quoted) LastQuoteLevel = 0;
    Lines.push_back(std::move(L));
    return;
  }

  if (!InHTMLBlock) {
    const std::u16string_view T = TrimmedView(s);
    int32_t ident = 0, blanks = 0;
    for (char16_t c : s) {
      if (c == u'\t') {
        ++ident;
        blanks = 0;
      } else if (c == u' ') {
        if (blanks % 4 == 0) ++ident;
        ++blanks;
      } else {
        break;
      }
    }
    L.Ident = Capped(ident);
    // Text underlined with "=" or "-" becomes a heading: the underline merges into the
    // line above it.
    const auto underline = [&](TMDLineType AType) {
      if (Lines.empty()) {
        L.LType = AType;
        return false;
      }
      Lines.back().LType = AType;
      return true;
    };
    const auto ruler = [&] {
      L.LType = mlHRuler;
      if (!quoted) LastQuoteLevel = 0;
    };
    size_t hashes = 0;
    while (hashes < T.size() && T[hashes] == u'#') ++hashes;
    // Only these begin a line that a rule may match; any other is plain text.
    const char16_t lead = T[0];
    const bool mayMatch = (lead >= u'0' && lead <= u'9') ||
                          std::u16string_view(u"=~`-_*#+.[|").find(lead) != std::u16string_view::npos;
    // A "." at the second place or later with only digits and blanks before it.
    const auto ordered = [&s] {
      size_t digits = 0;
      while (digits < s.size() && (IsBlank(s[digits]) || (s[digits] >= u'0' && s[digits] <= u'9'))) ++digits;
      return digits >= 1 && digits < s.size() && s[digits] == u'.';
    };

    if (!mayMatch) {
      // Plain text.
    } else if (ident == 0 && OnlyOf(s, u'=')) {
      if (underline(mlH1Line)) return;
    } else if (StartsWith(T, u"~~~") || StartsWith(T, u"```")) {
      L.LType = mlCodeblock;
      FFenceRun = FenceRun(T, FFenceMark);
      FFenceQuoted = L.QuoteLevel > 0;
      // The info string follows the whole fence, which may be longer than three.
      const size_t at = static_cast<size_t>(T.data() - s.data()) + FFenceRun;
      L.Lang = HtTrim(std::u16string_view(s).substr(std::min(at, s.size())));
    } else if (ident == 0 && OnlyOf(s, u'-')) {
      if (afterBlank)
        ruler();
      else if (underline(mlH2Line))
        return;
    } else if (ident == 0 && (OnlyOf(s, u'_') || OnlyOf(s, u'*'))) {
      ruler();
    } else if (ident == 0 && hashes > 0 && hashes <= 6) {
      // Deliberately six marks at most: HTML has no seventh heading level, so seven or
      // more make a paragraph.
      L.LType = mlHeader;
      L.Param = static_cast<int16_t>(hashes);
      const size_t from = first;
      size_t to = s.size();
      while (to > from + hashes && s[to - 1] == u'#') --to;
      s = s.substr(from + hashes, to - from - hashes);
    } else if (StartsWith(T, u"- [x]") || StartsWith(T, u"- [ ]")) {
      L.LType = mlTask;
    } else if (StartsWith(T, u"+ ") || StartsWith(T, u"* ") || StartsWith(T, u"- ")) {
      L.LType = mlList;
    } else if (ordered()) {
      L.LType = mlOrderedList;
    } else if (ident == 0 && StartsWith(T, u"[") && s.find(u"]:") != String::npos) {
      // A reference definition: kept by its label, and no line of its own.
      const size_t open = s.find(u'[');
      const size_t close = s.find(u"]:", open);
      if (close != String::npos) {
        fLinks.try_emplace(MDLowerCase(std::u16string_view(s).substr(open + 1, close - open - 1)),
                           HtTrim(std::u16string_view(s).substr(close + 2)));
        return;
      }
    } else if (ident == 0 && StartsWith(s, u"|")) {
      L.LType = s.find(u"---") != String::npos ? mlTableHeader : mlTableRow;
    }
  }

  // A raw HTML block opens at a tag after a blank line; an automatic link ("<a@b>",
  // "<http://...>") does not open one.
  if (StartsWith(s, u"<") && afterBlank && L.Ident == 0) {
    const size_t close = s.find(u'>');
    const std::u16string_view inner = std::u16string_view(s).substr(1, close == String::npos ? String::npos : close - 1);
    InHTMLBlock = inner.find(u':') == std::u16string_view::npos && inner.find(u'@') == std::u16string_view::npos;
  }
  if (InHTMLBlock) {
    L.LType = mlHTML;
  } else if (s.size() >= 2 && s[s.size() - 1] <= u' ' && s[s.size() - 2] <= u' ') {
    L.AddLineBreak = true;
  }
  if (!s.empty() && s.back() == u'\\') {
    s.pop_back();
    L.AddLineBreak = true;
  }
  Lines.push_back(std::move(L));
}

void TMDParser::MarkTableHeaders() {
  bool headerFollows = false;
  for (size_t i = Lines.size(); i-- > 0;) {
    TMDLine& line = Lines[i];
    if (line.LType == mlTableRow)
      line.IsTableHeader = headerFollows;
    else
      headerFollows = line.LType == mlTableHeader;
  }
}

}  // namespace vyk
