#include "vyk/htmlcss/ElementBackground.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSSwitches.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

using namespace std::string_view_literals;

const float GradientDirectionAngles[8] = {0, -90, 90, 180, -45, 45, -135, 135};

namespace {

constexpr std::u16string_view kSizeNames[] = {u"bsAuto", u"bsSize", u"bsCover", u"bsContain"};
constexpr std::u16string_view kDirectionNames[] = {u"gsTop",     u"gsLeft",     u"gsRight",      u"gsBottom",
                                                   u"gsTopLeft", u"gsTopRight", u"gsBottomLeft", u"gsBottomRight"};

bool IsNumeric(const TCSSToken& T) {
  return T.CType == ctNumber || T.CType == ctPercentage || T.CType == ctDimension;
}

bool IsColorFunctionName(std::u16string_view Name) {
  return HtStartsWith(Name, u"rgb"sv) || ColorFunctionKind(Name) != 0;
}

bool IsVar(const TCSSToken& T) { return T.CType == ctFunction && CSSKeywordIs(T.Name, u"var"); }

// The combined direction of two side keywords, or First when they do not combine.
TGradientDirection Combine(TGradientDirection First, TGradientDirection Second) {
  auto pair = [&](TGradientDirection a, TGradientDirection b) {
    return (First == a && Second == b) || (First == b && Second == a);
  };
  if (pair(gsTop, gsLeft)) return gsTopLeft;
  if (pair(gsTop, gsRight)) return gsTopRight;
  if (pair(gsBottom, gsLeft)) return gsBottomLeft;
  if (pair(gsBottom, gsRight)) return gsBottomRight;
  return First;
}

// A position token: identifiers and dimensions decode, numbers become whole pixels.
void ApplyPosition(TMeasure& M, const TCSSTokenSequence& At, bool Vertical) {
  const TCSSToken& t = *At.T;
  if (t.CType == ctNumber) {
    M.FMUnit = muPX;
    M.SetValue(float(HtRound(t.AsFloat)));
    M.Flags.Include(mfNotAuto);
    return;
  }
  if (Vertical && t.CType == ctIdent && t.Name == u"middle"sv) {
    TCSSTokens one{t};
    one[0].Name = u"center";
    TCSSTokenSequence ts;
    ts.Init(&one);
    M.Decode(ts);
    return;
  }
  M.Decode(At);
}

}  // namespace

bool IsRadialShapeWord(const TCSSToken& T) {
  if (T.CType == ctFunction) return CSSKeywordIs(T.Name, u"var");
  if (T.CType != ctIdent) return false;
  for (auto w : {u"circle"sv, u"ellipse"sv, u"closest-side"sv, u"closest-corner"sv, u"farthest-side"sv,
                 u"farthest-corner"sv, u"at"sv, u"in"sv})
    if (CSSKeywordIs(T.Name, w)) return true;
  return false;
}

String CSSUrlFileName(std::u16string_view Text) {
  std::string bytes;
  const std::string utf8 = platform::StringToUtf8(Text);
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '%' && i + 2 < utf8.size() && hex(utf8[i + 1]) >= 0 && hex(utf8[i + 2]) >= 0) {
      const char d = char(hex(utf8[i + 1]) * 16 + hex(utf8[i + 2]));
      // An escaped separator is part of a name, not a path step.
      if (d == '/' || d == '\\' || d == '\0') {
        bytes.append(utf8, i, 3);
      } else {
        bytes += d;
      }
      i += 2;
    } else {
      bytes += c;
    }
  }
  return platform::Utf8ToString(bytes);
}

void TElementBackground::Assign(const TElementBackground& Source) {
  ImageURL = Source.ImageURL;
  Gradient = Source.Gradient;
  Origin = Source.Origin;
  Attachment = Source.Attachment;
  SizeX.Assign(Source.SizeX);
  SizeY.Assign(Source.SizeY);
  SizeXCalc = Source.SizeXCalc;
  SizeYCalc = Source.SizeYCalc;
  PositionX.Assign(Source.PositionX);
  PositionY.Assign(Source.PositionY);
  Repeat = Source.Repeat;
  Size = Source.Size;
  BaseURL = Source.BaseURL;
  if (SizeX.Calc == &Source.SizeXCalc) SizeX.Calc = &SizeXCalc;
  if (SizeY.Calc == &Source.SizeYCalc) SizeY.Calc = &SizeYCalc;
}

