#include "vyk/htoffice/drawing/Shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "vyk/htdictionary.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HTMLTokenizer.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

std::u16string_view GuideName(const TObject* Obj) { return static_cast<const TOOFormulaValue*>(Obj)->FName; }

// Radians to 60000ths of a degree.
constexpr double kAngleUnitsPerRadian = 3437746.770784939;

double DegreesToRadians(double Degrees) { return Degrees * std::numbers::pi / 180; }

// The element children of a node, skipping text and comments.
bool IsElement(const THtNode* N) { return !N->Tag().empty() && N->TagType == htIdent; }

// Undoes a push onto the on-demand stack, also when the evaluation raises.
class TEvaluatingScope {
 public:
  TEvaluatingScope(std::vector<String>& Stack, std::u16string_view Name) : FStack(Stack) { FStack.emplace_back(Name); }
  ~TEvaluatingScope() { FStack.pop_back(); }
  TEvaluatingScope(const TEvaluatingScope&) = delete;
  TEvaluatingScope& operator=(const TEvaluatingScope&) = delete;

 private:
  std::vector<String>& FStack;
};

}  // namespace

double OOBoundedCoordinate(double Value) {
  return std::isnan(Value) ? 0 : std::clamp(Value, -kOOMaxCoordinate, kOOMaxCoordinate);
}

std::unique_ptr<THtXMLNode> OOReadGeometryXML(const String& Xml) {
  auto node = std::make_unique<THtXMLNode>();
  try {
    node->LoadXML(Xml);
  } catch (const EHtmlParserException&) {
    // What was read stays in the tree.
  }
  return node;
}

TOOShape::TOOShape(const String& Definition, const String& Prefix)
    : FDefinition(OOReadGeometryXML(Definition)),
      FPrefix(Prefix),
      FGuides(std::make_unique<THtObjectDictionary>(16, true, GuideName)) {}

TOOShape::~TOOShape() = default;

void TOOShape::SetGuide(const String& Name, double Value, const String& Formula) {
  TObject* found = nullptr;
  if (!FGuides->TryGetValue(Name, found)) {
    FGuides->AddObject(new TOOFormulaValue(Name, Formula, Value));
    return;
  }
  // The first value stored under an adjust name wins: the document's over the preset's.
  if (Name.starts_with(u"adj")) return;
  auto* guide = static_cast<TOOFormulaValue*>(found);
  guide->FValue = Value;
  guide->FFormula = Formula;
}

// The first guide of each name in the definition's guide list, then in its adjust list:
// the order GuideValue searches them in, kept in one table so that a guide asked for on
// demand costs no scan of lists that may hold thousands.
struct TOOShape::TGuideIndex {
  std::unordered_map<std::u16string_view, const THtNode*> Guides;
};

const THtNode* TOOShape::DefinitionGuide(std::u16string_view Name) {
  if (!FGuideIndex) {
    FGuideIndex = std::make_unique<TGuideIndex>();
    for (const char16_t* list : {u"gdLst", u"avLst"}) {
      const THtXMLNode* node = FDefinition->NodebyName(FPrefix + list);
      for (int32_t i = 0; node && i < node->Count(); ++i) {
        const THtNode* guide = node->GetNode(i);
        const THtAttributes* attrs = guide->Attributes();
        int32_t at = 0;
        if (!attrs || !attrs->Find(u"name", at)) continue;
        FGuideIndex->Guides.emplace(attrs->GetValue(at), guide);
      }
    }
  }
  const auto found = FGuideIndex->Guides.find(Name);
  return found == FGuideIndex->Guides.end() ? nullptr : found->second;
}

