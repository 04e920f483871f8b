/*
 * Maps RTF character sets and language identifiers to code pages by binary search in two constant
 * tables, and stores the document's fonts by number. Both lookups go through one search helper and
 * differ in their answer for an unlisted key: 0 for a character set, the caller's current page for
 * a language. The font table refuses further entries once its limit is reached, which bounds what
 * a long table in the input can cost.
 */
#include "vyk/htoffice/rtf/RTFFonts.h"

#include <algorithm>
#include <span>

namespace vyk {

namespace {

// One row of either table; Key is a character set number in the one and a language identifier in
// the other.
struct TCodePagePair {
  int32_t Key;
  int32_t CodePage;
};

// Sorted by character set.
constexpr TCodePagePair kCharsets[] = {
    {0, 1252},   {1, 0},      {2, 2},      {77, 10000}, {78, 10001}, {79, 10003}, {80, 10008}, {81, 10002},
    {83, 10005}, {84, 10004}, {85, 10006}, {86, 10081}, {87, 10021}, {88, 10029}, {89, 10007}, {128, 932},
    {129, 949},  {130, 1361}, {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255},
    {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {254, 437},  {255, 850},
};

// Sorted by identifier. Languages whose only page is Unicode (Indic scripts,
// Georgian, Armenian and the like) are not listed and keep the page in force.
constexpr TCodePagePair kLangs[] = {
    {1025, 1256},  {1026, 1251},  {1027, 1252},  {1028, 950},   {1029, 1250},  {1030, 1252},  {1031, 1252},
    {1032, 1253},  {1033, 1252},  {1034, 1252},  {1035, 1252},  {1036, 1252},  {1037, 1255},  {1038, 1250},
    {1039, 1252},  {1040, 1252},  {1041, 932},   {1042, 949},   {1043, 1252},  {1044, 1252},  {1045, 1250},
    {1046, 1252},  {1048, 1250},  {1049, 1251},  {1050, 1250},  {1051, 1250},  {1052, 1250},  {1053, 1252},
    {1055, 1254},  {1056, 1256},  {1057, 1252},  {1058, 1251},  {1059, 1251},  {1060, 1250},  {1061, 1257},
    {1062, 1257},  {1063, 1257},  {1065, 1256},  {1066, 1258},  {1068, 1254},  {1069, 1252},  {1071, 1251},
    {1078, 1252},  {1080, 1252},  {1086, 1252},  {1087, 1251},  {1088, 1251},  {1089, 1252},  {1091, 1254},
    {1092, 1251},  {1104, 1251},  {1110, 1252},  {2049, 1256},  {2052, 20936}, {2055, 1252},  {2057, 1252},
    {2058, 1252},  {2060, 1252},  {2064, 1252},  {2067, 1252},  {2068, 1252},  {2070, 1252},  {2074, 1250},
    {2077, 1252},  {2092, 1251},  {2110, 1252},  {2115, 1251},  {3073, 1256},  {3079, 1252},  {3081, 1252},
    {3084, 1252},  {3098, 1251},  {4097, 1256},  {4103, 1252},  {4105, 1252},  {4106, 1252},  {4108, 1252},
    {5121, 1256},  {5127, 1252},  {5129, 1252},  {5130, 1252},  {5132, 1252},  {6145, 1256},  {6153, 1252},
    {6154, 1252},  {6156, 1252},  {7169, 1256},  {7177, 1252},  {7178, 1252},  {8193, 1256},  {8201, 1252},
    {8202, 1252},  {9217, 1256},  {9225, 1252},  {9226, 1252},  {10241, 1256}, {10249, 1252}, {10250, 1252},
    {11265, 1256}, {11273, 1252}, {11274, 1252}, {12289, 1256}, {12297, 1252}, {12298, 1252}, {13313, 1256},
    {13321, 1252}, {13322, 1252}, {14337, 1256}, {14346, 1252}, {15361, 1256}, {15370, 1252}, {16385, 1256},
    {16393, 1252}, {16394, 1252}, {17418, 1252}, {18442, 1252}, {19466, 1252}, {20490, 1252},
};

// The search halves the range, so a row added out of ascending Key order could be missed. Key
// stays 64 bits wide, so a huge number is not cut down to a listed one. Character set 135 stops at
// the row for 136, the keys differ, and Missing is returned.
int32_t Find(std::span<const TCodePagePair> Table, int64_t Key, int32_t Missing) {
  const auto at =
      std::lower_bound(Table.begin(), Table.end(), Key, [](const TCodePagePair& P, int64_t K) { return P.Key < K; });
  // A key above the last row gives the end position, which must be ruled out before it is read.
  return at != Table.end() && at->Key == Key ? at->CodePage : Missing;
}

}  // namespace

const TRTFFont* TRTFFontTable::Font(int32_t Number) const {
  TObject* found = nullptr;
  // The cast below is unchecked, so nothing but TRTFFont objects may be put into this table.
  if (!TryGetValue(Number, found)) return nullptr;
  return static_cast<const TRTFFont*>(found);
}

// Takes ownership of Font whatever the result: after false the pointer is already freed and the
// caller must not touch it.
bool TRTFFontTable::AddFont(int32_t Number, TRTFFont* Font) {
  TObject* present = nullptr;
  // Tested before Put, so a repeated number leaves the stored font, and pointers to it from
  // Font(), as they were.
  if (FCount >= kRTFMaxFonts || TryGetValue(Number, present)) {
    delete Font;
    return false;
  }
  Put(Number, Font);
  return true;
}

// Character set 1 is listed with page 0, so the caller cannot tell it from an unlisted one.
int32_t CharsetToCodePage(int64_t Charset) { return Find(kCharsets, Charset, 0); }

// For example 1049 gives 1251 whatever Current is, while 1081 has no row and gives Current back.
int32_t LangToCodePage(int64_t Lang, int32_t Current) { return Find(kLangs, Lang, Current); }

}  // namespace vyk
