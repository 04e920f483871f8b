// TCHMContainer: the reader of compiled help files. A topic window of an open help file
// (a TStreamClone owned by its TCHMDocument) becomes that topic's HTML: its style sheets
// and pictures taken in from the help file, its scripts removed and its links rewritten
// to lead back into the converters. A whole help file (a file or a plain stream)
// becomes all its topics in table-of-contents order, each a part whose id is its topic
// path, links between them pointing at those ids.
#pragma once

#include <cstdint>
#include <set>

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/OfficeDocument.h"

namespace vyk {

class TCHMDocument;
class THtmlNode;

class TCHMContainer : public THtOfficeDocument {
  HT_OFFICE_DOCUMENT_CLASS(TCHMContainer)
 public:
  static constexpr bool kHasFixedLayout = false;
  static constexpr bool kIsTextBased = true;
  // A whole help file converts at most this many topics.
  static constexpr int32_t kMaxTopics = 10000;

  // Put before a style sheet in LightText mode.
  static const char16_t* const kLightTextPrelude;

 protected:
  void ParseDocument() override;

 private:
  // The topic's HTML; Whole writes the parts of a whole help file.
  String ConvertTopic(TCHMDocument& Document, const String& Topic, const String& Text, bool Whole);
  void ConvertHelpFile();

  // A whole help file's converted topics (lower-cased paths), the targets of its links.
  std::set<String> FTopics;
};

class TCHMConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
