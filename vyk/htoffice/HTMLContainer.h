// THTMLContainer: an HTML file on the readers' road. Its markup goes into the HTML
// buffer unchanged, so that the converters registered for HTML and HTM hand it on as
// any reader's output.
#pragma once

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/OfficeDocument.h"

namespace vyk {

class THTMLContainer : public THtOfficeDocument {
  HT_OFFICE_DOCUMENT_CLASS(THTMLContainer)
 public:
  static constexpr bool kHasFixedLayout = false;
  static constexpr bool kIsTextBased = true;

  String GetStyles() override;

 protected:
  // A string stream's text as it is; bytes decoded by their mark, else as the HTML
  // parser decodes a file (UTF-8 when they read as UTF-8, a meta charset, windows-1252).
  void ParseDocument() override;
};

class THTMLConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
