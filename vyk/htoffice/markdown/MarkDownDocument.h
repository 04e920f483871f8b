// Markdown files (MD) as one document part: the file's text through the library's
// Markdown parser (vyk/htmarkdown), with the style sheet of its code, quotes, links,
// pictures and tables.
#pragma once

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/OfficeDocument.h"

namespace vyk {

class TMarkDownDocument : public THtOfficeDocument {
  HT_OFFICE_DOCUMENT_CLASS(TMarkDownDocument)
 public:
  static constexpr bool kHasFixedLayout = false;
  static constexpr bool kIsTextBased = true;

  String GetStyles() override;

 protected:
  // UTF-8 when the bytes read as UTF-8, else by their byte-order mark, else the ANSI
  // code page; a leading U+FEFF is dropped.
  void ParseDocument() override;
};

class TMarkDownConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