void TElementBackground::Clear() {
  ImageURL.clear();
  LoadedURL.clear();
  Gradient.Stops.clear();
}

bool TElementBackground::ReadStopColor(TCSSTokenSequence& TS, uint32_t& Color) {
  bool ok;
  if (TS.T && IsVar(*TS.T) && OnResolveVars && !CSSSwitches().NoGradientVar) {
    TCSSTokenSequence copy(TS);
    OnResolveVars(copy);
    ok = copy.T && copy.ReadColor(Color);
    while (TS.T && TS.T->CType != ctClosePar) TS.Next();
  } else {
    ok = TS.ReadColor(Color);
  }
  if (ok && Color == HtColorCurrent && OnCurrentColor) Color = OnCurrentColor();
  return ok;
}

void TElementBackground::AutoPositions() {
  auto& stops = Gradient.Stops;
  const float divisor = float(std::max<size_t>(1, stops.size() > 0 ? stops.size() - 1 : 0));
  for (size_t i = 0; i < stops.size(); ++i) {
    TMeasure& p = stops[i].Position;
    if (!p.GetAuto()) continue;
    p.FMUnit = muPercent;
    p.SetValue(float(i) * 100.0f / divisor);
    p.Flags.Include(mfNotAuto);
  }
}

bool TElementBackground::ReadStops(TCSSTokenSequence& TS, uint32_t& Color) {
  auto& stops = Gradient.Stops;
  while (TS.Next()) {
    const TCSSToken& t = *TS.T;
    if (t.CType == ctIdent || t.CType == ctHash || t.CType == ctFunction) {
      if (!ReadStopColor(TS, Color)) return false;
      TGradientStop stop;
      stop.Color = Color;
      stops.push_back(stop);
    } else if (t.CType == ctNumber) {
      if (!stops.empty() && stops.back().Position.GetAuto() && t.AsFloat == 0) stops.back().ZeroPosition = true;
    } else if (t.CType == ctPercentage || t.CType == ctDimension) {
      if (!stops.empty()) {
        stops.back().Position.Decode(TS);
        stops.back().ZeroPosition = false;
      }
    } else if (t.CType == ctClosePar) {
      break;
    }
  }
  return true;
}

void TGradient::ReadRadialShape(TCSSTokenSequence& TS) {
  int32_t depth = 0;
  for (; TS.T; TS.Next()) {
    const TCSSToken& t = *TS.T;
    if (t.CType == ctOpenPar) {
      ++depth;
      continue;
    }
    if (t.CType == ctClosePar) {
      if (depth == 0) {
        TS.Next(TS.Count);  // no stops
        return;
      }
      --depth;
      continue;
    }
    if (depth > 0) continue;
    if (t.CType == ctComma) return;
    if (t.CType == ctIdent) {
      if (CSSKeywordIs(t.Name, u"circle")) Shape = 1;
      else if (CSSKeywordIs(t.Name, u"ellipse")) Shape = 2;
      else if (CSSKeywordIs(t.Name, u"closest-side")) SizeKind = 1;
      else if (CSSKeywordIs(t.Name, u"closest-corner")) SizeKind = 2;
      else if (CSSKeywordIs(t.Name, u"farthest-side")) SizeKind = 3;
      else if (CSSKeywordIs(t.Name, u"farthest-corner")) SizeKind = 4;
      else if (CSSKeywordIs(t.Name, u"at")) {
        // Look ahead over the centre's components.
        TCSSTokenSequence look(TS);
        int32_t count = 0;
        bool valid = true;
        TCSSTokenSequence comp[2];
        while (look.Next() && look.T->CType != ctComma && look.T->CType != ctClosePar) {
          const TCSSToken& c = *look.T;
          if (c.CType == ctIdent || IsNumeric(c)) {
            if (count < 2) comp[count] = look;
            ++count;
          } else {
            valid = false;
          }
        }
        auto isWord = [](const TCSSTokenSequence& s, std::u16string_view a, std::u16string_view b) {
          return s.T->CType == ctIdent && (CSSKeywordIs(s.T->Name, a) || CSSKeywordIs(s.T->Name, b));
        };
        if (valid && count >= 1 && count <= 2) {
          if (count == 1) {
            if (isWord(comp[0], u"top", u"bottom")) CenterY.Decode(comp[0]);
            else CenterX.Decode(comp[0]);
          } else if (isWord(comp[0], u"top", u"bottom") || isWord(comp[1], u"left", u"right")) {
            CenterY.Decode(comp[0]);
            CenterX.Decode(comp[1]);
          } else {
            CenterX.Decode(comp[0]);
            CenterY.Decode(comp[1]);
          }
          // Continue from the token that ended the look-ahead (the loop steps onto it).
          TS.Next(look.Position() - TS.Position() - (look.T ? 1 : 0));
          if (!TS.T) return;
          continue;
        }
        if (!TS.Next()) return;
        CenterX.Decode(TS);
        if (!TS.Next()) return;
        if (TS.T->CType == ctComma) return;
        CenterY.Decode(TS);
      }
    } else if (IsNumeric(t)) {
      if (RadiusCount < 2 && t.CType == ctNumber && t.AsFloat != 0) continue;
      if (RadiusCount >= 2) continue;
      (RadiusCount == 0 ? RadiusX : RadiusY).Decode(TS);
      ++RadiusCount;
      SizeKind = 5;
    }
  }
}

