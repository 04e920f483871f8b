#include "platform/graphics/StrokeStyle.h"

namespace platform::graphics {

std::vector<double> TStrokeStyle::Dashes() const {
  switch (DashStyle) {
    case TDashStyle::Solid: return {};
    case TDashStyle::Dash: return {3, 1};
    case TDashStyle::Dot: return {1, 1};
    case TDashStyle::DashDot: return {3, 1, 1, 1};
    case TDashStyle::DashDotDot: return {3, 1, 1, 1, 1, 1};
    case TDashStyle::Custom: break;
  }
  return DashPattern;
}

}  // namespace platform::graphics
