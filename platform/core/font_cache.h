// Fonts behind the HFONT handles: matched faces, sized glyph sets and rendered glyphs.
//
// Only the platform layer and its tests see this. A handle is a small slot pointing at a
// cached font entry; creating and deleting one never parses a file or asks fontconfig
// again for a request seen before. Like the game, all of this runs on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/gdi.h"

// One rendered glyph: coverage rows of Width bytes, placed at (pen + Left, baseline - Top).
struct TGlyph {
  int16_t Left = 0, Top = 0;
  uint16_t Width = 0, Rows = 0;
  int32_t Advance = 0;   // whole pixels, as text extents add them up
  uint32_t Offset = 0;   // into the glyph set's coverage store
};

struct TFaceEntry;

// A face at one pixel size, horizontal scale, boldening and slant, with its glyphs for
// the 256 Windows-1252 bytes, rendered when first used.
struct TGlyphSet {
  std::shared_ptr<TFaceEntry> Face;  // empty: no font at all, every glyph is empty
  int Ppem = 0;
  int Ascent = 0, Descent = 0;         // as GDI reports tmAscent / tmDescent
  int AverageWidth = 0;                // average character width after the width request
  int UnderlineTop = 0, UnderlineHeight = 1;  // rows relative to the baseline (down is +)
  int StrikeOutTop = 0, StrikeOutHeight = 1;
  int32_t ScaleX = 0x10000;            // 16.16 horizontal scale
  int32_t Shear = 0;                   // 16.16 slant of a synthetic italic
  bool Embolden = false;               // synthetic bold
  void* Size = nullptr;                // the FT_Size of this set

  const TGlyph& Glyph(uint8_t byte) {
    if (!Ready[byte]) Render(byte);
    return Glyphs[byte];
  }
  const uint8_t* Coverage(const TGlyph& g) const { return Store.data() + g.Offset; }

  TGlyphSet() = default;
  TGlyphSet(const TGlyphSet&) = delete;
  TGlyphSet& operator=(const TGlyphSet&) = delete;
  ~TGlyphSet();

 private:
  void Render(uint8_t byte);
  bool Ready[256] = {};
  TGlyph Glyphs[256];
  std::vector<uint8_t> Store;
};

// What one CreateFontA request resolved to.
struct TFontEntry {
  std::shared_ptr<TGlyphSet> Glyphs;
  bool Underline = false, StrikeOut = false;
  std::string Family, Style, File;  // of the matched face; empty without fonts
  bool SyntheticBold = false, SyntheticItalic = false;
};

// The object behind an HFONT. Slots are recycled, never freed, so a stale handle (a font
// deleted while still selected) stays safe: it reads as the stock font.
struct TFont {
  std::shared_ptr<TFontEntry> Entry;
  bool Alive = false;
  TFont* NextFree = nullptr;
};

// The entry for a handle; the stock font for nullptr and for a deleted handle.
TFontEntry& FontEntryOf(HFONT font);

// A CreateFontA request as the font caches key it.
struct TRequestKey {
  int Height, Width, Weight;
  bool Italic, Underline, StrikeOut, Script;
  std::string Face;  // lower case: GDI face names are case-insensitive
  bool operator==(const TRequestKey&) const = default;
};
struct TRequestHash {
  size_t operator()(const TRequestKey& k) const {
    size_t h = std::hash<std::string>()(k.Face);
    auto mix = [&](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(size_t(unsigned(k.Height)));
    mix(size_t(unsigned(k.Width)));
    mix(size_t(unsigned(k.Weight)));
    mix(size_t(k.Italic) | size_t(k.Underline) << 1 | size_t(k.StrikeOut) << 2 | size_t(k.Script) << 3);
    return h;
  }
};

// What each system's font code gives the handles (font_handles.cpp): the cached entry
// for a request, and the stock font's.
std::shared_ptr<TFontEntry> FontEntryFor(TRequestKey&& key);
TFontEntry& StockFontEntry();

// --- For tests and benchmarks ---------------------------------------------------------
// Handles created and not yet deleted.
int LiveFontHandles();
// Drops every cached match, face and glyph (handles still alive keep their entries).
void ResetFontCaches();
// Match against exactly these font files instead of the system's configuration (an
// empty list: no fonts at all). Resets the caches and the one-time missing-fonts notice.
void UseFontFilesForTests(const std::vector<std::string>& files);
// Back to the system's fontconfig configuration.
void UseSystemFontsForTests();
