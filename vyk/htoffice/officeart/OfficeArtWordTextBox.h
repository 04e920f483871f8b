// The formatted text of a Word 97-2003 text box, rebuilt from the Word document's text box
// story, piece table and paragraph and character property tables when the shape's plain
// text is exactly the story's: one div per paragraph, one span per run of equal character
// formatting. And whether such a text box clips its text. The Word reader implements
// IWordTextBoxDocument over its own tables.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

struct TCSSStyleSet;
class TOfficeArtShape;

// One entry of a Word property table: the file positions it covers (both ends included).
struct TWordFcRange {
  int64_t FirstFc = 0;
  int64_t LastFc = 0;
};

// One piece of the Word piece table: where its text starts in the file, how many
// characters it holds, and 0 for 8-bit or 1 for 16-bit characters.
struct TWordPiece {
  int64_t Fc = 0;
  int64_t CharCount = 0;
  int32_t Shift = 0;
};

class IWordTextBoxDocument {
 public:
  virtual ~IWordTextBoxDocument() = default;
  virtual int32_t TextBoxCount() const = 0;
  // Entry 1 to TextBoxCount: the story position of its first character and its raw text.
  virtual int64_t TextBoxFirstCp(int32_t Number) const = 0;
  virtual String TextBoxRawText(int32_t Number) const = 0;
  // None when the document has no such table.
  virtual const std::vector<TWordPiece>* Pieces() const = 0;
  virtual const std::vector<TWordFcRange>* ParagraphTable() const = 0;
  virtual const std::vector<TWordFcRange>* CharacterTable() const = 0;
  // The story text without field instructions, with each kept character's index in Raw.
  virtual String StripFieldCodes(const String& Raw, std::vector<int32_t>& Positions) = 0;
  // The CSS of paragraph table entry Index's paragraph properties.
  virtual String ParagraphPropsCss(int32_t Index) = 0;
  // The character properties of a paragraph (Paragraph true) or character table entry.
  virtual void CharacterPropsToStyle(int32_t Index, bool Paragraph, TCSSStyleSet& Style) = 0;
};

// True with the HTML when the text box could be rebuilt and some style was written.
bool WordTextBoxHtml(IWordTextBoxDocument& Document, const TOfficeArtShape& Shape, String& Html);
// The text box's overflow is hidden: it does not grow to fit its text.
bool WordTextBoxClips(const IWordTextBoxDocument& Document, const TOfficeArtShape& Shape);

// The file position of each of Count story characters from First; false when one lies
// outside the pieces.
bool StoryCpsToFcs(const std::vector<TWordPiece>& Pieces, int64_t First, int64_t Count, std::vector<int64_t>& Fcs);
// The entry of a sorted table covering Fc; -1 when none does.
int32_t FindFcRange(const std::vector<TWordFcRange>& Table, int64_t Fc);
// The declarations of Css without those starting with "page-break-".
String DropPageBreakCss(const String& Css);
bool IsSpacesOrTabs(const String& Text);
// Blanks and tabs encoded as they are, other text through TextSegmentsToHtml.
String TextBoxRunToHtml(const String& Text);

// The CSS of one text box's table entries, each entry's built once.
class TWordTextBoxStyles {
 public:
  explicit TWordTextBoxStyles(IWordTextBoxDocument& ADocument) : FDocument(ADocument) {}
  String TextBoxParagraphCss(int32_t Index);
  String TextBoxRunCss(int32_t Index);

 private:
  IWordTextBoxDocument& FDocument;
  std::map<int32_t, String> FParagraphs;
  std::map<int32_t, String> FRuns;
};

}  // namespace vyk
