// Office Math (ECMA-376 Part 1, 22.1) as MathML: m:oMath is one math element; scripts,
// fractions and their argument rows get their MathML wrappers, radicals, n-ary
// operators, delimiters, accents and bars their elements with the signs their
// properties name (mo), every math run is an mi with its run's formatting, and the
// elements without a class here (m:oMathPara, m:func, m:lim ...) pass their children
// through as plain nodes. Paged output lays MathML out with print rules of its own.
#pragma once

#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

// A node that writes its children inside one MathML element.
class TDOCXMathWrapperNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXMathWrapperNode)

 public:
  TDOCXMathWrapperNode() = default;
  void AsHTML(TFastString& Out) override;

 protected:
  // The MathML element's name; none in the base, which then writes its children alone.
  virtual const char16_t* MathTag() const { return nullptr; }
};

#define HT_DOCX_MATH_WRAPPER(TName, Element)                     \
  class TName : public TDOCXMathWrapperNode {                    \
    HT_NODE_CLASS(TName)                                         \
                                                                 \
   public:                                                       \
    TName() = default;                                           \
                                                                 \
   protected:                                                    \
    const char16_t* MathTag() const override { return Element; } \
  };

// m:sSub.
HT_DOCX_MATH_WRAPPER(TDOCXMSsubNode, u"msub")
// m:sSubSup.
HT_DOCX_MATH_WRAPPER(TDOCXMSsubSupNode, u"msubsup")
// m:sSup.
HT_DOCX_MATH_WRAPPER(TDOCXMSsupNode, u"msup")
// m:sub, m:sup and m:deg: one row each, so that a script of several runs is one
// argument of its script element.
HT_DOCX_MATH_WRAPPER(TDOCXMSubNode, u"mrow")
// m:e.
HT_DOCX_MATH_WRAPPER(TDOCXMENode, u"mrow")
// m:f.
HT_DOCX_MATH_WRAPPER(TDOCXMFNode, u"mfrac")
// m:num and m:den.
HT_DOCX_MATH_WRAPPER(TDOCXMRowNode, u"mrow")

#undef HT_DOCX_MATH_WRAPPER

// m:oMath: the math element; the first of a document also appends the print rules.
class TDOCXMathNode : public TDOCXMathWrapperNode {
  HT_NODE_CLASS(TDOCXMathNode)

 public:
  TDOCXMathNode() = default;
  void AsHTML(TFastString& Out) override;

 protected:
  const char16_t* MathTag() const override { return u"math"; }
};

// m:rad: msqrt of its radicand, or mroot of the radicand and its degree (m:deg) unless
// the degree is hidden (m:radPr/m:degHide) or empty.
class TDOCXMRadNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXMRadNode)

 public:
  TDOCXMRadNode() = default;
  void AsHTML(TFastString& Out) override;
};

// m:nary: the operator (m:naryPr/m:chr, an integral without one) with its limits under
// and over it (m:limLoc undOvr) or as scripts (subSup), each unless hidden, then the
// base (m:e), in one row.
class TDOCXMNaryNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXMNaryNode)

 public:
  TDOCXMNaryNode() = default;
  void AsHTML(TFastString& Out) override;
};

// m:d: its arguments (m:e) between the opening and closing signs (m:dPr/m:begChr,
// m:endChr: round brackets unless named, nothing when empty), parted by the separator
// (m:sepChr, a bar), in one row.
class TDOCXMDelimiterNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXMDelimiterNode)

 public:
  TDOCXMDelimiterNode() = default;
  void AsHTML(TFastString& Out) override;
};

// m:acc: mover of the base and its accent (m:accPr/m:chr, a circumflex unless named).
// m:bar: the base with a bar over it (m:barPr/m:pos top) or under it.
class TDOCXMAccentNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXMAccentNode)

 public:
  TDOCXMAccentNode() = default;
  void AsHTML(TFastString& Out) override;
};

// m:r: an mi element, styled by the run properties Word keeps in its w:rPr.
class TDOCXMRNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXMRNode)

 public:
  TDOCXMRNode() = default;
  void AsHTML(TFastString& Out) override;
};

// m:t: its text, entity-encoded.
class TDOCXMTNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXMTNode)

 public:
  TDOCXMTNode() = default;
  void AsHTML(TFastString& Out) override;
};

// The math class of the element-class table named Name; none for another name.
THtNodeClass DocxMathClass(std::string_view Name);

}  // namespace vyk
