// FictionBook 2 books: one XML file whose cover and bodies become one HTML part, the
// pictures of its binary elements embedded as data addresses. The bytes are decoded in
// the encoding the XML declaration names (UTF-8 without one). Text mode streams the
// text up to the first picture.
#pragma once

#include <cstdint>
#include <string_view>

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/ooxml/OODocument.h"

namespace vyk {

class TFB2Document : public TOODocument {
  HT_OFFICE_DOCUMENT_CLASS(TFB2Document)
 public:
  static constexpr bool kHasTextMode = true;
  static constexpr bool kHasFixedLayout = false;

  // Elements nested deeper than this are written as their text: the book is outside
  // input and the writer recurses.
  static constexpr int32_t kMaxElementDepth = 256;

  // The text mode's text, else the HTML's.
  String AsText(const THtTextCallback& OnText) override;
  // The Base64 text of the root's child with that id, decoded; none without one.
  THtBytes GetImage(const String& Name) override;
  // The reader's style sheet and the book's stylesheet elements behind it.
  String GetStyles() override { return FStyles; }

  // The reader's own style sheet, the start of GetStyles.
  static const char16_t* const kStyleSheet;

 protected:
  void ParseDocument() override;

 private:
  void ParseText();
  void WriteNode(const THtXMLNode* Node, int32_t Depth);
  void WriteImage(const THtXMLNode* Node);
  const THtXMLNode* Binary(std::u16string_view Id) const;

  String FStyles;
};

class TFB2ConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
