// TBaseElementStyle: the computed style of one element. It keeps the declared values
// that won the cascade (FProps, highest priority first, with PropertySet for fast "is it
// declared here" tests), the few fields the cascade computes eagerly (display, position,
// font style bits, white-space, word breaking, direction, visibility, zoom), the custom
// properties the element sees, and the records it had to make itself (resolved inherit,
// logical-to-physical copies, var() expansions). Everything else is read on demand from
// this store and the ancestors' stores. The cascade itself is in CSSCascade.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmlcss/CSSProperties.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/forward.h"
#include "vyk/htutils/BlockHeap.h"
#include "vyk/htutils/FontStyles.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class TCSSWeightList;
class TCSSStyleSheet;
class TCSSPropReg;
class TElementBackground;
struct TElementShadow;
class TCSSAnimation;
class TFastStringList;
struct TTransform;
struct TRect;

// The column rule between columns of a multi-column box.
struct TCSSColumnRule {
  TMeasure Width;
  uint32_t Color = 0;  // ARGB
  TLineStyle Style = lsNone;
};

// Which groups of box properties an element declares.
enum TCSSGeneralProperty : uint8_t { cgBorder, cgMargin, cgPadding, cgBackground };
using TCSSGeneralProperties = uint8_t;
constexpr TCSSGeneralProperties CSSGeneralBit(TCSSGeneralProperty P) { return uint8_t(1u << P); }

// The expansion of one declared value that held var(): the longhand records it gave.
struct TCSSVarCacheEntry {
  PCSSValue Source = nullptr;
  TCSSValuePtrs Values;
};

// The record made for a property whose explicit inherit was resolved from the parent.
struct TCSSInheritRec {
  const TCSSPropRec* Prop = nullptr;
  PCSSValue Value = nullptr;
};

// One custom property as the element sees it: the winning declaration of the name on
// this element. Tokens nil means the guaranteed-invalid value (declared "initial", or a
// cycle), which hides any inherited value.
struct TCSSCustomProp {
  String Name;  // lower case, without "--"
  const TCSSTokens* Tokens = nullptr;
  // Declared inherit or unset: the parent's value applies (only while collecting).
  bool FromParent = false;
};

// One value of the previous cascade, kept for change detection: the declared value, its
// number (px for lengths, the number, the colour or ordinal, or the value's hash) and,
// for lengths, the measure's own number.
struct TCSSPropValueRec {
  PCSSValue Value = nullptr;
  union {
    float Num = 0;
    uint32_t NumBits;
  };
  float Raw = 0;
  const TCSSPropRec* Prop = nullptr;
};

// The records a style makes itself while cascading (var() expansions, resolved inherit,
// logical-to-physical copies); most elements need none, so they come together, on
// first need. They live until the style is destroyed.
struct TCSSOwnRecs {
  std::vector<TCSSVarCacheEntry> VarCache;
  // Every record this style made itself.
  std::vector<std::unique_ptr<TCSSValue>> Owned;
  std::vector<TCSSInheritRec> InheritRecs;
  std::array<PCSSValue, 4> InsetRecs{};
  // 24 slots once used: group (margin, padding, border width, style, colour, side
  // shorthand) × 4 + side (top, right, bottom, left).
  TCSSValuePtrs BoxRecs;
  std::array<PCSSValue, 6> SizeRecs{};
};

// The custom properties an element declares, made with the first one.
struct TCSSCustomProps {
  // One per name.
  std::vector<TCSSCustomProp> Props;
  // The positions in Props in the order of their names, when there are more than a
  // few: a long chain of var() looks a name up at every link.
  std::vector<uint32_t> Order;
  // Values with their var() substituted, owned; renewed by each cascade.
  std::vector<std::unique_ptr<TCSSTokens>> Tokens;
};

// The stack of custom property names being expanded (cycle guard).
using TCSSVarNames = std::vector<String>;

// Bounds of var() substitution.
constexpr int32_t CSSMaxVarDepth = 32;
constexpr size_t CSSMaxVarTokens = 4096;

