#include "vyk/htmlcss/LightToDark.h"

#include <algorithm>

#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

uint32_t ChannelByte(float X) {
  const double v = HtRoundHalfEven(X * 255.0f);
  return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<uint32_t>(v);
}

void BecomeHash(TCSSToken& Token, uint32_t RGB) {
  const uint32_t color = (Token.Color & 0xFF000000u) | (RGB & 0x00FFFFFFu);
  Token.CType = ctHash;
  Token.Color = color;
  Token.Flags = 0;
  Token.Name = HtColorToHex6(color);
}

// The opaque colour of an identifier that is a colour name (exactly as written), or 0.
uint32_t NamedColour(const TCSSToken& Token) {
  void* row = nullptr;
  if (Token.CType != ctIdent || !HtColorDictionary || !HtColorDictionary->TryGetValue(Token.Name, row)) return 0;
  return static_cast<const TColorPair*>(row)->Value | 0xFF000000u;
}

// A colour written as a function call becomes one token: the call's arguments go with it,
// else the rewritten value would read as a hash followed by stray parentheses.
void DropCallArguments(TCSSValue& Value) {
  TCSSTokens& tokens = Value.Tokens;
  if (tokens[0].CType != ctFunction) return;
  int32_t depth = 0;
  size_t end = 1;
  for (; end < tokens.size(); ++end) {
    if (tokens[end].CType == ctOpenPar) ++depth;
    else if (tokens[end].CType == ctClosePar && --depth <= 0) break;
  }
  tokens.erase(tokens.begin() + 1, tokens.begin() + static_cast<ptrdiff_t>(std::min(end + 1, tokens.size())));
}

}  // namespace

uint32_t HSLToRGB(float H, float S, float L) {
  const float m2 = L < 0.5f ? L * (S + 1) : L + S - L * S;
  const float m1 = 2 * L - m2;
  auto hue = [&](float t) {
    if (t < 0) t += 1;
    else if (t > 1) t -= 1;
    if (t < 1.0f / 6) return m1 + (m2 - m1) * 6 * t;
    if (t < 0.5f) return m2;
    if (t < 2.0f / 3) return m1 + (m2 - m1) * (2.0f / 3 - t) * 6;
    return std::clamp(m1, 0.0f, 1.0f);
  };
  float r, g, b;
  if (S != 0) {
    r = hue(H + 1.0f / 3);
    g = hue(H);
    b = hue(H - 1.0f / 3);
  } else {
    r = g = b = std::clamp(L, 0.0f, 1.0f);
  }
  return ChannelByte(r) << 16 | ChannelByte(g) << 8 | ChannelByte(b);
}

void RGBToHSL(uint32_t Color, float& H, float& S, float& L) {
  const float r = ((Color >> 16) & 0xFF) / 255.0f;
  const float g = ((Color >> 8) & 0xFF) / 255.0f;
  const float b = (Color & 0xFF) / 255.0f;
  const float max = std::max({r, g, b});
  const float min = std::min({r, g, b});
  L = (max + min) / 2;
  if (max == min) {
    H = S = 0;
    return;
  }
  const float d = max - min;
  S = L > 0.5f ? d / (2 - max - min) : d / (max + min);
  if (max == r) H = (g - b) / d;
  else if (max == g) H = (b - r) / d + 2;
  else H = (r - g) / d + 4;
  H /= 6;
  if (H < 0) H += 1;
}

void LightenForDark(TCSSToken& Token) {
  float h, s, l;
  RGBToHSL(Token.Color, h, s, l);
  BecomeHash(Token, HSLToRGB(h, std::min(s, 0.7f), std::min(0.95f, std::max(0.6f, 1.1f - l))));
}

void DarkenForDark(TCSSToken& Token) {
  float h, s, l;
  RGBToHSL(Token.Color, h, s, l);
  if (l > 0.9f) {
    Token.CType = ctIdent;
    Token.Name = u"transparent";
    Token.Color = 0;
    Token.Flags = 0;
    return;
  }
  BecomeHash(Token, HSLToRGB(h, s, std::max(0.15f, 1 - l)));
}

void ConvertValueLighttoDark(TCSSValue& Value) {
  if (!Value.Prop || Value.Tokens.empty() || Value.IsInherit || Value.IsRevert || Value.HasVar) return;
  TCSSToken& first = Value.Tokens[0];
  // currentColor follows the text colour, which is converted itself.
  if (first.Color == HtColorCurrent && first.CType == ctIdent) return;
  switch (Value.Prop->ID) {
    case cspColor:
    case cspBorderColor:
    case cspBorderTopColor:
    case cspBorderRightColor:
    case cspBorderBottomColor:
    case cspBorderLeftColor:
      DropCallArguments(Value);
      LightenForDark(Value.Tokens[0]);
      break;
    case cspBackgroundColor:
      DropCallArguments(Value);
      DarkenForDark(Value.Tokens[0]);
      break;
    case cspBackground:
      if (Value.Tokens.size() > 1) {
        for (TCSSToken& t : Value.Tokens) {
          if (t.CType == ctHash) {
            DarkenForDark(t);
          } else if (const uint32_t named = NamedColour(t)) {
            t.Color = named;
            DarkenForDark(t);
          }
        }
      } else if (first.Name != u"none" && first.Name != u"transparent") {
        // Deliberately a colour name alone too takes its colour first: its token holds
        // none (only hash tokens are decoded when a declaration is prepared), and it
        // would darken as black, that is turn white.
        if (const uint32_t named = NamedColour(first)) first.Color = named;
        DarkenForDark(first);
      }
      break;
    default:
      break;
  }
}

}  // namespace vyk
