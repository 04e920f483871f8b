// The destinations an RTF group is read into: the body, nowhere, a field
// instruction, old-style numbering text, the document information and embedded HTML.
// Each collects the paragraphs made while it is current.
#pragma once

#include "platform/rtl/String.h"
#include "vyk/htoffice/rtf/RTFHtmlFilter.h"
#include "vyk/htoffice/rtf/RTFState.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class TRTFProcessor;

class TRTFDestination : public TObject {
 public:
  explicit TRTFDestination(TRTFProcessor* AProcessor) : Processor(AProcessor) {}

  // Text joins the processor's pending run.
  virtual void AddText(const String& Text);
  // The pending run is flushed and the markup appended to the current paragraph
  // (nothing in text mode).
  virtual void AddHTML(const String& Markup);
  // A group ends while the destination is current.
  virtual void Close();
  virtual void AddPara(TRTFPara* Para);

  TRTFProcessor* Processor;
  TRTFParaList Paras;
  // "header" or "footer" and a number for running header destinations.
  String Name;
};

class TRTFMainDestination : public TRTFDestination {
 public:
  using TRTFDestination::TRTFDestination;
};

class TRTFNoneDestination : public TRTFDestination {
 public:
  using TRTFDestination::TRTFDestination;
  void AddText(const String&) override {}
  void AddHTML(const String&) override {}
};

class TRTFPlainDestination : public TRTFDestination {
 public:
  using TRTFDestination::TRTFDestination;
  void AddText(const String& Text) override { Value += Text; }
  void AddHTML(const String& Markup) override { Value += Markup; }
  String Value;
};

class TRTFListDestination : public TRTFDestination {
 public:
  using TRTFDestination::TRTFDestination;
  void AddText(const String&) override {}
};

class TRTFInfoDestination : public TRTFDestination {
 public:
  using TRTFDestination::TRTFDestination;
  void AddText(const String& Text) override { Value += Text; }
  // Title, author and keywords go to the processor.
  void Close() override;
  String Value;
};

// Unlike the format's readers, which write the embedded HTML as it stands, the markup
// of a group is gathered and written through an allow-list when the group closes
// (RTFHtmlFilter.h); its paragraphs are raw paragraphs of the body.
class TRTFHTMLDestination : public TRTFDestination {
 public:
  using TRTFDestination::TRTFDestination;
  void AddText(const String& Text) override;
  void Close() override;
  void AddPara(TRTFPara* Para) override;
  // Writes the markup groups left open (a comment or a tag that a later group was to
  // end) when the body goes on without that group.
  void Flush();
  bool HasPending() const { return !FPending.empty(); }

 private:
  String FPending;
  TRTFHtmlFilter FFilter;
};

}  // namespace vyk