// What few styles carry: a style holds it only once one of them is set.
struct TStyleRareData {
  TStyleRareData();
  ~TStyleRareData();
  TStyleRareData(const TStyleRareData&) = delete;
  TStyleRareData& operator=(const TStyleRareData&) = delete;

  // The records the style made itself.
  std::unique_ptr<TCSSOwnRecs> FOwn;
  // The custom properties declared on the element.
  std::unique_ptr<TCSSCustomProps> FCustom;
  std::unique_ptr<TElementBackground> FBackground;
  // Transition name -> TCSSTransition, sorted, owning.
  std::unique_ptr<TFastStringList> Transitions;
  std::unique_ptr<TCSSAnimation> Animation;
};

class TBaseElementStyle : public TObject {
 public:
  TBaseElementStyle();
  ~TBaseElementStyle() override;
  TBaseElementStyle(const TBaseElementStyle&) = delete;
  TBaseElementStyle& operator=(const TBaseElementStyle&) = delete;

  // One per element: carved from the tree's block heap with the nodes.
  static void* operator new(size_t Size) { return HtTreeObjectNew(Size); }
  static void operator delete(void* P, size_t Size) noexcept { HtTreeObjectDelete(P, Size); }

  // The fields few styles set (TStyleRareData), made on first write: one style per
  // element of a long document would carry them empty. First, so that they go last.
 private:
  std::unique_ptr<TStyleRareData> FRare;

 public:
  TStyleRareData& EnsureStyleRareData();
  bool HasStyleRareData() const { return FRare != nullptr; }
  // The owning node.
  TStyledHTMLNode* FElement = nullptr;
  // The computed font size in px, written by the element after the cascade.
  float IntFontSize = 0;
  // Cache of the real font's x-height ratio (0: not known yet).
  float FExRatio = 0;
  float FRootFontBase = 0;
  // Raised while a child resolves a container-relative font size against this style.
  int32_t FCQChild = 0;
  // The winning declared value of each declared property, highest priority first; not owned.
  TCSSValuePtrs FProps;
  // The values of the previous cascade (SaveLastProps).
  std::vector<TCSSPropValueRec> FLastProps;
  TCSSGeneralProperties GeneralProps = 0;
  // Those of GeneralProps that use a percentage or em value.
  TCSSGeneralProperties RelativeProps = 0;
  // Some margin is a percentage (or a calc() with one).
  bool MarginOfContainer = false;
  // Font-size keyword state: bit 7 valid, bit 6 not from a keyword, bit 5 monospace,
  // bits 0..3 the keyword index. With the bytes around it: every element has a style.
  uint8_t FFontState = 0;

  // --- eagerly computed fields, zeroed by Reset (FDisplay through Visibility)
  TDisplayStyle FDisplay = dsInline;
  TElementPosition FPosition = epStatic;
  // 0 none, 1 left, 2 right, 3 both.
  uint8_t Clear = 0;
  int32_t ZIndex = 0;
  THtFontStyles CalculatedTextStyle;
  float Zoom = 1.0f;
  TWhiteSpace WhiteSpace = wsNormal;
  TCSSWordBreak CalculatedWordBreak = wbNormal;
  bool CalculatedKeepAll = false;
  bool CalculatedWbWord = false;
  TCSSWordWrap CalculatedOw = wwNormal;
  TCSSDirection CalculatedDirection = cdLTR;
  float CalculatedOpacity = 0;
  TCSSVisibility Visibility = cvVisible;

  // The element's dynamic and structural pseudo-classes, kept by the element layer.
  TCSSPseudo CurrentPC = 0;
  // Properties counted as declared here.
  TCSSproperties PropertySet;
  // The custom properties declared on this element; nil until the first.
  TCSSCustomProps* Custom() const { return FRare ? FRare->FCustom.get() : nullptr; }
  std::unique_ptr<TCSSCustomProps>& EditCustom() { return EnsureStyleRareData().FCustom; }
  // The custom properties declared on this element, one per name (none without FCustom).
  const std::vector<TCSSCustomProp>& CustomProps() const;
  // The sheet whose @property registrations var() substitution consults; set by the
  // cascade's caller, not owned.
  const TCSSStyleSheet* FRegistry = nullptr;

