// The installed fonts, through fontconfig: which families exist, which file holds a
// family's face for a weight and slant, and which face holds a character that
// another face lacks. Families of the stand-in table (FamilyStandIns.h) resolve to
// their installed stand-ins. Only scalable TrueType and OpenType faces take part.
// Every call may come from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _FcCharSet;

namespace platform::text {

struct TFaceRequest {
  int Weight = 400;   // CSS weight, 100 to 900
  bool Italic = false;
  int Width = 100;    // percent of the normal width, 50 to 200
  std::string Lang;   // a language tag ("ja", "zh-tw"), empty for none
};

// The characters an installed face holds, as fontconfig indexed them.
class TCharCoverage {
 public:
  explicit TCharCoverage(_FcCharSet* ASet);  // takes a reference of its own
  ~TCharCoverage();
  TCharCoverage(const TCharCoverage&) = delete;
  TCharCoverage& operator=(const TCharCoverage&) = delete;

  bool Has(char32_t CodePoint) const;

 private:
  _FcCharSet* FSet;
};

// One installed face.
struct TFaceLocation {
  std::string File;
  int Index = 0;        // the face inside a collection file
  std::string Family;   // the family it was found under
  int Weight = 400;     // CSS weight
  bool Italic = false;
  bool Color = false;   // colour glyphs (emoji)
  std::shared_ptr<const TCharCoverage> Coverage;
};

// Every installed family name, and every table family whose stand-in is installed,
// sorted by code unit, each once.
const std::vector<std::u16string>& InstalledFamilies();

// Family is installed itself, or through its stand-in (letter case ignored).
bool FamilyInstalled(std::u16string_view Family);

// Family is not installed under its own name, and its installed stand-in draws it.
bool FamilyDrawnByStandIn(std::u16string_view Family);

// Family as the installed fonts spell it (letter case ignored): the installed family
// of that name, else the table's own spelling when its stand-in is installed; empty
// when neither.
std::u16string InstalledFamilyName(std::u16string_view Family);

// The face of Family nearest to the request: the installed family of that name,
// else its stand-in. None when neither is installed.
std::optional<TFaceLocation> FindFace(std::u16string_view Family, const TFaceRequest& Request);

// The installed face fontconfig ranks first for the request that holds CodePoint;
// with PreferColor a colour face when one holds it. None when no face holds it.
std::optional<TFaceLocation> FindFallbackFace(char32_t CodePoint, const TFaceRequest& Request, bool PreferColor);

// At most this many families in a link list.
constexpr size_t kMaxFontLinks = 1024;

// The families fontconfig falls back to from Family, in its order: the link list a
// desktop keeps per face, for the characters the face lacks. Family itself and its
// stand-in are left out, each family comes once. Without a language in the request
// the order is the one for English, whatever the machine's locale.
std::vector<std::u16string> FontLinks(std::u16string_view Family, const TFaceRequest& Request);

// The face at Index of File when fontconfig lists that file; none for any other path.
std::optional<TFaceLocation> LocateInstalledFile(std::string_view File, int Index = 0);

// Whether fontconfig lists the face at Index of File (what LocateInstalledFile finds,
// without building its location).
bool InstalledFileListed(std::string_view File, int Index = 0);

}  // namespace platform::text
