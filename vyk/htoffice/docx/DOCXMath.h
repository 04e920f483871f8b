// Office Math (ECMA-376 Part 1, 22.1) as MathML: m:oMath is one math element; scripts,
// fractions and their argument rows get their MathML wrappers, every math run is an mi
// with its run's formatting, and the elements without a class here (m:oMathPara,
// m:sup, m:rad, m:nary, m:d ...) pass their children through as plain nodes.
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

// m:oMath.
HT_DOCX_MATH_WRAPPER(TDOCXMathNode, u"math")
// m:sSub.
HT_DOCX_MATH_WRAPPER(TDOCXMSsubNode, u"msub")
// m:sSup.
HT_DOCX_MATH_WRAPPER(TDOCXMSsupNode, u"msup")
// m:sub.
HT_DOCX_MATH_WRAPPER(TDOCXMSubNode, u"mrow")
// m:e.
HT_DOCX_MATH_WRAPPER(TDOCXMENode, u"mrow")
// m:f.
HT_DOCX_MATH_WRAPPER(TDOCXMFNode, u"mfrac")
// m:num and m:den.
HT_DOCX_MATH_WRAPPER(TDOCXMRowNode, u"mrow")

#undef HT_DOCX_MATH_WRAPPER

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
