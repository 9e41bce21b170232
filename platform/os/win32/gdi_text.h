// Windows' own text: fonts made by the system's CreateFontA, glyphs drawn by its TextOutA
// into a DIB section and taken from there as coverage, metrics from its text metrics.
//
// A narrow interface without windows.h: our drawing layer has its own HDC, HFONT and
// friends (platform/core/draw/gdi.h), which must never meet the system's in one source file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wintext {

struct TRequest {
  int Height = 0, Width = 0, Weight = 400;
  bool Italic = false;
  std::string Face;  // the face to ask the system for
};

struct TMetrics {
  int Ascent = 0, Descent = 0, AverageWidth = 0, Ppem = 0, Weight = 400;
  int UnderlineTop = 0, UnderlineHeight = 1;  // rows relative to the baseline, down is +
  int StrikeOutTop = 0, StrikeOutHeight = 1;
  std::string Face;  // the face the system chose
};

struct TGlyphImage {
  int Left = 0, Top = 0, Width = 0, Rows = 0;  // placed at (pen + Left, baseline - Top)
  int Advance = 0;
  std::vector<uint8_t> Coverage;  // Rows rows of Width bytes
};

// A system font for the request; nullptr when the system made none.
void* CreateSystemFont(const TRequest& request, TMetrics& metrics);
void DeleteSystemFont(void* font);
// Draws one Windows-1252 character with the font and reads back its coverage.
void RenderGlyph(void* font, uint8_t byte, TGlyphImage& glyph);
// Is a scalable face of this name installed for everybody (not one we registered)?
bool FaceInstalled(const std::string& face);
// Registers a font file's bytes for this process only; false when the system refuses it.
bool AddPrivateFont(const void* data, size_t size);
// Registers a font file for this process only (tests).
bool AddPrivateFontFile(const std::string& path);

}  // namespace wintext
