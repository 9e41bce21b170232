// Fonts: CreateFontA / SelectObject / DeleteObject on fontconfig and FreeType.
//
// The game creates and deletes a font for every piece of text, hundreds per second while
// the help page scrolls, so everything behind a handle is cached: the fontconfig answer
// per request, the opened FreeType face per file, a sized glyph set per (face, pixel size,
// width scale, boldening, slant) and every glyph bitmap once rendered. A warm create,
// draw and delete touches none of the libraries.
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
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/cp1252.h"
#include "platform/core/messages.h"
#include "platform/core/font_cache.h"

// An opened face and the table values the metrics are made of, in font units.
struct TFaceEntry {
  FT_Face Face = nullptr;
  std::string File, Family, Style;
  int Weight = 400;       // OpenType weight class of the face
  bool Italic = false;    // the face is slanted by design
  int UnitsPerEm = 2048;
  int WinAscent = 0, WinDescent = 0;  // GDI's ascent and descent come from these
  int AvgCharWidth = 0;
  int UnderlinePosition = 0, UnderlineThickness = 0;
  int StrikeOutPosition = 0, StrikeOutSize = 0;

  ~TFaceEntry() {
    if (Face) FT_Done_Face(Face);
  }
};

namespace {

// Synthetic italic: the slant of GDI's simulated italic, about 12 degrees.
constexpr double kShear = 0.21;
// Pixel sizes beyond this are cut down: a glyph of that size is already a megabyte.
constexpr int kMaxPpem = 1024;
// A face name that no configuration mentions, to tell a configured alias from the
// fallback fontconfig appends to every name.
constexpr const char* kSentinel = "mrwuzzel-no-such-family";

using TMatchKey = std::tuple<std::string, int /*fontconfig weight*/, bool /*italic*/, bool /*script*/>;
using TSetKey = std::tuple<const TFaceEntry*, int /*ppem*/, int32_t /*scale*/, int32_t /*shear*/, bool>;

struct TFontSystem {
  FT_Library Library = nullptr;
  bool FontconfigOk = false;
  FcConfig* Config = nullptr;  // nullptr: the system's current configuration
  bool NoticeShown = false;
  int OpenErrno = 0;  // why the last font file would not open, when the system said

