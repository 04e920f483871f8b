#include "vyk/htoffice/rtf/RTFDestination.h"

#include "vyk/htoffice/rtf/RTFDocument.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"

namespace vyk {

void TRTFDestination::AddText(const String& Text) { Processor->FText.Add(Text); }

void TRTFDestination::AddHTML(const String& Markup) {
  Processor->FlushText();
  if (Processor->TextMode()) return;
  Processor->CurrentPara()->Text += Markup;
}

void TRTFDestination::Close() {
  TRTFProcessor& p = *Processor;
  if (p.FDestName == u"field" && p.FLinkOpen) {
    p.FlushText();
    p.CurrentPara()->Text += u"</a>";
    p.FLinkOpen = false;
  }
}

void TRTFDestination::AddPara(TRTFPara* Para) { Paras.Add(Para); }

void TRTFInfoDestination::Close() {
  TRTFProcessor& p = *Processor;
  if (p.FDestName == u"title")
    p.FDocument->Title = Value;
  else if (p.FDestName == u"author")
    p.FDocument->Author = Value;
  else if (p.FDestName == u"keywords")
    p.FDocument->Keywords = Value;
  if (p.FDestDepth > 0 && p.FDestNames[static_cast<size_t>(p.FDestDepth - 1)] == u"info") Value.clear();
}

void TRTFHTMLDestination::AddText(const String& Text) {
  Processor->FlushText();
  FPending += Text;
}

namespace {

// Whether markup ends inside a comment or a tag: mail writers cut a long comment (Word's
// <xml> settings) into several groups, and the rest of it comes in the next group.
bool EndsOpen(std::u16string_view Markup) {
  size_t i = 0;
  while (i < Markup.size()) {
    if (Markup[i] != u'<') {
      ++i;
    } else if (Markup.substr(i, 4) == u"<!--") {
      const size_t end = Markup.find(u"-->", i + 4);
      if (end == std::u16string_view::npos) return true;
      i = end + 3;
    } else {
      const size_t end = Markup.find(u'>', i + 1);
      if (end == std::u16string_view::npos) return true;
      i = end + 1;
    }
  }
  return false;
}

}  // namespace

// The markup of a group is filtered whole, so that a tag cut by an escape or a line
// break still reads as one tag; deliberately, markup a group leaves open waits for the
// groups after it, or its rest (">, the comment's end") would show as text.
void TRTFHTMLDestination::Close() {
  if (FPending.empty() || EndsOpen(FPending)) return;
  Flush();
}

void TRTFHTMLDestination::Flush() {
  if (FPending.empty()) return;
  const String markup = FFilter.Filter(FPending, Processor->TextMode() ? THtmlFilterOutput::TextOnly
                                                                       : THtmlFilterOutput::Markup);
  FPending.clear();
  if (!markup.empty()) Processor->CurrentPara()->Text += markup;
}

void TRTFHTMLDestination::AddPara(TRTFPara* Para) {
  Para->Raw = true;
  Processor->FMainDest->AddPara(Para);
}

}  // namespace vyk
