// Office math (ECMA-376 Part 1, 22.1 OMML, carried by a14:m in DrawingML paragraphs) as
// inline HTML: runs in styled spans, scripts as sup and sub at smaller sizes, fractions
// and matrices written on one line, radicals, bars and boxes drawn with CSS borders,
// and the spacing between operators as Unicode space characters.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSStyleSet.h"

namespace vyk {

using platform::String;

class THtXMLNode;
class TPPTXShape;

// The spacing class of a character.
enum class TMathCharClass : int8_t {
  Space = 0,
  Ordinary = 1,
  Binary = 2,
  Relation = 3,
  Opening = 4,
  Closing = 5,
  Punctuation = 6,
  Unary = 7,
};
// "Classify each character" where a class is asked for.
inline constexpr int32_t kMathClassEach = -1;

// OMML elements nest at most this deep; deeper ones are not rendered.
inline constexpr int32_t kMaxMathDepth = 64;

// The state of one a14:m element.
struct TMathContext {
  // The style every math text starts from.
  TCSSStyleSet Base;
  // Whose run properties apply; not owned.
  TPPTXShape* Shape = nullptr;
  // The class of the last character written, carried from one text to the next.
  TMathCharClass Previous = TMathCharClass::Space;
  // The font-size of the first math text rendered.
  String ReportedSize;
};

String MathNodeHTML(TMathContext& Context, const THtXMLNode* Element, double Scale, std::u16string_view Wrapper,
                    int32_t Depth = 0);
// The children of Element (none: empty) one after another.
String MathChildrenHTML(TMathContext& Context, const THtXMLNode* Element, double Scale, std::u16string_view Wrapper,
                        int32_t Depth = 0);
// One Wrapper element holding Text; Class is a TMathCharClass or kMathClassEach.
String MathRunHTML(TMathContext& Context, const String& Text, const THtXMLNode* RunProps, double Scale,
                   std::u16string_view Wrapper, bool Upright, bool NormalText, int32_t Class);
// The printed CSS of a math text; IsCambria tells whether its font is Cambria.
String MathRunCss(TMathContext& Context, const THtXMLNode* RunProps, double Scale, const String& Text, bool Upright,
                  bool NormalText, bool& IsCambria);
// Text with the spaces its characters' classes ask for, the context's previous class
// updated.
String MathSpacing(TMathContext& Context, const String& Text, int32_t Class, bool IsCambria);
// "<width>px solid <colour>" of the control run properties.
String MathBorderCss(TMathContext& Context, const THtXMLNode* ControlProps, double Scale);
// Content in a span with Extra after the control run properties' style; empty content
// gives nothing.
String MathBoxHTML(TMathContext& Context, const String& Content, const THtXMLNode* ControlProps, double Scale,
                   const String& Extra);

// 0.7 at the top, then 0.55 for every deeper script.
double ScriptScale(double Scale);
// A script inside a script keeps the outer script's element.
std::u16string_view ScriptTag(std::u16string_view Current, std::u16string_view Script);
bool IsPropertyTag(std::u16string_view Tag);
// The m:t texts of an m:r without the invisible operators.
String MathRunText(const THtXMLNode* Run);
// The m:val at Path below Element (an empty one too), else Default.
String MathVal(const THtXMLNode* Element, std::u16string_view Path, const String& Default);
// An element at Path whose m:val is absent or not "0", "off" or "false".
bool MathFlag(const THtXMLNode* Element, std::u16string_view Path);
bool NeedsUprightGlyphs(std::u16string_view Text);
bool HasLatinOrGreekLetter(std::u16string_view Text);
TMathCharClass MathCharClass(char16_t C);
bool IsOperatorChar(char16_t C);
// A numerator or denominator that needs no parentheses around it.
bool IsSimpleOperand(const THtXMLNode* Element, int32_t Depth = 0);
// A one-character spacing accent as its combining form; any other text unchanged.
String CombiningAccent(const String& Text);

// "left", "right" or "center" for a paragraph that holds display math only, else empty.
String MathParagraphAlign(const THtXMLNode* Paragraph);
// A plain line-height factor below 1.1.
bool IsTightLineHeight(const String& Value);

}  // namespace vyk
