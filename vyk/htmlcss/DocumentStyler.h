// TDocumentStyler: computes the style of every element of an HTML tree of styled nodes
// from the user-agent and default sheets, the document's <style> sheets (and sheets
// added by the caller) and each element's style attribute. It stands in for the document and element
// layers until they exist: they will own the sheets and schedule the recomputation.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSTypes.generated.h"
#include "vyk/htmlcss/forward.h"

namespace vyk {

using platform::String;

class TCSSStyleSheet;
class TCSSWeightList;
class TSelfStyles;
class THtNode;

class TDocumentStyler {
 public:
  // Root: the tree's top node; its styled nodes are styled. The <style> elements under
  // it are read into the author sheet at once.
  explicit TDocumentStyler(THtNode* ARoot);
  // Must go before the tree: the nodes let go of the cached style-attribute sheets.
  ~TDocumentStyler();
  TDocumentStyler(const TDocumentStyler&) = delete;
  TDocumentStyler& operator=(const TDocumentStyler&) = delete;

  // Appends a style sheet's text to the author sheet (after the <style> elements).
  void AddSheet(const String& Text);
  // The medium and viewport @media rules are tested against (a 1024 × 768 screen unless
  // set).
  void SetMedia(TCSSMedia AMedia, int32_t AWidth, int32_t AHeight);
  // Computes the style of every styled element, parents before children. Answers the
  // number of elements styled.
  int32_t StyleAll();
  // Computes one element's style; its parent's must be computed already. Answers
  // whether it differs from the element's previous style (efNeedRecalc is set when the
  // change needs a new layout).
  bool StyleElement(TStyledHTMLNode* E);

  TCSSStyleSheet& Author() { return *FAuthor; }

 private:
  // StyleElement with the element's positional pseudo-classes already known.
  bool StyleElement(TStyledHTMLNode* E, TCSSPseudo Structural);
  void ApplyFontSize(TStyledHTMLNode* E);
  TCSSStyleSheet* OwnSheet(TStyledHTMLNode* E);

  THtNode* FRoot;
  TCSSMedia FMedia;
  int32_t FWidth = 1024;
  int32_t FHeight = 768;
  std::unique_ptr<TCSSStyleSheet> FAuthor;
  std::unique_ptr<TSelfStyles> FSelfStyles;
  std::unique_ptr<TCSSWeightList> FList;
};

}  // namespace vyk