void TElementBackground::ParseRadialGradient(TCSSTokenSequence& TS) {
  Gradient.Radial = true;
  if (!TS.Next(2)) return;
  Gradient.CenterX.FMUnit = muPercent;
  Gradient.CenterX.SetValue(50);
  Gradient.CenterX.Flags.Include(mfNotAuto);
  Gradient.CenterY.FMUnit = muPercent;
  Gradient.CenterY.SetValue(50);
  Gradient.CenterY.Flags.Include(mfNotAuto);
  uint32_t color = 0;
  bool isColor = false;
  const TCSSToken& t = *TS.T;
  if ((t.CType == ctIdent || t.CType == ctHash || t.CType == ctFunction) && !IsRadialShapeWord(t)) {
    TCSSTokenSequence copy(TS);
    isColor = ReadStopColor(copy, color);
  }
  Gradient.Shape = 0;
  Gradient.SizeKind = 0;
  Gradient.RadiusCount = 0;
  if (isColor) TS.Next(-1);
  else Gradient.ReadRadialShape(TS);
  color = 0;
  if (ReadStops(TS, color)) AutoPositions();
}

void TElementBackground::Parse(TCSSTokenSequence& TS) {
  if (!TS.T || HtStartsWith(TS.T->Name, u"-"sv)) return;
  Gradient.Stops.clear();
  Gradient.HadImage = !ImageURL.empty();
  TCSSTokenSequence h, v;  // position tokens (T nil: none)
  uint32_t lastColor = 0;
  auto setPos = [&](bool Vertical) {
    if (Vertical) v = TS;
    else h = TS;
  };
  for (; TS.T; TS.Next()) {
    const TCSSToken& t = *TS.T;
    if (t.CType == ctComma) break;
    switch (t.CType) {
      case ctIdent: {
        if (t.Name == u"none"sv) {
          ImageURL.clear();
          return;
        }
        int32_t e = -1;
        if (HtStrToEnum(u"bs", t.Name, kSizeNames, e)) Size = TBackgroundSize(e);
        else if (HtStrToEnum(u"br", t.Name, TBackgroundRepeatNames, e)) Repeat = TBackgroundRepeat(e);
        else if (HtStrToEnum(u"bo", t.Name, TBackgroundOriginNames, e)) Origin = TBackgroundOrigin(e);
        else if (HtStrToEnum(u"ba", t.Name, TBackgroundAttachmentNames, e)) Attachment = TBackgroundAttachment(e);
        else if (t.Name == u"left"sv || t.Name == u"right"sv) setPos(false);
        else if (t.Name == u"top"sv || t.Name == u"bottom"sv || t.Name == u"middle"sv) setPos(true);
        else if (t.Name == u"center"sv) setPos(h.T != nullptr);
        else TS.ReadColor(lastColor);
        break;
      }
      case ctNumber:
      case ctDimension:
        setPos(h.T != nullptr);
        break;
      case ctHash:
        TS.ReadColor(lastColor);
        break;
      case ctURI:
        if (HtStartsWith(t.Name, u"data:"sv)) ImageURL = t.Name;
        else ImageURL = CSSUrlFileName(t.Name);
        break;
      case ctFunction: {
        if (t.Name == u"linear-gradient"sv) {
          Gradient.Radial = false;
          Gradient.Angle = 180;
          Gradient.Direction = gsBottom;
          if (!TS.Next(2)) return;
          bool to = false;
          if (TS.T->CType == ctIdent && TS.T->Name == u"to"sv) {
            to = true;
            if (!TS.Next()) return;
          }
          int32_t e = -1;
          if (TS.T->CType == ctIdent && HtStrToEnum(u"gs", TS.T->Name, kDirectionNames, e)) {
            Gradient.Direction = TGradientDirection(e);
            if (!TS.Next()) return;
            if (!to && Gradient.Direction == gsTop) Gradient.Direction = gsBottom;
            int32_t e2 = -1;
            if (TS.T->CType == ctIdent && HtStrToEnum(u"gs", TS.T->Name, kDirectionNames, e2)) {
              Gradient.Direction = Combine(Gradient.Direction, TGradientDirection(e2));
            } else {
              TS.Next(-1);
            }
            Gradient.Angle = GradientDirectionAngles[Gradient.Direction];
          } else if (TS.T->CType == ctDimension && TS.T->MUnit == muDeg) {
            Gradient.Angle = TS.T->AsFloat;
          } else {
            TS.Next(-1);
          }
          if (!ReadStops(TS, lastColor)) return;
          AutoPositions();
        } else if (t.Name == u"radial-gradient"sv) {
          ParseRadialGradient(TS);
        } else if (t.Name == u"blur"sv) {
          // its arguments are read as ordinary tokens
        } else if (IsColorFunctionName(t.Name)) {
          TS.ReadColor(lastColor);
        } else {
          while (TS.T && TS.T->CType != ctCloseBr) TS.Next();
        }
        break;
      }
      default:
        break;
    }
    if (!TS.T) break;
  }
  if (h.T) ApplyPosition(PositionX, h, false);
  if (v.T) ApplyPosition(PositionY, v, true);
}

