// THtPen: what a canvas strokes with: colour, width, joins, caps, style and a dash
// pattern kept in multiples of the width, so that a wider pen keeps its pattern in
// proportion. Back ends derive their own pen to keep a device object in step through
// the virtual setters.
#pragma once

#include <cstdint>
#include <span>

#include "vyk/htcanvas/ClassInfo.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/Object.h"

namespace vyk {

enum THtLineJoin : uint8_t { ljMiter, ljBevel, ljRound };
enum THtLineCap : uint8_t { lcFlat, lcSquare, lcRound };
enum THtPenStyle : uint8_t { hpsSolid, hpsDash, hpsDot, hpsDashDot, hpsDashDotDot, hpsClear };
enum THtLineDrawMode : uint8_t { ldmCopy, ldmXOR };

// The pen family's class reference: its virtual constructor.
class THtPenClassInfo : public THtClassInfo {
 public:
  using THtClassInfo::THtClassInfo;

  virtual THtPen* Create(uint32_t AColor, float AWidth) const = 0;
};

template <class T>
class THtPenClassOf final : public THtPenClassInfo {
 public:
  using THtPenClassInfo::THtPenClassInfo;

  THtPen* Create(uint32_t AColor, float AWidth) const override { return new T(AColor, AWidth); }
};

// In a pen class derived from THtPen (it must offer the constructor (AColor, AWidth)):
#define HT_PEN_CLASS(TName)                              \
 public:                                                 \
  static const ::vyk::THtPenClassOf<TName> ClassInfo;    \
  ::vyk::THtPenClass ClassType() const override { return &ClassInfo; }

#define HT_PEN_CLASS_IMPL(TName, TParentName) \
  constinit const ::vyk::THtPenClassOf<TName> TName::ClassInfo{#TName, &TParentName::ClassInfo}

class THtPen : public TObject {
 public:
  static const THtPenClassOf<THtPen> ClassInfo;
  virtual THtPenClass ClassType() const { return &ClassInfo; }

  // Miter joins, flat caps, solid, no dashes, copy mode.
  THtPen(uint32_t AColor, float AWidth) : FColor(AColor), FWidth(AWidth) {}

  // --- virtual operations, in slot order ---
  virtual uint32_t GetColor() const { return FColor; }
  virtual float GetWidth() const { return FWidth; }
  virtual bool GetAlignInset() const { return false; }
  virtual THtPenStyle GetStyle() const { return FPenStyle; }
  virtual THtLineJoin GetLineJoin() const { return FLineJoin; }
  virtual float GetDashOffset() const { return FDashOffset; }
  virtual THtLineCap GetLineCap() const { return FLineCap; }
  virtual void SetColor(uint32_t Value) { FColor = Value; }
  // Keeps the relative dashes: the pattern follows the new width.
  virtual void SetWidth(float Value) { FWidth = Value; }
  virtual void SetAlignInset(bool) {}
  virtual void SetStyle(THtPenStyle Value) { FPenStyle = Value; }
  virtual void SetLineJoin(THtLineJoin Value) { FLineJoin = Value; }
  virtual void SetDashOffset(float Value) { FDashOffset = Value; }
  virtual void SetLineCap(THtLineCap Value) { FLineCap = Value; }
  virtual void SetSvgStroke(bool Value) { FSvgStroke = Value; }
  // Absolute lengths, stored divided by the width; a pen without width keeps none.
  virtual void SetDashes(std::span<const float> ADashes);
  // Relative lengths, stored as given.
  virtual void AssignDashes(std::span<const float> ADashes);
  virtual THtPen* Clone() const;
  virtual void Assign(const THtPen& ASource);

  // --- properties ---
  uint32_t Color() const { return GetColor(); }
  float Width() const { return GetWidth(); }
  bool AlignInset() const { return GetAlignInset(); }
  THtPenStyle Style() const { return GetStyle(); }
  THtLineJoin LineJoin() const { return GetLineJoin(); }
  THtLineCap LineCap() const { return GetLineCap(); }
  float DashOffset() const { return GetDashOffset(); }
  bool SvgStroke() const { return FSvgStroke; }

  // The dash and gap lengths in document units; empty without width.
  TSingleArray AbsoluteDashes() const;
  // An SVG stroke with a join other than miter: recordings keep a full copy of the pen.
  bool SvgJoinNeeded() const { return FSvgStroke && GetLineJoin() != ljMiter; }

  THtLineDrawMode Mode = ldmCopy;
  // Dash and gap lengths divided by the width; empty for a solid line.
  TSingleArray Dashes;

 protected:
  THtLineJoin FLineJoin = ljMiter;
  THtLineCap FLineCap = lcFlat;
  uint32_t FColor = 0;
  float FWidth = 0;
  THtPenStyle FPenStyle = hpsSolid;
  float FDashOffset = 0;
  bool FSvgStroke = false;
};

// The absolute pattern and start offset a device or file takes for APen; false (with
// no dashes and offset 0) when the pen has no usable pattern and draws solid. An odd
// pattern is written twice so that dashes and gaps alternate the same way each time.
bool HtPenDashPattern(const THtPen& APen, TSingleArray& ADashes, float& AOffset);

}  // namespace vyk
