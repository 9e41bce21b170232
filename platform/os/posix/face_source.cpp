// The face source on fontconfig and FreeType: faces matched, sizes opened, glyphs drawn.
//
// The font cache above (font_cache.cpp) asks only for what it has not seen; below it,
// fontconfig's answer is kept per face name, weight, slant and family and every opened
// face per file, so a new size of a known request costs no fontconfig match.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/core/draw/face_source.h"

#include "platform/core/system/cp1252.h"
#include "platform/core/system/messages.h"

// An opened face and the table values the metrics are made of, in font units.
struct TSourceFace {
  FT_Face Face = nullptr;
  std::string File, Family, Style;
  int Weight = 400;     // OpenType weight class of the face
  bool Italic = false;  // the face is slanted by design
  int UnitsPerEm = 2048;
  int WinAscent = 0, WinDescent = 0;  // GDI's ascent and descent come from these
  int AvgCharWidth = 0;
  int UnderlinePosition = 0, UnderlineThickness = 0;
  int StrikeOutPosition = 0, StrikeOutSize = 0;

  ~TSourceFace() {
    if (Face) FT_Done_Face(Face);
  }
};

namespace {

// Synthetic italic: the slant of GDI's simulated italic, about 12 degrees.
constexpr double kShear = 0.21;
// A face name that no configuration mentions, to tell a configured alias from the
// fallback fontconfig appends to every name.
constexpr const char* kSentinel = "mrwuzzel-no-such-family";

using TMatchKey =
    std::tuple<std::string, int /*fontconfig weight*/, bool /*italic*/, bool /*script*/>;

struct TFontSystem {
  FT_Library Library = nullptr;
  bool FontconfigOk = false;
  FcConfig* Config = nullptr;  // nullptr: the system's current configuration
  bool NoticeShown = false;
  int OpenErrno = 0;  // why the last font file would not open, when the system said

  std::map<std::pair<std::string, int>, std::shared_ptr<TSourceFace>> Faces;
  std::map<TMatchKey, std::shared_ptr<TSourceFace>> Matches;
  std::unordered_map<std::string, bool> Known;  // face names the configuration knows
};

TFontSystem* TheSystem = nullptr;

// Hands fontconfig's own memory back at exit; without it, every process that drew text
// would show up in leak checkers. Nothing of ours still holds a fontconfig object then.
void FinishFontconfig() {
  if (TheSystem->Config) FcConfigDestroy(TheSystem->Config);
  TheSystem->Config = nullptr;
  TheSystem->FontconfigOk = false;
  FcFini();
}

TFontSystem& System() {
  if (!TheSystem) {
    TheSystem = new TFontSystem;  // never freed: outlives every static canvas
    if (FT_Init_FreeType(&TheSystem->Library) != 0) TheSystem->Library = nullptr;
    TheSystem->FontconfigOk = FcInit() == FcTrue;
    if (TheSystem->FontconfigOk) std::atexit(FinishFontconfig);
  }
  return *TheSystem;
}

void ShowMissingFontsNotice() {
  TFontSystem& s = System();
  if (s.NoticeShown) return;
  s.NoticeShown = true;
  // Fonts that are installed but cannot be opened are not a matter of packages: a
  // process out of file descriptors cannot open them (nor anything else).
  int why = s.OpenErrno;
  if (why != EMFILE && why != ENFILE) {
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    why = probe < 0 ? errno : 0;
    if (probe >= 0) ::close(probe);
  }
  if (why == EMFILE || why == ENFILE) {
    std::fprintf(stderr, "%s\n",
                 TrFormat("mrwuzzel: cannot open the fonts, texts will not be shown: {1}",
                          {SystemErrorText(why)})
                     .c_str());
    return;
  }
  std::fprintf(stderr, "%s\n",
               Tr("mrwuzzel: no usable fonts found, texts will not be shown; install the Debian "
                  "packages fonts-dejavu-core and fonts-comic-neue"));
}

// Family names compare as fontconfig compares them: ignoring case and blanks.
bool SameFamily(const char* a, const char* b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (;;) {
    while (*a == ' ') ++a;
    while (*b == ' ') ++b;
    if (lower(*a) != lower(*b)) return false;
    if (!*a) return true;
    ++a;
    ++b;
  }
}

// The family names of a pattern after the configuration's substitutions.
std::vector<std::string> SubstitutedFamilies(const char* first, const char* second) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(first));
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(second));
  FcConfigSubstitute(System().Config, p, FcMatchPattern);
  std::vector<std::string> out;
  FcChar8* f = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &f) == FcResultMatch; ++i)
    out.emplace_back(reinterpret_cast<const char*>(f));
  FcPatternDestroy(p);
  return out;
}

