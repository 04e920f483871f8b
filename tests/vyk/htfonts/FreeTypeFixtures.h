// FreeType as the independent reader of fonts the toolkit loads and writes: faces from
// memory, outlines and advances as text, the characters a face maps, and the distance
// between two outlines.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vyk::tests {

// Read in one piece: the CJK collections are 20 MB.
inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

class FreeTypeFace {
 public:
  FreeTypeFace(FT_Library Library, const std::vector<uint8_t>& Bytes, int Index) : FBytes(Bytes) {
    FError = FT_New_Memory_Face(Library, FBytes.data(), static_cast<FT_Long>(FBytes.size()), Index, &FFace);
    if (!FError && !FFace->charmap) FT_Select_Charmap(FFace, FT_ENCODING_UNICODE);
  }
  ~FreeTypeFace() {
    if (!FError) FT_Done_Face(FFace);
  }
  FT_Error Error() const { return FError; }
  FT_Face Face() const { return FFace; }

  // The glyph's outline and advance in font units, as text; the error when it fails.
  std::string Glyph(FT_UInt Gid) const {
    FT_Fixed advance = 0;
    const FT_Error advanceError = FT_Get_Advance(FFace, Gid, FT_LOAD_NO_SCALE, &advance);
    std::string s = "advance " + (advanceError ? "error " + std::to_string(advanceError) : std::to_string(advance));
    const FT_Error e = FT_Load_Glyph(FFace, Gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    if (e) return s + " outline error " + std::to_string(e);
    const FT_Outline& o = FFace->glyph->outline;
    s += " contours";
    for (int i = 0; i < o.n_contours; ++i) s += " " + std::to_string(o.contours[i]);
    s += " points";
    for (int i = 0; i < o.n_points; ++i)
      s += " " + std::to_string(o.points[i].x) + "," + std::to_string(o.points[i].y) + (o.tags[i] & 1 ? "" : "~");
    return s;
  }

 private:
  std::vector<uint8_t> FBytes;
  FT_Face FFace = nullptr;
  FT_Error FError = 0;
};

// Every character the face maps, with its glyph.
inline std::vector<std::pair<FT_ULong, FT_UInt>> MappedCharacters(FT_Face Face) {
  std::vector<std::pair<FT_ULong, FT_UInt>> chars;
  if (!Face->charmap) return chars;
  FT_UInt gid = 0;
  for (FT_ULong c = FT_Get_First_Char(Face, &gid); gid != 0; c = FT_Get_Next_Char(Face, c, &gid))
    chars.emplace_back(c, gid);
  return chars;
}

template <class T>
std::vector<T> Spread(const std::vector<T>& All, size_t Count) {
  if (All.size() <= Count) return All;
  std::vector<T> some;
  for (size_t i = 0; i < Count; ++i) some.push_back(All[i * (All.size() - 1) / (Count - 1)]);
  return some;
}

class FreeTypeLibrary {
 public:
  FreeTypeLibrary() { FT_Init_FreeType(&FLibrary); }
  ~FreeTypeLibrary() { FT_Done_FreeType(FLibrary); }
  FT_Library Get() const { return FLibrary; }