double TOOShape::GuideValue(std::u16string_view Name) {
  TObject* found = nullptr;
  if (FGuides->TryGetValue(Name, found)) return static_cast<TOOFormulaValue*>(found)->FValue;
  const THtNode* guide = DefinitionGuide(Name);
  if (!guide) return 0;
  // Deliberately bounded: the format leaves guides that name themselves, directly or
  // through others, without a value; on-demand chains would otherwise recurse without
  // end, and a few guides naming each other twice would take exponential time.
  const String name(Name);
  if (std::find(FEvaluating.begin(), FEvaluating.end(), name) != FEvaluating.end())
    throw EHtOfficeFileCorrupted(u"Guide " + name + u" depends on itself");
  if (static_cast<int32_t>(FEvaluating.size()) >= kOOMaxGuideDepth)
    throw EHtOfficeFileCorrupted(u"Guide " + name + u" depends on guides nested too deeply");
  if (++FLookups > kOOMaxGuideLookups)
    throw EHtOfficeFileCorrupted(u"Guide " + name + u" takes too many guide evaluations");
  const TEvaluatingScope scope(FEvaluating, Name);
  return CalcFormula(guide->GetAttribute(u"fmla"));
}

double TOOShape::OperandValue(std::u16string_view Token) {
  if (Token.empty()) return 0;
  TObject* found = nullptr;
  if (FGuides->TryGetValue(Token, found)) return static_cast<TOOFormulaValue*>(found)->FValue;
  // Only whole numbers are numbers: "5.5" is a guide name.
  int32_t number = 0;
  if (((Token[0] >= u'0' && Token[0] <= u'9') || Token[0] == u'-') && HtTryStrToInt(Token, number)) return number;
  return GuideValue(Token);
}

// ECMA-376 Part 1, 20.1.9.11 (gd, the formulas of its fmla), with the departures marked below.
double TOOShape::CalcFormula(std::u16string_view Formula) {
  const String text = HtTrim(Formula);
  if (text.empty()) return 0;
  // Runs of spaces count as one.
  std::vector<std::u16string_view> tokens;
  const std::u16string_view view(text);
  for (size_t i = 0; i < view.size();) {
    const size_t end = std::min(view.find(u' ', i), view.size());
    if (end > i) tokens.push_back(view.substr(i, end - i));
    i = end + 1;
  }
  const std::u16string_view op = tokens[0];
  // Operands the operator does not read are still evaluated; missing ones count 0.
  double v[3] = {0, 0, 0};
  for (size_t i = 1; i < tokens.size(); ++i) {
    const double value = OperandValue(tokens[i]);
    if (i <= 3) v[i - 1] = value;
  }
  const double x = v[0], y = v[1], z = v[2];
  double result;
  if (op == u"*/") {
    result = z == 0 ? 0 : x * y / z;
  } else if (op == u"+-") {
    result = x + y - z;
  } else if (op == u"+/") {
    result = z == 0 ? 0 : (x + y) / z;
  } else if (op == u"?:") {
    // Unlike the format's text, x is rounded first (halves to even): 0 < x <= 0.5 gives z.
    result = HtRoundHalfEven(x) > 0 ? y : z;
  } else if (op == u"abs") {
    result = std::fabs(x);
  } else if (op == u"at2") {
    result = std::atan2(y, x) * kAngleUnitsPerRadian;
  } else if (op == u"cat2") {
    result = x * std::cos(std::atan2(z, y));
  } else if (op == u"cos") {
    // Unlike the format's text, the angle is rounded to whole degrees (halves to even).
    result = x * std::cos(DegreesToRadians(HtRoundHalfEven(y / 60000)));
  } else if (op == u"max") {
    result = std::max(x, y);
  } else if (op == u"min") {
    result = std::min(x, y);
  } else if (op == u"mod") {
    result = std::sqrt(x * x + y * y + z * z);
  } else if (op == u"pin") {
    result = x > y ? x : (y > z ? z : y);
  } else if (op == u"sat2") {
    result = x * std::sin(std::atan2(z, y));
  } else if (op == u"sin") {
    result = x * std::sin(DegreesToRadians(y / 60000));
  } else if (op == u"sqrt") {
    result = x > 0 ? std::sqrt(x) : 0;
  } else if (op == u"tan") {
    result = x * std::tan(DegreesToRadians(y / 60000));
  } else if (op == u"val") {
    result = x;
  } else {
    throw EHtOfficeFileCorrupted(u"Unknown formula " + String(op));
  }
  // Nothing that is not a number leaves a formula: it would spread into every
  // coordinate written.
  return std::isfinite(result) ? result : 0;
}