// Does the configuration know this name: an alias put in right after it (metric and
// style substitutes such as "Comic Sans MS"), or a generic family it belongs to (Verdana
// and "MS Sans Serif" are sans-serif faces)? Unknown names such as "DEFAULT" only get the
// fallback that every name gets. Two probes show it: after a name that no rule knows,
// anything put in before the second family belongs to the name; and a generic family
// given as the second one stops the fallback, so another generic family can only come
// from the name.
bool KnownToConfiguration(const std::string& name) {
  TFontSystem& s = System();
  if (auto it = s.Known.find(name); it != s.Known.end()) return it->second;
  bool known = false;
  const std::vector<std::string> aliased = SubstitutedFamilies(name.c_str(), kSentinel);
  for (const std::string& f : aliased) {
    if (SameFamily(f.c_str(), kSentinel)) break;
    if (!SameFamily(f.c_str(), name.c_str())) known = true;
  }
  static const char* const kGeneric[] = {"sans-serif", "serif", "monospace", "cursive", "fantasy"};
  for (const char* probe : {"serif", "monospace"}) {
    for (const std::string& f : SubstitutedFamilies(name.c_str(), probe))
      for (const char* g : kGeneric)
        if (!SameFamily(g, probe) && SameFamily(f.c_str(), g)) known = true;
  }
  s.Known.emplace(name, known);
  return known;
}

FcPattern* Match(const std::vector<const char*>& families, int fcWeight, bool italic) {
  TFontSystem& s = System();
  FcPattern* p = FcPatternCreate();
  for (const char* f : families)
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(f));
  FcPatternAddInteger(p, FC_WEIGHT, fcWeight);
  FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(s.Config, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult r;
  FcPattern* m = FcFontMatch(s.Config, p, &r);
  FcPatternDestroy(p);
  FcChar8* file = nullptr;
  if (m && FcPatternGetString(m, FC_FILE, 0, &file) != FcResultMatch) {
    FcPatternDestroy(m);
    m = nullptr;
  }
  return m;
}

// Does the matched font answer the asked name: the family itself (any of its names), or
// whatever the configuration gives for a name it knows?
bool Answers(FcPattern* m, const std::string& name) {
  if (name.empty()) return false;
  FcChar8* f = nullptr;
  for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &f) == FcResultMatch; ++i)
    if (SameFamily(reinterpret_cast<const char*>(f), name.c_str())) return true;
  return KnownToConfiguration(name);
}

std::shared_ptr<TSourceFace> OpenFace(FcPattern* m) {
  TFontSystem& s = System();
  FcChar8* file = nullptr;
  int index = 0;
  FcPatternGetString(m, FC_FILE, 0, &file);
  FcPatternGetInteger(m, FC_INDEX, 0, &index);
  std::pair<std::string, int> key{reinterpret_cast<const char*>(file), index};
  auto it = s.Faces.find(key);
  if (it != s.Faces.end()) return it->second;

  FT_Face face = nullptr;
  errno = 0;
  if (!s.Library || FT_New_Face(s.Library, key.first.c_str(), index, &face) != 0) {
    s.OpenErrno = errno;
    return nullptr;
  }
  auto e = std::make_shared<TSourceFace>();
  e->Face = face;
  e->File = key.first;
  FcChar8* str = nullptr;
  if (FcPatternGetString(m, FC_FAMILY, 0, &str) == FcResultMatch)
    e->Family = reinterpret_cast<const char*>(str);
  if (FcPatternGetString(m, FC_STYLE, 0, &str) == FcResultMatch)
    e->Style = reinterpret_cast<const char*>(str);
  int w = FC_WEIGHT_REGULAR;
  if (FcPatternGetInteger(m, FC_WEIGHT, 0, &w) == FcResultMatch) e->Weight = FcWeightToOpenType(w);
  e->Italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  e->UnitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  e->WinAscent = face->ascender;
  e->WinDescent = -face->descender;
  // FreeType gives the centre of the underline (the post table has its top).
  e->UnderlinePosition = face->underline_position;
  e->UnderlineThickness = face->underline_thickness;
  e->StrikeOutPosition = e->UnitsPerEm * 26 / 100;
  e->StrikeOutSize = face->underline_thickness;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->version != 0xFFFF) {
    if (os2->usWinAscent || os2->usWinDescent) {
      e->WinAscent = os2->usWinAscent;
      e->WinDescent = os2->usWinDescent;
    }
    e->AvgCharWidth = os2->xAvgCharWidth;
    if (os2->yStrikeoutSize > 0) {  // the table gives the top of the stroke
      e->StrikeOutPosition = os2->yStrikeoutPosition - os2->yStrikeoutSize / 2;
      e->StrikeOutSize = os2->yStrikeoutSize;
    }
  }
  if (e->UnderlineThickness <= 0) e->UnderlineThickness = e->UnitsPerEm / 20;
  if (e->StrikeOutSize <= 0) e->StrikeOutSize = e->UnderlineThickness;
  s.Faces.emplace(key, e);
  return e;
}