 private:
  FT_Library FLibrary = nullptr;
};


// Points along an outline, at most Spacing font units apart.
inline std::vector<std::pair<double, double>> OutlineSamples(const FT_Outline& Outline, double Spacing = 1.0) {
  struct TState {
    std::vector<std::pair<double, double>> Points;
    double X = 0, Y = 0, Spacing = 1;
  } s;
  s.Spacing = Spacing;
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* To, void* U) {
    auto& S = *static_cast<TState*>(U);
    S.X = To->x, S.Y = To->y;
    S.Points.emplace_back(S.X, S.Y);
    return 0;
  };
  funcs.line_to = [](const FT_Vector* To, void* U) {
    auto& S = *static_cast<TState*>(U);
    const double x0 = S.X, y0 = S.Y, x1 = To->x, y1 = To->y;
    const int steps = std::max(1, int(std::ceil(std::hypot(x1 - x0, y1 - y0) / S.Spacing)));
    for (int i = 1; i <= steps; ++i) S.Points.emplace_back(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    S.X = x1, S.Y = y1;
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* C, const FT_Vector* To, void* U) {
    auto& S = *static_cast<TState*>(U);
    const double x0 = S.X, y0 = S.Y, x1 = C->x, y1 = C->y, x2 = To->x, y2 = To->y;
    const double length = std::hypot(x1 - x0, y1 - y0) + std::hypot(x2 - x1, y2 - y1);
    const int steps = std::max(1, int(std::ceil(length / S.Spacing)));
    for (int i = 1; i <= steps; ++i) {
      const double t = double(i) / steps, u = 1 - t;
      S.Points.emplace_back(u * u * x0 + 2 * u * t * x1 + t * t * x2, u * u * y0 + 2 * u * t * y1 + t * t * y2);
    }
    S.X = x2, S.Y = y2;
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* C1, const FT_Vector* C2, const FT_Vector* To, void* U) {
    auto& S = *static_cast<TState*>(U);
    const double x0 = S.X, y0 = S.Y, x1 = C1->x, y1 = C1->y, x2 = C2->x, y2 = C2->y, x3 = To->x, y3 = To->y;
    const double length = std::hypot(x1 - x0, y1 - y0) + std::hypot(x2 - x1, y2 - y1) + std::hypot(x3 - x2, y3 - y2);
    const int steps = std::max(1, int(std::ceil(length / S.Spacing)));
    for (int i = 1; i <= steps; ++i) {
      const double t = double(i) / steps, u = 1 - t;
      S.Points.emplace_back(u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3,
                            u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3);
    }
    S.X = x3, S.Y = y3;
    return 0;
  };
  FT_Outline copy = Outline;
  FT_Outline_Decompose(&copy, &funcs, &s);
  return s.Points;
}

// How far an outline's cubic curves may move when each is split once at t = 0.5 and
// each half replaced by one quadratic: the largest (sqrt(3) / 36) |P3 - 3 P2 + 3 P1 - P0|
// over the halves, whose third differences are an eighth of the whole curve's.
inline double CubicSplitErrorBound(const FT_Outline& Outline) {
  struct TState {
    double X = 0, Y = 0, Bound = 0;
  } s;
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* To, void* U) {
    auto& S = *static_cast<TState*>(U);
    S.X = To->x, S.Y = To->y;
    return 0;
  };
  funcs.line_to = funcs.move_to;
  funcs.conic_to = [](const FT_Vector*, const FT_Vector* To, void* U) {
    auto& S = *static_cast<TState*>(U);
    S.X = To->x, S.Y = To->y;
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* C1, const FT_Vector* C2, const FT_Vector* To, void* U) {
    auto& S = *static_cast<TState*>(U);
    const double dx = To->x - 3.0 * C2->x + 3.0 * C1->x - S.X, dy = To->y - 3.0 * C2->y + 3.0 * C1->y - S.Y;
    S.Bound = std::max(S.Bound, std::sqrt(3.0) / 36 * std::hypot(dx, dy) / 8);
    S.X = To->x, S.Y = To->y;
    return 0;
  };
  FT_Outline copy = Outline;
  FT_Outline_Decompose(&copy, &funcs, &s);
  return s.Bound;
}

// The largest distance from a point of one sample set to the nearest point of the other
// (both ways); 0 for two empty sets, a large value when only one is empty.
inline double OutlineDistance(const std::vector<std::pair<double, double>>& A,
                              const std::vector<std::pair<double, double>>& B) {
  if (A.empty() || B.empty()) return A.empty() && B.empty() ? 0 : 1e9;
  constexpr double kCell = 8;
  auto directed = [](const std::vector<std::pair<double, double>>& From,
                     const std::vector<std::pair<double, double>>& To) {
    std::unordered_map<int64_t, std::vector<std::pair<double, double>>> grid;
    auto key = [](int64_t Cx, int64_t Cy) { return (Cx << 32) ^ (Cy & 0xFFFFFFFF); };
    for (const auto& p : To) grid[key(int64_t(std::floor(p.first / kCell)), int64_t(std::floor(p.second / kCell)))].push_back(p);
    double worst = 0;
    for (const auto& p : From) {
      const int64_t cx = int64_t(std::floor(p.first / kCell)), cy = int64_t(std::floor(p.second / kCell));
      double best = 1e36;  // squared
      for (int r = 1; best > (r - 1) * kCell * (r - 1) * kCell && r < 64; ++r)
        for (int64_t x = cx - r; x <= cx + r; ++x)
          for (int64_t y = cy - r; y <= cy + r; ++y) {
            const auto it = grid.find(key(x, y));
            if (it == grid.end()) continue;
            for (const auto& q : it->second) {
              const double dx = p.first - q.first, dy = p.second - q.second;
              best = std::min(best, dx * dx + dy * dy);
            }
          }
      worst = std::max(worst, std::sqrt(best));
    }
    return worst;
  };
  return std::max(directed(A, B), directed(B, A));
}

}  // namespace vyk::tests
