// The fonts behind the HFONT handles: resolved requests, sized glyph sets, rendered glyphs.
//
// Only the platform layer and its tests see this. A handle is a small slot pointing at a
// cached font entry; making and freeing one never asks the system's face source
// (face_source.h) again for a request seen before. Drawing (gdi.h) sits above this and
// turns its font calls into these; nothing here knows a canvas. Like the game, all of
// this runs on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/draw/face_source.h"

// One rendered glyph: coverage rows of Width bytes, placed at (pen + Left, baseline - Top).
struct TGlyph {
  int16_t Left = 0, Top = 0;
  uint16_t Width = 0, Rows = 0;
  int32_t Advance = 0;  // whole pixels, as text extents add them up
  uint32_t Offset = 0;  // into the glyph set's coverage store
};

// A face at one size, with its glyphs for the 256 Windows-1252 bytes, rendered when first
// used.
struct TGlyphSet {
  std::shared_ptr<TSourceFace> Face;  // empty: no font at all, every glyph is empty
  TSourceSize* Size = nullptr;        // the face opened at this size
  int Ppem = 0;
  int Ascent = 0, Descent = 0;                // as GDI reports tmAscent / tmDescent
  int AverageWidth = 0;                       // average character width after the width request
  int UnderlineTop = 0, UnderlineHeight = 1;  // rows relative to the baseline (down is +)
  int StrikeOutTop = 0, StrikeOutHeight = 1;
  bool Embolden = false;  // synthetic bold
  TFaceNames Names;       // what the requests of this set resolved to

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

// The stock font's weight, a regular face's: what gdi calls FW_NORMAL.
constexpr int kRegularWeight = 400;

// A handle slot for what the request resolves to: the cached entry when the request was
// seen before. The request's numbers must already lie within kMaxPpem and its face be
// lower case, as CreateFontA makes them.
TFont* NewFontHandle(TRequestKey&& key);
// Gives the slot back for reuse. Ignores nullptr, pointers that are no handle of ours and
// handles freed already.
void FreeFontHandle(TFont* font);
// The entry for a handle; the stock font for nullptr and for a freed handle.
TFontEntry& FontEntryOf(const TFont* font);

// --- For tests and benchmarks ---------------------------------------------------------
// Handles created and not yet deleted.
int LiveFontHandles();
// Drops every cached request, face and glyph (handles still alive keep their entries).
void ResetFontCaches();
// Match against exactly these font files instead of the system's configuration (an
// empty list: no fonts at all). Resets the caches and the one-time missing-fonts notice.
void UseFontFilesForTests(const std::vector<std::string>& files);
// Back to the system's own fonts.
void UseSystemFontsForTests();