int Round26(FT_Pos v) { return int((v + 32) >> 6); }

// Faces of the old screen-font era that Linux systems do not have, and the installed
// face whose widths come closest. fontconfig would answer "MS Sans Serif" with DejaVu
// Sans, which is so much wider that the round-end banner's texts run out of their box.
const char* StandInFor(const std::string& face) {
  static const struct {
    const char* Face;
    const char* StandIn;
  } kStandIns[] = {{"MS Sans Serif", "Liberation Sans"}};
  for (const auto& e : kStandIns)
    if (SameFamily(face.c_str(), e.Face)) return e.StandIn;
  return nullptr;
}

// The face for a request. Scalable faces do not depend on the size, so the answer is
// kept per name, weight, slant and family, and a new size of a known request costs no
// fontconfig match.
std::shared_ptr<TSourceFace> MatchFace(const TRequestKey& k) {
  TFontSystem& s = System();
  if (!s.FontconfigOk || !s.Library) return nullptr;
  const int fcWeight = FcWeightFromOpenType(k.Weight);
  TMatchKey key{k.Face, fcWeight, k.Italic, k.Script};
  if (auto it = s.Matches.find(key); it != s.Matches.end()) return it->second;
  FcPattern* m = nullptr;
  if (const char* standIn = StandInFor(k.Face)) {
    m = Match({standIn, k.Face.c_str()}, fcWeight, k.Italic);
    if (m && !Answers(m, standIn)) {
      FcPatternDestroy(m);
      m = nullptr;
    }
  }
  if (!m) m = Match({k.Face.c_str()}, fcWeight, k.Italic);
  if (m && !Answers(m, k.Face) && k.Script) {
    // A name that matches nothing, in the script family: a casual handwriting face.
    FcPatternDestroy(m);
    m = Match({k.Face.c_str(), "Comic Neue", "cursive"}, fcWeight, k.Italic);
  }
  // Otherwise fontconfig's own fallback for an unknown name is the sans face.
  std::shared_ptr<TSourceFace> face = m ? OpenFace(m) : nullptr;
  if (m) FcPatternDestroy(m);
  if (s.Matches.size() > 4096) s.Matches.clear();
  s.Matches.emplace(std::move(key), face);
  return face;
}

}  // namespace

// A face opened at one size, with how its glyphs are drawn.
struct TSourceSize {
  FT_Size Size = nullptr;
  FT_Face Face = nullptr;
  int Ppem = 0;
  int32_t ScaleX = 0x10000;  // 16.16 horizontal scale
  int32_t Shear = 0;         // 16.16 slant of a synthetic italic
  bool Embolden = false;     // synthetic bold
  TSizeMetrics Metrics;      // handed over when the cache opens the size
};

const char* const kStockFace = "sans-serif";

std::shared_ptr<TSourceFace> FindFace(const TRequestKey& k) {
  std::shared_ptr<TSourceFace> face = MatchFace(k);
  if (!face) ShowMissingFontsNotice();
  return face;
}