  // --- background (made on first use, owned): nil until GetBackground makes it
  TElementBackground* Background() const { return FRare ? FRare->FBackground.get() : nullptr; }
  TElementBackground* GetBackground();

  // --- animation and transitions (CSSAnimation.cpp)
  // Transition name -> TCSSTransition, sorted, owning; nil until a transition is read.
  TFastStringList* Transitions() const { return FRare ? FRare->Transitions.get() : nullptr; }
  std::unique_ptr<TFastStringList>& EditTransitions() { return EnsureStyleRareData().Transitions; }
  TCSSAnimation* Animation() const { return FRare ? FRare->Animation.get() : nullptr; }
  std::unique_ptr<TCSSAnimation>& EditAnimation() { return EnsureStyleRareData().Animation; }
  void ParseAnimation(TCSSTokenSequence& TS);
  void ParseTransition(TCSSTokenSequence& TS);
  // The animation, made when missing (one iteration), marked active.
  TCSSAnimation* EnsureAnimation();
  // The own transition-delay in ms, 0 when none.
  int32_t TransitionDelay() const;
  // The value a running transition of PropID has reached; false when none runs.
  // Inline for the answer most styles give: they have no transitions at all.
  bool TransitionColor(TCSSProperty PropID, uint32_t& Color) const {
    return Transitions() && RunningTransitionColor(PropID, Color);
  }
  bool TransitionValue(TCSSProperty PropID, float& Value) const {
    return Transitions() && RunningTransitionValue(PropID, Value);
  }
  bool TransitionMeasure(TCSSProperty PropID, TMeasure& M) const {
    return Transitions() && RunningTransitionMeasure(PropID, M);
  }
  // Values of the previous cascade, from this element up (only here unless AInherit).
  uint32_t GetLastColorProp(TCSSProperty PropID, bool AInherit) const;
  bool GetLastNumberProp(TCSSProperty PropID, float& Value, bool AInherit) const;
  // Makes a transition of Name start from Value.
  void SetLastPropValue(std::u16string_view Name, double Value);

