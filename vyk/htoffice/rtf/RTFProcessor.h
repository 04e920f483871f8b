// TRTFProcessor: reads the token stream of one RTF document, follows its groups with
// a stack of states, dispatches control words through the process-wide table
// (RTFCommands.h) and collects text into paragraphs held by destinations.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htoffice/rtf/RTFDestination.h"
#include "vyk/htoffice/rtf/RTFState.h"
#include "vyk/htoffice/rtf/RTFTokenizer.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using platform::String;

// Named groups kept on the stack; deeper groups count as content of the deepest one,
// so nesting costs neither stack nor quadratic time.
inline constexpr int32_t kRTFMaxDestNames = 1025;

enum class TRTFTextMode : uint8_t { Html, PlainText };

class TRTFProcessor {
 public:
  TRTFProcessor(std::vector<uint8_t> Data, TRTFTextMode Mode = TRTFTextMode::Html);
  ~TRTFProcessor();
  TRTFProcessor(const TRTFProcessor&) = delete;
  TRTFProcessor& operator=(const TRTFProcessor&) = delete;

  void Parse();
  // Reads up to the "}" that closes the group at the name depth of entry (left unread).
  void ProcessGroup();
  // Consumes the rest of the current group with its "}".
  void SkipGroup();
  void PushGroup();
  void PopGroup();
  void PushDestName();
  void PopDestName();
  void FlushText();
  void NewPara();
  void EndPara();
  TRTFPara* CurrentPara();
  // An empty value removes the property.
  void SetCharProp(std::u16string_view Name, std::u16string_view Value);
  void SetCodePage(int32_t CodePage);
  bool TextMode() const { return FTextMode; }

  // --- handlers of the control-word table: no arguments, they read the token ---
  // Words whose effects come with the readers of fonts, styles, sections, lists,
  // fields, pictures and shapes do nothing until those readers exist.
  void HandledLater() {}
  // Words the reader knows and that have no effect of their own.
  void NoEffect() {}
  void DoInfo();
  void DoHtmlTag();
  void DoPn();
  void DoSkipDestination();
  void DoPar();
  void DoUc();
  void DoBold();
  void DoAnsiCpg();
  void DoIntbl();
  void DoCellx();
  void DoCellWidth();
  void DoCellWidthType();
  void DoCellVMerge();
  void DoClcbpat();
  void DoClcfpat();
  void DoCell();
  void DoRow();
  void DoItap();

  std::unique_ptr<TRTFTokenizer> FTokenizer;
  bool FTextMode = false;
  // Read from the \info group; the document writes them out.
  String FTitle, FAuthor, FKeywords;

  TRTFDestination* FDest = nullptr;
  std::unique_ptr<TRTFMainDestination> FMainDest;
  std::unique_ptr<TRTFInfoDestination> FInfoDest;
  std::unique_ptr<TRTFNoneDestination> FNoneDest;
  std::unique_ptr<TRTFListDestination> FPnDest;
  std::unique_ptr<TRTFHTMLDestination> FHTMLDest;
  // Header and footer destinations; owning.
  THtObjectList FHFDests{true};

  TRTFState* FState = nullptr;
  TRTFStack FStack;
  std::array<String, kRTFMaxDestNames> FDestNames;
  int32_t FDestDepth = 0;
  String FDestName;
  // Groups opened past the last name entry and not closed yet.
  int32_t FUnnamedDepth = 0;
  TFastString FText{0xFFFF};
  TRTFPara* FPara = nullptr;
  bool FParaReset = false;

  int32_t FAnsiCodePage = 0;
  int32_t FPnLevel = -1;
  // A hyperlink field wrote its "<a>" and waits for its group to close.
  bool FLinkOpen = false;
  std::vector<int32_t> FColors;

  // The row definition being read: its holder paragraph, the next cell, whether
  // \trowd opened it, and the last \itap.
  TRTFPara* FRowPara = nullptr;
  int32_t FCellIndex = 0;
  bool FInRowDef = false;
  int32_t FItap = 0;

 private:
  TRTFCellProp& RowCell();
  // The handler of the current word, null when the table does not have it.
  using THandler = void (TRTFProcessor::*)();
  THandler Lookup() const;
};

}  // namespace vyk