bool ChooseSize(TSourceFace& face, const TRequestKey& k, TSizeChoice& choice) {
  int ppem = choice.EmptyHeight;
  if (k.Height > 0) {  // a cell height: ascent + descent
    int cell = std::max(1, face.WinAscent + face.WinDescent);
    ppem = int(std::lround(double(k.Height) * face.UnitsPerEm / cell));
  }
  ppem = std::clamp(ppem, 1, kMaxPpem);
  const bool embolden = k.Weight > 550 && face.Weight < 600;
  const bool shear = k.Italic && !face.Italic;
  choice.EmptyHeight = ppem;
  choice.Names = {face.Family, face.Style, face.File, embolden, shear};

  // A width request scales horizontally by asked / natural average width, and the
  // natural average is known only once the size is set: so the size is opened here and
  // the cache closes it again when it has the set already. This runs once per new
  // request only.
  FT_Size size = nullptr;
  if (FT_New_Size(face.Face, &size) != 0) return false;
  FT_Activate_Size(size);
  if (FT_Set_Pixel_Sizes(face.Face, 0, FT_UInt(ppem)) != 0) {
    FT_Done_Size(size);
    return false;
  }
  const FT_Size_Metrics& sm = size->metrics;
  int natural = Round26(FT_MulFix(face.AvgCharWidth, sm.x_scale));
  if (face.AvgCharWidth <= 0 || natural <= 0) natural = std::max(1, (ppem + 1) / 2);
  int32_t scale = 0x10000;
  if (k.Width != 0) {
    double f = std::clamp(double(std::abs(k.Width)) / natural, 1.0 / 16, 16.0);
    scale = int32_t(std::lround(f * 65536.0));
  }
  const int32_t shearFixed = shear ? int32_t(std::lround(kShear * 65536.0)) : 0;
  choice.Key = {&face, ppem, scale, 0, shearFixed, embolden};

  auto* p = new TSourceSize;
  p->Size = size;
  p->Face = face.Face;
  p->Ppem = ppem;
  p->ScaleX = scale;
  p->Shear = shearFixed;
  p->Embolden = embolden;
  TSizeMetrics& m = p->Metrics;
  m.Ppem = ppem;
  m.Embolden = embolden;
  m.Ascent = Round26(FT_MulFix(face.WinAscent, sm.y_scale));
  m.Descent = Round26(FT_MulFix(face.WinDescent, sm.y_scale));
  m.AverageWidth = k.Width != 0 ? std::abs(k.Width) : natural;
  LineRows(face.UnderlinePosition, face.UnderlineThickness, ppem, face.UnitsPerEm, m.UnderlineTop,
           m.UnderlineHeight);
  LineRows(face.StrikeOutPosition, face.StrikeOutSize, ppem, face.UnitsPerEm, m.StrikeOutTop,
           m.StrikeOutHeight);
  choice.Prepared = p;
  return true;
}

TSourceSize* OpenSize(TSizeChoice& choice, TSizeMetrics& metrics) {
  TSourceSize* size = choice.Prepared;
  choice.Prepared = nullptr;
  if (size) metrics = size->Metrics;
  return size;
}

void CloseSize(TSourceSize* size) {
  if (!size) return;
  FT_Done_Size(size->Size);
  delete size;
}

void RenderGlyph(TSourceSize* size, uint8_t byte, TGlyphImage& g) {
  g = {};
  FT_Face face = size->Face;
  FT_Activate_Size(size->Size);
  FT_Matrix m{size->ScaleX, size->Shear, 0, 0x10000};
  const bool transform = size->ScaleX != 0x10000 || size->Shear != 0;
  FT_Set_Transform(face, transform ? &m : nullptr, nullptr);

  char32_t cp = UnicodeFromCp1252(byte);
  if (cp == 0) cp = byte;  // the undefined bytes: their C1 code points, shown as missing
  FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
  FT_Error err = FT_Load_Glyph(face, index, FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_BITMAP);
  FT_Set_Transform(face, nullptr, nullptr);
  if (err != 0) return;
  FT_GlyphSlot slot = face->glyph;
  if (size->Embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Like GDI's simulated bold: strokes grow to the right, the advance by a pixel.
    FT_Pos strength = FT_Pos(size->Ppem) * 64 / 24;
    FT_Outline_EmboldenXY(&slot->outline, strength, strength / 4);
    FT_Outline_Translate(&slot->outline, strength / 2, 0);
  }
  g.Advance = Round26(slot->advance.x) + (size->Embolden ? 1 : 0);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& b = slot->bitmap;
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.width == 0 || b.rows == 0) return;
  g.Left = slot->bitmap_left;
  g.Top = slot->bitmap_top;
  g.Width = int(b.width);
  g.Rows = int(b.rows);
  // Rows run top down; a negative pitch means the buffer starts with the bottom row.
  g.Pitch = b.pitch;
  g.Coverage = b.pitch >= 0 ? b.buffer : b.buffer + size_t(b.rows - 1) * size_t(-b.pitch);
}

void ResetFaceSource() {
  TFontSystem& s = System();
  s.Known.clear();
  s.Matches.clear();
  s.Faces.clear();
}

void UseFaceFilesForTests(const std::vector<std::string>& files) {
  TFontSystem& s = System();
  if (s.Config) FcConfigDestroy(s.Config);
  s.Config = FcConfigCreate();
  for (const std::string& f : files)
    FcConfigAppFontAddFile(s.Config, reinterpret_cast<const FcChar8*>(f.c_str()));
  s.NoticeShown = false;
}

void UseSystemFacesForTests() {
  TFontSystem& s = System();
  if (s.Config) FcConfigDestroy(s.Config);
  s.Config = nullptr;
}