  // --- computed-property accessors (StyleAccessors.cpp)
  uint32_t TextColor();
  // Color with currentColor put in: the text colour.
  uint32_t UsedColor(uint32_t Color);
  float Opacity() const;
  TElementOverflow OverflowX() const;
  TElementOverflow OverflowY() const;
  THAlign TextAlign();
  TVAlign VerticalAlign() const;
  // The element's own vertical-align when it is a length or a percentage: how far its
  // baseline stands above its parent's, in px (negative lowers), a percentage taken of
  // LineHeightPx. False for a keyword or nothing declared.
  bool VerticalAlignRaise(float LineHeightPx, float& RaisePx);
  // Read for every run of text a line is built from: inline.
  TCSSWordBreak EffectiveWordBreak() const {
    if (CalculatedOw != wwNormal && (CalculatedWordBreak == wbNormal || CalculatedWordBreak == wbKeepAll))
      return wbBreakWord;
    return CalculatedWordBreak;
  }
  bool OverflowWrapCuts() const { return CalculatedOw != wwNormal; }
  bool BreakWordIsSoft() const;
  bool CutsMinContent() const;
  int32_t ColumnCount() const;
  // The clip: rect() the style itself declares, as offsets from the border box's top
  // left corner (top, right, bottom, left); an auto edge is the box's own edge, W x H
  // its border box. False for auto or a value that is no rect().
  bool ClipRectEdges(float W, float H, std::array<float, 4>& Edges);
  TElementShadow BoxShadow();
  TElementShadow TextShadow();
  bool NoShadow();
  bool NoTextShadow();
  // One border side: S the side shorthand, W/T/C its width, style and colour longhands,
  // Side 0 top .. 3 left.
  TLineStyle BorderSideStyle(TCSSProperty S, TCSSProperty T, int32_t Side);
  void BorderSideWidth(TCSSProperty S, TCSSProperty W, TMeasure& M);
  uint32_t BorderSideColor(TCSSProperty S, TCSSProperty C, TCSSProperty T, int32_t Side);
  TLineStyle BorderStyleOf(int32_t Side);
  // Width of a side: 0 px without a visible style, 3 px (medium) when not given.
  void BorderWidthOf(int32_t Side, TMeasure& M);
  float BorderWidthPxOf(int32_t Side);
  uint32_t BorderColorOf(int32_t Side);
  // Radii of one corner (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left) in px
  // against the border box.
  void BorderCornerRadius(int32_t Corner, TMeasure& RX, TMeasure& RY);
  // The four corners' px radii, fitted to W × H when some corner is elliptic (answered).
  bool BorderCornerRadii(double W, double H, THtCornerRadii& C);
  // The top-left radius as the painter's common radius.
  void BorderRadius(TMeasure& RX, TMeasure& RY);
  // Side 0 top .. 3 left; percentages against the container's inner width.
  void MarginOf(int32_t Side, TMeasure& M);
  void PaddingOf(int32_t Side, TMeasure& M);
  float MarginBaseWidth() const;
  // The own padding of a side in px (0 when not declared).
  float PaddingPx(int32_t Side);
  TLineStyle OutlineStyle() const;
  uint32_t OutlineColor();
  float OutlineWidthPx();
  bool OutlineVisible();
  float AspectRatio() const;
  int32_t Page() const;
  String PageSize() const;
  // Keyword accessors: the own declaration's ordinal, or with "Inherited" the nearest
  // declaration up the tree; the first member (or the named default) when none.
  TCSSJustifyContent JustifyContent() const;
  TCSSAppearance Appearance() const;
  TElementResize Resize() const;
  TCSSTableLayout TableLayout() const;
  TCSSTextOverflow TextOverflow() const;
  TCSSTextDecorationStyle TextDecorationStyle() const;
  TCSSTextTransform TextTransform() const;
  TCSSUnicodeBidi UnicodeBidi() const;
  TCSSHyphens Hyphens() const;
  TCSSAlignItems AlignItems() const;
  TCSSAlignItems AlignSelf() const;
  TBorderCollapse BorderCollapse() const;
  // Asked for every box in every size sum: most declare none.
  TBoxSizing BoxSizing() const { return PropertySet.Contains(cspBoxSizing) ? DeclaredBoxSizing() : bsContentbox; }
  TCSSBreakAfter BreakAfter() const;
  TCSSColumnSpan ColumnSpan() const;
  TCSSColumnFill ColumnFill() const;
  // The fewest lines of a paragraph left at the top (Widows) or the bottom (Orphans) of a
  // column; inherited, 2 when none is declared, at least 1.
  int32_t Widows() const;
  int32_t Orphans() const;
  TCSSCursor Cursor() const;
  TCSSDraggable Draggable() const;
  TCSSFlexDirection FlexDirection() const;
  TCSSFlexWrap FlexWrap() const;
  TCSSListStylePosition ListStylePosition() const;
  TListStyleType ListStyleType() const;
  TCSSPageBreak PageBreakBefore() const;
  TCSSPageBreak PageBreakAfter() const;
  TCSSPointerEvents PointerEvents() const;
  TBackgroundRepeat BackgroundRepeat() const;
  TBackgroundOrigin BackgroundOrigin() const;
  TBackgroundAttachment BackgroundAttachment() const;
  float FlexGrow() const;
  float FlexShrink() const;
  bool ContentEditable() const;
  uint32_t BackgroundColor();
  bool BackgroundPresent();
  uint32_t TextDecorationColor();
  // The same, for a caller that has the text colour already (the fallback).
  uint32_t TextDecorationColor(uint32_t TextColor);
  // Position offsets and box lengths; percentages against the container (or, for a
  // fixed element, the fixed parent's size).
  void LeftOffset(TMeasure& M);
  void TopOffset(TMeasure& M);
  void RightOffset(TMeasure& M);
  void BottomOffset(TMeasure& M);
  void MinHeight(TMeasure& M);
  void FlexBasis(TMeasure& M);
  // Against the element's own inner width.
  void TextIndent(TMeasure& M);
  void ColumnWidth(TMeasure& M);
  // 1 em when not given.
  void ColumnGap(TMeasure& M);
  void TabInterval(TMeasure& M);
  void TabOrigin(TMeasure& M);
  // Against the font size, inherited.
  void LetterSpacing(TMeasure& M);
  void WordSpacing(TMeasure& M);
  void AdjustFixedParent(TMeasure& M, int32_t Axis);
  int32_t VykLineClamp() const;
  bool BorderPresent();
  bool BorderOneStyle();
  void MaxBorderRadiusXY(float& RX, float& RY);
  int32_t MaxBorderRadius();
  TCSSPageBreak PageBreakInside() const;
  String RunningBlock() const;
  bool TextFillColor(uint32_t& Color);
  PCSSValue Filter() const;
  PCSSValue BoxReflect() const;
  bool BackgroundClipText() const;
  // Against the element's own inner width and height.
  void BackgroundPositionX(TMeasure& M);
  void BackgroundPositionY(TMeasure& M);
  // Box sizes: width against the container's reference width, height against the
  // container's height (a table cell's table); the root reads the document's and view's
  // size instead.
  void Width(TMeasure& M);
  void Height(TMeasure& M);
  void MinWidth(TMeasure& M);
  void MaxWidth(TMeasure& M);
  // Against the nearest container of fixed or definite height.
  void MaxHeight(TMeasure& M);
  void BorderSpacingX(TMeasure& M);
  void BorderSpacingY(TMeasure& M);
  // Whether every corner has the radii RX and RY (each capped at MaxRadius).
  bool BorderOneRadius(float RX, float RY, float MaxRadius);
  TCSSColumnRule ColumnRule();
  PCSSValue TabStops() const;
  THtFontStyles TextStyle() const { return CalculatedTextStyle; }
  // Without underline and strike-out.
  THtFontStyles FontStyle() const;
  int32_t FontWeight() const;
  TCSSWordBreak WordBreak() const;
  TCSSWordWrap WordWrap() const;
  // R in device pixels of the element's scale.
  TRect ScaleRect(const TRect& R) const;

