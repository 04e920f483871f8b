// The library's own Markdown dialect, line by line: TMDParser splits a text into lines
// and classifies each once when it is created (headings, rules, lists, tasks, fences,
// tables, quotes, raw HTML blocks, reference definitions), then renders the whole
// fragment in one pass, inline markup through Escape. Nothing beyond the dialect is
// recognised, and malformed text renders as text: the parser raises nothing.
// Registered TMDExtension classes see every line before it is rendered.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/ClassInfo.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

using platform::String;

enum TMDLineType : uint8_t {
  mlNone,  // plain text
  mlHTML,  // a line of a raw HTML block
  mlBlankLine,
  mlH1Line,  // text underlined with "="
  mlH2Line,  // text underlined with "-"
  mlHeader,  // a "#" heading
  mlHRuler,
  mlOrderedList,
  mlList,
  mlCodeblock,  // a fence line
  mlTableRow,
  mlTableHeader,  // the alignment line of a table
  mlTask,
};

struct TMDLine {
  // The text as classification left it (the markers it consumed removed).
  String s;
  TMDLineType LType = mlNone;
  // The line ends with a hard break.
  bool AddLineBreak = false;
  // A table row of the header.
  bool IsTableHeader = false;
  // The level of an mlHeader line.
  int16_t Param = 0;
  int16_t QuoteLevel = 0;
  // The indentation level: a tab, or the first blank of each four, adds one.
  int16_t Ident = 0;
  // The info string of a fence line.
  String Lang;
};

class TMDParser;
class TMDExtension;
struct TMDSearches;  // MDInline.cpp

// The class reference of the extensions: the virtual constructor.
class TMDExtensionClassInfo : public THtClassInfo {
 public:
  using THtClassInfo::THtClassInfo;
  virtual std::unique_ptr<TMDExtension> Create() const = 0;
};
using CMDExtension = const TMDExtensionClassInfo*;

template <class T>
class TMDExtensionClassOf final : public TMDExtensionClassInfo {
 public:
  using TMDExtensionClassInfo::TMDExtensionClassInfo;
  std::unique_ptr<TMDExtension> Create() const override { return std::make_unique<T>(); }
};

#define HT_MD_EXTENSION_CLASS(TName)                          \
 public:                                                      \
  static const ::vyk::TMDExtensionClassOf<TName> ClassInfo;   \
  ::vyk::CMDExtension ClassType() const override { return &ClassInfo; }

#define HT_MD_EXTENSION_CLASS_IMPL(TName, TParentName) \
  constinit const ::vyk::TMDExtensionClassOf<TName> TName::ClassInfo{#TName, &TParentName::ClassInfo}

// A hook that sees each line before it is rendered.
class TMDExtension {
 public:
  static const TMDExtensionClassOf<TMDExtension> ClassInfo;
  virtual CMDExtension ClassType() const { return &ClassInfo; }

  TMDExtension() = default;
  virtual ~TMDExtension() = default;
  TMDExtension(const TMDExtension&) = delete;
  TMDExtension& operator=(const TMDExtension&) = delete;

  // Called with the parser and the index of the line about to be rendered; it may
  // change the index or the parser's Lines. The answer is ignored; the base does
  // nothing and answers false.
  virtual bool ProcessLine(TMDParser* Sender, int32_t& Line);
};

// Asked for each fenced block with an info string: true when it has made Code the
// block's HTML, false to have the code written encoded.
using TMDSyntaxHighlightEvent = std::function<bool(String& Code, const String& Lang)>;

class TMDParser {
 public:
  // Splits AText into lines and classifies them; one instance of each registered
  // extension class joins the parser.
  explicit TMDParser(const String& AText);
  ~TMDParser();
  TMDParser(const TMDParser&) = delete;
  TMDParser& operator=(const TMDParser&) = delete;

  // Writes the fragment into OutStream. Deliberately once: a second call leaves the
  // first fragment as it is (rendering joins continuation lines in Lines).
  void Render();
  // The fragment of MD.
  static String Convert(const String& MD);
  int32_t Count() const { return static_cast<int32_t>(Lines.size()); }
  // The inline markup of one piece of text: emphasis, code spans, links, pictures,
  // entities, escapes, superscript, subscript and strike-out.
  String Escape(std::u16string_view s);

  // The spelling is the published one.
  static void RegisterExtenstion(CMDExtension AExtensionClass);

  // A ceiling on the fragment, set before Render: OnLimit (which must raise) is called
  // before the fragment would pass MaxLength characters. Without one it grows as the text
  // asks; a reference written many times can make it far larger than the text.
  void SetLengthLimit(int32_t MaxLength, TFastString::TLimitHandler OnLimit);

  TMDSyntaxHighlightEvent OnSyntaxHighlight;
  std::vector<TMDLine> Lines;
  // Created by Render.
  std::unique_ptr<TFastString> OutStream;

  // The first definition of each label, the label in lower case.
  const std::unordered_map<String, String>& Links() const { return fLinks; }

 private:
  // Classifies the line and adds it to Lines (or to the definitions).
  void AddLine(String Text);
  // Marks the rows above a table's alignment line as its header.
  void MarkTableHeaders();

  // --- rendering (MDRender.cpp) ---
  void OpenParagraph();
  void CloseParagraph();
  void CloseAllLists();
  void RenderListItem(const TMDLine& Line);
  void RenderTableRow(const TMDLine& Line);
  void ReadTableAlignment(const TMDLine& Line);
  // The code block of the fence at index I; answers the index of its closing fence.
  int32_t RenderCodeBlock(int32_t I);

  // --- inline markup (MDInline.cpp) ---
  // Escape into Out, which it empties first.
  void EscapeInto(std::u16string_view s, String& Out);
  // Escape of s added to the fragment, through a buffer kept from call to call.
  void AddEscaped(std::u16string_view s);
  // The bracket at At (after a dropped "!" for a picture); answers where reading goes on.
  size_t RenderBracket(std::u16string_view s, size_t At, bool Image, String& Out, TMDSearches& Find);
  // The reference of Label with the text AText, or nothing when Label is not defined.
  String ResolveReference(std::u16string_view Label, std::u16string_view AText, bool Image) const;

  int32_t LastQuoteLevel = 0;
  bool InHTMLBlock = false;
  // A script element of a raw HTML block is open: its lines are dropped to its end tag.
  bool FInRawScript = false;
  // The fence of the open fenced code block: its character and length (0: none), and
  // whether it opened inside a quote, whose markers its lines then lose.
  char16_t FFenceMark = 0;
  size_t FFenceRun = 0;
  bool FFenceQuoted = false;
  bool fEM = false;
  bool fBold = false;
  bool fStrikeout = false;
  std::unordered_map<String, String> fLinks;
  bool FInTable = false;
  // 0 default, 1 right, 2 center, by column.
  std::array<uint8_t, 1025> FTableAlign{};
  bool FParaOpened = false;
  std::vector<std::unique_ptr<TMDExtension>> FExtensions;

  int32_t FLengthLimit = INT32_MAX;
  TFastString::TLimitHandler FOnLengthLimit = nullptr;
  // Raises through the limit handler when Added more characters after the fragment
  // would pass the ceiling.
  void CheckLength(size_t Added) const;

  // Render's state.
  String FEscaped;
  int32_t FListDepth = 0;
  // The open lists, innermost last: true for "ol".
  std::vector<bool> FListTags;
};

// A reference label as the definitions keep it: in lower case.
String MDLowerCase(std::u16string_view S);

}  // namespace vyk