  std::map<std::pair<std::string, int>, std::shared_ptr<TFaceEntry>> Faces;
  std::map<TMatchKey, std::shared_ptr<TFaceEntry>> Matches;
  std::map<TSetKey, std::shared_ptr<TGlyphSet>> Sets;
  std::unordered_map<TRequestKey, std::shared_ptr<TFontEntry>, TRequestHash> Requests;
  std::unordered_map<std::string, bool> Known;  // face names the configuration knows
  std::shared_ptr<TFontEntry> Stock;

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

std::shared_ptr<TFaceEntry> OpenFace(FcPattern* m) {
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
  auto e = std::make_shared<TFaceEntry>();
  e->Face = face;
  e->File = key.first;
  FcChar8* str = nullptr;
  if (FcPatternGetString(m, FC_FAMILY, 0, &str) == FcResultMatch) e->Family = reinterpret_cast<const char*>(str);
  if (FcPatternGetString(m, FC_STYLE, 0, &str) == FcResultMatch) e->Style = reinterpret_cast<const char*>(str);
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
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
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

// Drops cached values nobody uses once a cache has grown past its bound, so a program
// asking for ever new sizes cannot grow without end.
template <class Map>
void Trim(Map& map, size_t bound) {
  if (map.size() <= bound) return;
  for (auto it = map.begin(); it != map.end();)
    it = it->second.use_count() == 1 ? map.erase(it) : std::next(it);
}

int Round26(FT_Pos v) { return int((v + 32) >> 6); }

std::shared_ptr<TGlyphSet> EmptySet(int cellHeight) {
  auto g = std::make_shared<TGlyphSet>();
  g->Ppem = cellHeight;
  g->Ascent = cellHeight;
  g->Descent = 0;
  return g;
}

std::shared_ptr<TGlyphSet> GlyphSetFor(const std::shared_ptr<TFaceEntry>& face, int ppem, int width,
                                       bool embolden, bool shear) {
  TFontSystem& s = System();
  // A width request scales horizontally by asked / natural average width, and the
  // natural average is known only once the size is set: so the size comes first and the
  // set is looked up after. This runs once per new request only.
  FT_Size size = nullptr;
  if (FT_New_Size(face->Face, &size) != 0) return EmptySet(ppem);
  FT_Activate_Size(size);
  if (FT_Set_Pixel_Sizes(face->Face, 0, FT_UInt(ppem)) != 0) {
    FT_Done_Size(size);
    return EmptySet(ppem);
  }
  const FT_Size_Metrics& sm = size->metrics;
  int natural = Round26(FT_MulFix(face->AvgCharWidth, sm.x_scale));
  if (face->AvgCharWidth <= 0 || natural <= 0) natural = std::max(1, (ppem + 1) / 2);
  int32_t scale = 0x10000;
  if (width != 0) {
    double f = std::clamp(double(std::abs(width)) / natural, 1.0 / 16, 16.0);
    scale = int32_t(std::lround(f * 65536.0));
  }
  int32_t shearFixed = shear ? int32_t(std::lround(kShear * 65536.0)) : 0;

  TSetKey key{face.get(), ppem, scale, shearFixed, embolden};
  if (auto it = s.Sets.find(key); it != s.Sets.end()) {
    FT_Done_Size(size);
    return it->second;
  }
  auto g = std::make_shared<TGlyphSet>();
  g->Face = face;
  g->Size = size;
  g->Ppem = ppem;
  g->ScaleX = scale;
  g->Shear = shearFixed;
  g->Embolden = embolden;
  g->Ascent = Round26(FT_MulFix(face->WinAscent, sm.y_scale));
  g->Descent = Round26(FT_MulFix(face->WinDescent, sm.y_scale));
  g->AverageWidth = width != 0 ? std::abs(width) : natural;
  // A line of thickness t centred at its position (above the baseline for
  // positive values); rows are counted from the baseline downwards.
  auto line = [&](int position, int thickness, int& top, int& height) {
    double py = double(position) * ppem / face->UnitsPerEm;
    height = std::max(1, int(std::lround(double(thickness) * ppem / face->UnitsPerEm)));
    top = int(std::lround(-py - height / 2.0));
  };
  line(face->UnderlinePosition, face->UnderlineThickness, g->UnderlineTop, g->UnderlineHeight);
  line(face->StrikeOutPosition, face->StrikeOutSize, g->StrikeOutTop, g->StrikeOutHeight);
  Trim(s.Sets, 512);
  s.Sets.emplace(key, g);
  return g;
}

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
std::shared_ptr<TFaceEntry> MatchFace(const TRequestKey& k) {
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
  std::shared_ptr<TFaceEntry> face = m ? OpenFace(m) : nullptr;
  if (m) FcPatternDestroy(m);
  if (s.Matches.size() > 4096) s.Matches.clear();
  s.Matches.emplace(std::move(key), face);
  return face;
}

std::shared_ptr<TFontEntry> Resolve(const TRequestKey& k) {
  auto entry = std::make_shared<TFontEntry>();
  entry->Underline = k.Underline;
  entry->StrikeOut = k.StrikeOut;
  const int asked = k.Height == 0 ? 12 : std::min(std::abs(k.Height), kMaxPpem);

  std::shared_ptr<TFaceEntry> face = MatchFace(k);
  if (!face) {
    ShowMissingFontsNotice();
    entry->Glyphs = EmptySet(asked);
    return entry;
  }

  int ppem = asked;
  if (k.Height > 0) {  // a cell height: ascent + descent
    int cell = std::max(1, face->WinAscent + face->WinDescent);
    ppem = int(std::lround(double(k.Height) * face->UnitsPerEm / cell));
  }
  ppem = std::clamp(ppem, 1, kMaxPpem);
  const bool embolden = k.Weight > 550 && face->Weight < 600;
  const bool shear = k.Italic && !face->Italic;
  entry->Glyphs = GlyphSetFor(face, ppem, k.Width, embolden, shear);
  entry->Family = face->Family;
  entry->Style = face->Style;
  entry->File = face->File;
  entry->SyntheticBold = embolden;
  entry->SyntheticItalic = shear;
  return entry;
}


}  // namespace

std::shared_ptr<TFontEntry> FontEntryFor(TRequestKey&& k) {
  TFontSystem& s = System();
  if (auto it = s.Requests.find(k); it != s.Requests.end()) return it->second;
  std::shared_ptr<TFontEntry> e = Resolve(k);
  Trim(s.Requests, 4096);
  s.Requests.emplace(std::move(k), e);
  return e;
}

TFontEntry& StockFontEntry() {
  TFontSystem& s = System();
  if (!s.Stock) s.Stock = FontEntryFor({-12, 0, FW_NORMAL, false, false, false, false, "sans-serif"});
  return *s.Stock;
}

TGlyphSet::~TGlyphSet() {
  if (Size) FT_Done_Size(static_cast<FT_Size>(Size));
}

void TGlyphSet::Render(uint8_t byte) {
  Ready[byte] = true;
  TGlyph& g = Glyphs[byte];
  g = {};
  if (!Face || !Size) return;
  FT_Face face = Face->Face;
  FT_Activate_Size(static_cast<FT_Size>(Size));
  FT_Matrix m{ScaleX, Shear, 0, 0x10000};
  const bool transform = ScaleX != 0x10000 || Shear != 0;
  FT_Set_Transform(face, transform ? &m : nullptr, nullptr);

  char32_t cp = UnicodeFromCp1252(byte);
  if (cp == 0) cp = byte;  // the undefined bytes: their C1 code points, shown as missing
  FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
  FT_Error err = FT_Load_Glyph(face, index, FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_BITMAP);
  FT_Set_Transform(face, nullptr, nullptr);
  if (err != 0) return;
  FT_GlyphSlot slot = face->glyph;
  if (Embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Like GDI's simulated bold: strokes grow to the right, the advance by a pixel.
    FT_Pos strength = FT_Pos(Ppem) * 64 / 24;
    FT_Outline_EmboldenXY(&slot->outline, strength, strength / 4);
    FT_Outline_Translate(&slot->outline, strength / 2, 0);
  }
  g.Advance = Round26(slot->advance.x) + (Embolden ? 1 : 0);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& b = slot->bitmap;
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.width == 0 || b.rows == 0) return;
  g.Left = int16_t(slot->bitmap_left);
  g.Top = int16_t(slot->bitmap_top);
  g.Width = uint16_t(b.width);
  g.Rows = uint16_t(b.rows);
  g.Offset = uint32_t(Store.size());
  Store.resize(Store.size() + size_t(b.width) * b.rows);
  for (unsigned r = 0; r < b.rows; ++r) {
    const unsigned char* src = b.pitch >= 0 ? b.buffer + size_t(r) * size_t(b.pitch)
                                            : b.buffer + size_t(b.rows - 1 - r) * size_t(-b.pitch);
    std::memcpy(Store.data() + g.Offset + size_t(r) * b.width, src, b.width);
  }
}

void ResetFontCaches() {
  TFontSystem& s = System();
  s.Stock.reset();
  s.Requests.clear();
  s.Known.clear();
  s.Matches.clear();
  s.Sets.clear();
  s.Faces.clear();
}

void UseFontFilesForTests(const std::vector<std::string>& files) {
  TFontSystem& s = System();
  ResetFontCaches();
  if (s.Config) FcConfigDestroy(s.Config);
  s.Config = FcConfigCreate();
  for (const std::string& f : files)
    FcConfigAppFontAddFile(s.Config, reinterpret_cast<const FcChar8*>(f.c_str()));
  s.NoticeShown = false;
}

void UseSystemFontsForTests() {
  TFontSystem& s = System();
  ResetFontCaches();
  if (s.Config) FcConfigDestroy(s.Config);
  s.Config = nullptr;
}