  // --- transforms (Transform.cpp)
  // Fills T from the declared transform and transform-origin.
  void GetTransform(TTransform& T, bool UseTransitions);
  bool HasTransform() const;
  // backface-visibility: hidden and the back turned to the viewer, through the
  // preserve-3d ancestors.
  bool BackfaceHidden();
  bool PreservesThreeD();
  // The keyword ordinal declared for PropID here, following inherit up the tree; Default
  // when a style on the way does not declare it.
  uint32_t DeclaredKeyword(TCSSProperty PropID, uint32_t Default) const;

  TStyledHTMLNode* Element() const { return FElement; }
  TDisplayStyle Display() const { return FDisplay; }
  TElementPosition Position() const { return FPosition; }

  // --- virtual operations
  // The per-property effects of one applied value (ApplyProcs.cpp).
  virtual void ApplyValue(TCSSValue* Value, TCSSTokenSequence& TS);
  // Rewrites var() references in TS; the ground floor leaves TS as it is.
  virtual void ResolveVars(TCSSTokenSequence& TS);
  // The tokens of custom property Name (lower case, without "--") visible to the
  // element: its own declaration, else (when the name inherits) its ancestors', else the
  // registered initial value. Reg gets the name's registration, nil when none.
  virtual bool FindVariable(std::u16string_view Name, const TCSSTokens*& Tokens, const TCSSPropReg*& Reg);
  // The custom property of this element named Name (lower case, without "--"), or nil.
  const TCSSCustomProp* FindCustomProp(std::u16string_view Name) const;
  // Copies the eagerly inherited fields of Parent.
  virtual void Inherit(TBaseElementStyle* Parent);
  // Clears the computed state; the previous values stay unless ClearLastProps.
  virtual void Reset(bool ClearLastProps);
  // The first family name of font-family.
  virtual String FontFamily();
  // The x-height to font-size ratio; element styles answer their real font's.
  virtual float ExHeightRatio();