void TOOShape::StoreGuideList(const THtXMLNode* List) {
  if (!List) return;
  for (int32_t i = 0; i < List->Count(); ++i) {
    const THtNode* gd = List->GetNode(i);
    if (!IsElement(gd)) continue;
    const String name = gd->GetAttribute(u"name");
    const String formula = gd->GetAttribute(u"fmla");
    SetGuide(name, CalcFormula(formula), formula);
  }
}

void TOOShape::EvaluateGuides() {
  const float w = FWidth, h = FHeight;
  const float ss = std::min(w, h);
  const struct {
    const char16_t* Name;
    double Value;
  } builtIn[] = {
      {u"3cd4", 16200000},
      {u"3cd8", 8100000},
      {u"5cd8", 13500000},
      {u"7cd8", 18900000},
      {u"b", FBounds.Bottom * 9525.0f},
      {u"cd2", 10800000},
      {u"cd4", 5400000},
      {u"cd8", 2700000},
      {u"hc", (FBounds.Left + FBounds.Right) * 9525.0f / 2},
      {u"h", h},
      {u"hd2", h / 2},
      {u"hd3", h / 3},
      {u"hd4", h / 4},
      {u"hd5", h / 5},
      {u"hd6", h / 6},
      {u"hd8", h / 8},
      {u"l", FBounds.Left * 9525.0f},
      {u"ls", std::max(w, h)},
      {u"r", FBounds.Right * 9525.0f},
      {u"ss", ss},
      {u"ssd2", ss / 2},
      {u"ssd4", ss / 4},
      {u"ssd6", ss / 6},
      {u"ssd8", ss / 8},
      {u"ssd16", ss / 16},
      {u"ssd32", ss / 32},
      {u"t", FBounds.Top * 9525.0f},
      {u"vc", (FBounds.Top + FBounds.Bottom) * 9525.0f / 2},
      {u"w", w},
      {u"wd2", w / 2},
      {u"wd3", w / 3},
      {u"wd4", w / 4},
      {u"wd5", w / 5},
      {u"wd6", w / 6},
      {u"wd8", w / 8},
      {u"wd10", w / 10},
      {u"wd12", w / 12},
      {u"wd32", w / 32},
  };
  for (const auto& guide : builtIn) SetGuide(guide.Name, guide.Value, String());
  StoreGuideList(FAdjustList);
  StoreGuideList(FDefinition->NodebyName(FPrefix + u"avLst"));
  StoreGuideList(FDefinition->NodebyName(FPrefix + u"gdLst"));
}

// Coordinates stay finite and within the bound: a caller's guide may hold anything.
double TOOShape::ToPixelsX(double Value) const { return OOBoundedCoordinate(FScaleX * (Value / 9525)); }

double TOOShape::ToPixelsY(double Value) const { return OOBoundedCoordinate(FScaleY * (Value / 9525)); }

void TOOShape::CheckSize() const {
  int32_t guides = FAdjustList ? FAdjustList->Count() : 0;
  for (const char16_t* list : {u"avLst", u"gdLst"})
    if (const THtXMLNode* node = FDefinition->NodebyName(FPrefix + list)) guides += node->Count();
  if (guides > kOOMaxShapeGuides)
    throw EHtOfficeFileCorrupted(u"Shape geometry has more than " +
                                 platform::AsciiToString(std::to_string(kOOMaxShapeGuides)) + u" guides");
  const THtXMLNode* paths = FDefinition->NodebyName(FPrefix + u"pathLst");
  if (!paths) return;
  if (paths->Count() > kOOMaxShapePaths)
    throw EHtOfficeFileCorrupted(u"Shape geometry has more than " +
                                 platform::AsciiToString(std::to_string(kOOMaxShapePaths)) + u" paths");
  int64_t commands = 0;
  for (int32_t i = 0; i < paths->Count(); ++i) commands += paths->GetNode(i)->Count();
  if (commands > kOOMaxShapeCommands)
    throw EHtOfficeFileCorrupted(u"Shape geometry has more than " +
                                 platform::AsciiToString(std::to_string(kOOMaxShapeCommands)) + u" path commands");
}

}  // namespace vyk