void TElementBackground::ReadSize(TCSSTokenSequence& TS) {
  if (!TS.T) return;
  auto readOne = [&](TMeasure& M, TCSSTokens& Own) {
    const TCSSToken& t = *TS.T;
    if (t.CType == ctFunction && IsMathFunctionName(t.Name)) {
      int32_t depth = 0;
      Own.clear();
      for (; TS.T; TS.Next()) {
        Own.push_back(*TS.T);
        if (TS.T->CType == ctOpenPar) ++depth;
        else if (TS.T->CType == ctClosePar && --depth <= 0) break;
      }
      TCSSTokenSequence own;
      own.Init(&Own);
      M.Decode(own);
      return;
    }
    M.Decode(TS);
  };
  const TCSSToken& t = *TS.T;
  if (t.CType == ctIdent && CSSKeywordIs(t.Name, u"cover")) {
    Size = bsCover;
  } else if (t.CType == ctIdent && CSSKeywordIs(t.Name, u"contain")) {
    Size = bsContain;
  } else {
    readOne(SizeX, SizeXCalc);
    if (TS.Next() && TS.T->CType != ctComma) readOne(SizeY, SizeYCalc);
  }
}

bool TElementBackground::ApplyValue(const TCSSValue& Value, TCSSTokenSequence& TS) {
  if (!Value.Prop || !TS.T) return false;
  switch (Value.Prop->ID) {
    case cspBackgroundImage:
      Parse(TS);
      if (Value.Section) BaseURL = Value.Section->URL;
      return true;
    case cspBackgroundPositionX:
      PositionX.Decode(TS);
      return true;
    case cspbackgroundPositionY:
      PositionY.Decode(TS);
      return true;
    case cspBackgroundPosition: {
      const bool vertical = TS.T->CType == ctIdent && (TS.T->Name == u"top"sv || TS.T->Name == u"bottom"sv);
      (vertical ? PositionY : PositionX).Decode(TS);
      if (TS.Next()) (vertical ? PositionX : PositionY).Decode(TS);
      return true;
    }
    case cspBackgroundAttachment: {
      int32_t e = -1;
      if (TS.T->CType == ctIdent && HtStrToEnum(u"ba", TS.T->Name, TBackgroundAttachmentNames, e))
        Attachment = TBackgroundAttachment(e);
      return true;
    }
    case cspBackgroundSize:
      ReadSize(TS);
      return true;
    case cspBackgroundColor:
      return true;
    default:
      return false;
  }
}

}  // namespace vyk