  // --- lookups
  // The winning value of PropID here, or, with AInherited, on the nearest ancestor
  // that declares it.
  PCSSValue FindProp(TCSSProperty PropID, bool AInherited) const {
    // A property no style has held is in none: most lookups of rare properties end here.
    return TCSSproperties::EverHeld(PropID) ? FindHeldProp(PropID, AInherited) : nullptr;
  }
  // This style's own declared value of PropID (no set test, no ancestors).
  PCSSValue LocalProp(TCSSProperty PropID) const;
  // FindProp over all ancestors, answering the declaring node too.
  PCSSValue FindPropOwner(TCSSProperty PropID, TStyledHTMLNode*& Owner) const;
  // The highest-priority value whose property is in Props.
  PCSSValue FirstPropOf(const TCSSproperties& Props) const;
  // What a percentage of the property refers to, as a reference into the live field
  // (so a measure keeps following it); nil when that field has no owner.
  const float* GetPropParent(const TCSSPropRec* Prop) const;
  // The answer for an own property the style does not declare, the most common one, is
  // given inline.
  void GetMeasureProp(TCSSProperty PropID, TMeasure& M, const float* AParent, bool AInherit) {
    if (AInherit || PropertySet.Contains(PropID)) {
      ReadMeasureProp(PropID, M, AParent, AInherit);
      return;
    }
    M.Init(this);
    M.FMUnit = muPX;
    M.Flags = TMeasureFlags{mfInitial};
  }
  // The px value of the element's own declared length (the caller tests PropertySet);
  // percentages refer to the container's inner width.
  float LocalPx(TCSSProperty PropID);
  // An own property the style does not declare answers false inline, as most do.
  bool GetNumberProp(TCSSProperty PropID, float& Res, bool AInherit) const {
    return (AInherit || PropertySet.Contains(PropID)) && ReadNumberProp(PropID, Res, AInherit);
  }
  bool GetColorProp(TCSSProperty PropID, uint32_t& Res, bool AInherit) {
    return (AInherit || PropertySet.Contains(PropID)) && ReadColorProp(PropID, Res, AInherit);
  }
  // The computed font size: the size the element wrote into IntFontSize, in px.
  TMeasure FontSize();

  // --- font size and line height (FontSizeStyle.cpp)
  // The declared or inherited font size before keyword and monospace handling.
  void DeclaredFontSize(TMeasure& M);
  // Computes the font size, with the keyword and monospace rules; records FFontState.
  void FontSize(TMeasure& M);
  // The line height, a unitless normal 1.2 when none is declared; LineHeight lifts small
  // unitless values of inline elements outside quirks mode to 1.2.
  void LineHeight(TMeasure& M) { CalcLineHeight(M, true); }
  void LineHeightNoLift(TMeasure& M) { CalcLineHeight(M, false); }
  void CalcLineHeight(TMeasure& M, bool Lift);
  // The computed float: the keyword cached in the own declared value, else fNone (inline:
  // layout asks it of nearly every box, and few declare one).
  TFloat Float() const { return PropertySet.Contains(cspFloat) ? DeclaredFloat() : fNone; }
  // The writing mode and direction in force here (from the declared values, else the
  // parent's, else horizontal left-to-right).
  TCSSWritingMode WritingMode() const;
  TCSSDirection Direction() const;

