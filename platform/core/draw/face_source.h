// What each system supplies under the font cache: faces, sizes and glyph coverage.
//
// A face for a request, that face opened at a size, its glyphs drawn. Plain functions, no
// interface class: a build links exactly one system's source, and the cache
// (font_cache.cpp) calls it only for requests, sizes and glyphs it has not seen before, so
// a warm create, draw and delete touches none of this. All on the game's one thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Pixel sizes beyond this are cut down: a glyph of that size is already a megabyte.
constexpr int kMaxPpem = 1024;

// A CreateFontA request as the caches key it.
struct TRequestKey {
  int Height, Width, Weight;
  bool Italic, Underline, StrikeOut, Script;
  std::string Face;  // lower case: GDI face names are case-insensitive
  bool operator==(const TRequestKey&) const = default;
};

// The system's own objects, known here only by their handles.
struct TSourceFace;  // a face found for requests
struct TSourceSize;  // a face opened at one size

// What a request resolved to, as tests and diagnostics see it.
struct TFaceNames {
  std::string Family, Style, File;  // empty where the system does not say
  bool SyntheticBold = false, SyntheticItalic = false;
};

// Which sized glyph set a request needs: requests with equal keys share one. The meaning
// of the numbers is the source's own (a pixel size and scales, or the request's height,
// width and weight).
struct TSizeKey {
  const TSourceFace* Face = nullptr;
  int32_t Size = 0, Width = 0, Weight = 0, Slant = 0;
  bool Bold = false;
  auto operator<=>(const TSizeKey&) const = default;
};

struct TSizeChoice {
  TSizeKey Key;
  // The cell height of the empty glyph set given when the size cannot be had; the cache
  // puts in the asked height, a source may correct it.
  int EmptyHeight = 0;
  TFaceNames Names;  // OpenSize may complete them once the system has chosen
  // A size the source had to open to know the key; the cache closes it when the key's set
  // is already there.
  TSourceSize* Prepared = nullptr;
};

// A size's metrics as GDI reports them.
struct TSizeMetrics {
  int Ppem = 0;
  int Ascent = 0, Descent = 0;                // tmAscent / tmDescent
  int AverageWidth = 0;                       // after the width request
  int UnderlineTop = 0, UnderlineHeight = 1;  // rows relative to the baseline (down is +)
  int StrikeOutTop = 0, StrikeOutHeight = 1;
  bool Embolden = false;  // synthetic bold
};

// Where a line of thickness t centred at position p (font units; above the baseline for
// positive values) lies at ppem: its first row counted from the baseline downwards, and
// its height in rows, at least one. Every source's underline and strike-out follow this
// rule, so they land on the same rows on every system.
inline void LineRows(int position, int thickness, int ppem, int unitsPerEm, int& top,
                     int& height) {
  const double py = double(position) * ppem / unitsPerEm;
  height = std::max(1, int(std::lround(double(thickness) * ppem / unitsPerEm)));
  top = int(std::lround(-py - height / 2.0));
}

// One glyph as drawn: Rows rows of Width coverage bytes, the first at Coverage and each
// next one Pitch bytes on, placed at (pen + Left, baseline - Top). Coverage stays valid
// until the next call into the source.
struct TGlyphImage {
  int Left = 0, Top = 0, Width = 0, Rows = 0;
  int Advance = 0;  // whole pixels
  const uint8_t* Coverage = nullptr;
  ptrdiff_t Pitch = 0;
};

// The face name of the stock font (a 12-pixel face of the system's default sans family).
extern const char* const kStockFace;

// The face for a request; empty when the system has no face at all.
std::shared_ptr<TSourceFace> FindFace(const TRequestKey& request);
// The size of the face the request needs; false when it cannot be had (the choice still
// gives the empty set's height and the names).
bool ChooseSize(TSourceFace& face, const TRequestKey& request, TSizeChoice& choice);
// Opens the chosen size (taking over choice.Prepared); nullptr when the system makes none.
TSourceSize* OpenSize(TSizeChoice& choice, TSizeMetrics& metrics);
void CloseSize(TSourceSize* size);
// Draws one Windows-1252 byte at the size.
void RenderGlyph(TSourceSize* size, uint8_t byte, TGlyphImage& glyph);

// Forgets what the source keeps of earlier requests (faces still in use stay open).
void ResetFaceSource();
// Tests: only these font files (none: no fonts at all), or the system's fonts again.
void UseFaceFilesForTests(const std::vector<std::string>& files);
void UseSystemFacesForTests();