  // One computed border side (0 top .. 3 left) of style P as a token, from the longhand
  // or whichever of border, the side's shorthand and the group shorthand won: Kind 0 the
  // width in px (also into M), 1 the style, 2 the colour (DefaultColor when none).
  static TCSSToken BorderSideToken(TBaseElementStyle* P, int32_t Side, int32_t Kind, TMeasure& M,
                                   uint32_t DefaultColor);
  // BorderSideToken's width in px, without making the token.
  static float BorderSidePx(TBaseElementStyle* P, int32_t Side);

  // --- store maintenance
  void DeleteProps(const TCSSproperties& Props);
  // FLastProps from FProps, one record per entry.
  void SaveLastProps();
  // Compares FProps with FLastProps; sets (never clears) NeedRecalc when a changed
  // property needs a new layout and NeedRepaint for any change. Answers whether
  // anything changed.
  bool StyleChanged(bool& NeedRecalc, bool& NeedRepaint);
  // Force, or the same number of values as the previous cascade.
  bool SameAsLast(const TBaseElementStyle* Other, bool Force) const;
  // Sets or clears a pseudo-class; answers whether it changed.
  bool ApplyPseudoClass(TCSSPseudoClass PClass, bool Add);

  // --- the cascade (CSSCascade.cpp)
  // Applies the declarations of List (ascending priority) to this style. Append adds
  // them in front of the values already stored.
  void ApplyCascade(const TCSSWeightList& List, bool Append);
  // The longhand values of one declaration that holds var(); empty when it gives none.
  void ExpandVarValue(TCSSValuePtrs& Out, PCSSValue Source);
  // Copies Tokens into Out with every var() replaced; false on a cycle, a missing value
  // without fallback, malformed var(), more than CSSMaxVarDepth levels or
  // CSSMaxVarTokens tokens.
  bool SubstituteVars(const TCSSTokens& Tokens, TCSSTokens& Out, TCSSVarNames& Stack, int32_t Depth);

 private:
  TFloat DeclaredFloat() const;
  TBoxSizing DeclaredBoxSizing() const;
  void ReadMeasureProp(TCSSProperty PropID, TMeasure& M, const float* AParent, bool AInherit);
  bool ReadNumberProp(TCSSProperty PropID, float& Res, bool AInherit) const;
  PCSSValue FindHeldProp(TCSSProperty PropID, bool AInherited) const;
  bool ReadColorProp(TCSSProperty PropID, uint32_t& Res, bool AInherit);
  bool RunningTransitionColor(TCSSProperty PropID, uint32_t& Color) const;
  bool RunningTransitionValue(TCSSProperty PropID, float& Value) const;
  bool RunningTransitionMeasure(TCSSProperty PropID, TMeasure& M) const;
  // The cascade's steps.
  void CollectCustomProps(const TCSSWeightList& List, const std::vector<bool>& Skip);
  // The name order of the present custom properties.
  void IndexCustomProps();
  void MapLogicalInsets(TCSSValuePtrs& Work);
  void MapLogicalBoxProps(TCSSValuePtrs& Work);
  void MapLogicalSizes(TCSSValuePtrs& Work);
  void ResolveInherits(TCSSValuePtrs& Work);
  PCSSValue InheritedValue(PCSSValue Value, TStyledHTMLNode* Parent, bool Ancestors, const TCSSValuePtrs& Work);
  // The text colour this cascade gives the element (the default border colour).
  uint32_t WorkTextColor(const TCSSValuePtrs& Work);
  void UpdateGeneralProps();
  // A record this style owns, copied from Source.
  PCSSValue OwnedCopy(const TCSSValue& Source);
  TCSSOwnRecs& OwnRecs();
  void MapSide(TCSSValuePtrs& Work, size_t Index, PCSSValue& Slot, std::u16string_view PhysicalName);
  TCSSWritingMode WorkWritingMode(const TCSSValuePtrs& Work) const;
  TCSSDirection WorkDirection(const TCSSValuePtrs& Work) const;
};

// The tokens of Tokens from Start to End (exclusive), as a new array.
TCSSTokens CSSTokenRange(const TCSSTokens& Tokens, size_t Start, size_t End);

}  // namespace vyk
