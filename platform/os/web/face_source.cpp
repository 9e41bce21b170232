// The face source in the browser: the page's own font engine, through faces.lib.js.
//
// The faces are the ones the Windows build bundles, loaded by the page with the FontFace
// API before main runs, one CSS family per file. Requests map onto them as the Windows
// build maps them onto its bundled faces: Comic Neue for the script family, Liberation
// Sans for "MS Sans Serif", DejaVu Sans for everything else, a bundled face by its own
// name. Sizes, widths and metrics are computed from the fonts' tables exactly as the
// Linux build computes them from FreeType's, so texts are laid out where they are there;
// only the glyphs' shapes are the browser's. Where there is no canvas (the scenario
// runner under node) there are no faces: texts are not drawn.
#include "platform/core/draw/face_source.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/system/cp1252.h"

extern "C" {
int wuzzel_face_find(const char* family);
void wuzzel_face_metrics(int id, int* out);
int wuzzel_face_file(int id, char* buf, int cap);
int wuzzel_face_glyph(int id, double ppem, double sx, double shear, double bold, int codepoint,
                      int* box);
void wuzzel_face_take(uint8_t* buf);
}

// A loaded CSS family and its table values in font units.
struct TSourceFace {
  int Id = -1;
  std::string Family, Style, File;  // the family as the system names it, e.g. "DejaVu Sans"
  int UnitsPerEm = 2048;
  int WinAscent = 0, WinDescent = 0;
  int AvgCharWidth = 0;
  int Weight = 400;
  bool Italic = false;
  int UnderlinePosition = 0, UnderlineThickness = 0;  // the line's centre
  int StrikeOutPosition = 0, StrikeOutSize = 0;
};

struct TSourceSize {
  const TSourceFace* Face = nullptr;
  int Ppem = 0;
  double ScaleX = 1, Shear = 0, Bold = 0;
  TSizeMetrics Metrics;
};

namespace {

// Synthetic italic: the slant of GDI's simulated italic, about 12 degrees.
constexpr double kShear = 0.21;

// The bundled families: the name a request gives, and the CSS families of its files.
struct TBundled {
  const char* Name;
  const char* Regular;
  const char* Bold;
};
constexpr TBundled kScript{"Comic Neue", "ComicNeue-Regular", "ComicNeue-Bold"};
constexpr TBundled kLiberation{"Liberation Sans", "LiberationSans-Regular", "LiberationSans-Bold"};
constexpr TBundled kSans{"DejaVu Sans", "DejaVuSans", "DejaVuSans-Bold"};

struct TFaceSystem {
  bool NoFonts = false;  // tests: as if no face at all could be had
  std::map<std::string, std::shared_ptr<TSourceFace>> Faces;  // by CSS family
  std::vector<uint8_t> Coverage;                              // the last glyph drawn
};

TFaceSystem& System() {
  static TFaceSystem* system = new TFaceSystem;  // never freed: outlives every static canvas
  return *system;
}

bool SameName(const std::string& lowered, const char* name) {
  if (lowered.size() != std::char_traits<char>::length(name)) return false;
  for (size_t i = 0; i < lowered.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (lowered[i] != c) return false;
  }
  return true;
}

// The bundled family that answers a request, as the Windows build chooses it.
const TBundled& FamilyFor(const TRequestKey& k) {
  for (const TBundled* b : {&kScript, &kLiberation, &kSans})
    if (SameName(k.Face, b->Name)) return *b;
  if (k.Script) return kScript;
  if (SameName(k.Face, "ms sans serif")) return kLiberation;
  return kSans;
}

std::shared_ptr<TSourceFace> Open(const char* css, const char* name) {
  TFaceSystem& s = System();
  if (auto it = s.Faces.find(css); it != s.Faces.end()) return it->second;
  const int id = wuzzel_face_find(css);
  std::shared_ptr<TSourceFace> face;
  if (id >= 0) {
    face = std::make_shared<TSourceFace>();
    int v[11] = {};
    wuzzel_face_metrics(id, v);
    face->Id = id;
    face->Family = name;
    face->UnitsPerEm = v[0] > 0 ? v[0] : 1000;
    face->WinAscent = v[1];
    face->WinDescent = v[2];
    face->AvgCharWidth = v[3];
    face->Weight = v[4];
    face->Italic = v[5] != 0;
    face->UnderlinePosition = v[6];
    face->UnderlineThickness = v[7];
    face->StrikeOutPosition = v[8];
    face->StrikeOutSize = v[9];
    face->Style = face->Weight >= 600 ? "Bold" : "Regular";
    char file[256] = {};
    wuzzel_face_file(id, file, int(sizeof file));
    face->File = file;
  }
  s.Faces.emplace(css, face);  // a family that is not there is not asked for again
  return face;
}

// FreeType's fixed-point arithmetic, so that sizes round as they do in the Linux build.
int64_t DivFix(int64_t a, int64_t b) { return b ? ((a << 16) + b / 2) / b : 0x7FFFFFFF; }
int64_t MulFix(int64_t a, int64_t b) {
  const int64_t p = a * b;
  return p >= 0 ? (p + 0x8000) >> 16 : -((-p + 0x8000) >> 16);
}
int Round26(int64_t v) { return int((v + 32) >> 6); }

}  // namespace

const char* const kStockFace = "";

std::shared_ptr<TSourceFace> FindFace(const TRequestKey& k) {
  if (System().NoFonts) return nullptr;
  const TBundled& b = FamilyFor(k);
  // The bold file for a bold request, emboldened regular where it is missing; another
  // bundled family where this one is missing altogether.
  const bool bold = k.Weight > 550;
  for (const TBundled* f : {&b, &kSans, &kLiberation, &kScript}) {
    if (bold)
      if (auto face = Open(f->Bold, f->Name)) return face;
    if (auto face = Open(f->Regular, f->Name)) return face;
  }
  return nullptr;
}

bool ChooseSize(TSourceFace& face, const TRequestKey& k, TSizeChoice& choice) {
  int ppem = choice.EmptyHeight;
  if (k.Height > 0) {  // a cell height: ascent + descent
    const int cell = std::max(1, face.WinAscent + face.WinDescent);
    ppem = int(std::lround(double(k.Height) * face.UnitsPerEm / cell));
  }
  ppem = std::clamp(ppem, 1, kMaxPpem);
  const bool embolden = k.Weight > 550 && face.Weight < 600;
  const bool shear = k.Italic && !face.Italic;
  choice.EmptyHeight = ppem;
  choice.Names = {face.Family, face.Style, face.File, embolden, shear};

  const int64_t scale26 = DivFix(int64_t(ppem) << 6, face.UnitsPerEm);  // font units to 26.6
  int natural = Round26(MulFix(face.AvgCharWidth, scale26));
  if (face.AvgCharWidth <= 0 || natural <= 0) natural = std::max(1, (ppem + 1) / 2);
  int32_t scale = 0x10000;
  if (k.Width != 0) {
    const double f = std::clamp(double(std::abs(k.Width)) / natural, 1.0 / 16, 16.0);
    scale = int32_t(std::lround(f * 65536.0));
  }
  const int32_t shearFixed = shear ? int32_t(std::lround(kShear * 65536.0)) : 0;
  choice.Key = {&face, ppem, scale, 0, shearFixed, embolden};

  auto* p = new TSourceSize;
  p->Face = &face;
  p->Ppem = ppem;
  p->ScaleX = scale / 65536.0;
  p->Shear = shearFixed / 65536.0;
  // Like GDI's simulated bold: strokes grow to the right, the advance by a pixel.
  p->Bold = embolden ? ppem / 24.0 : 0;
  TSizeMetrics& m = p->Metrics;
  m.Ppem = ppem;
  m.Embolden = embolden;
  m.Ascent = Round26(MulFix(face.WinAscent, scale26));
  m.Descent = Round26(MulFix(face.WinDescent, scale26));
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

void CloseSize(TSourceSize* size) { delete size; }

void RenderGlyph(TSourceSize* size, uint8_t byte, TGlyphImage& g) {
  g = {};
  if (!size || !size->Face) return;
  char32_t cp = UnicodeFromCp1252(byte);
  if (cp == 0) cp = byte;  // the undefined bytes: their C1 code points
  int box[5] = {};
  const int bytes = wuzzel_face_glyph(size->Face->Id, size->Ppem, size->ScaleX, size->Shear,
                                      size->Bold, int(cp), box);
  g.Advance = box[4];
  if (bytes <= 0 || box[2] <= 0 || box[3] <= 0 || bytes != box[2] * box[3]) return;
  std::vector<uint8_t>& coverage = System().Coverage;
  coverage.resize(size_t(bytes));
  wuzzel_face_take(coverage.data());
  g.Left = box[0];
  g.Top = box[1];
  g.Width = box[2];
  g.Rows = box[3];
  g.Coverage = coverage.data();
  g.Pitch = g.Width;
}

void ResetFaceSource() { System().Faces.clear(); }

// The page's faces are the only ones there are: tests can only take them all away.
void UseFaceFilesForTests(const std::vector<std::string>& files) {
  System().NoFonts = files.empty();
}

void UseSystemFacesForTests() { System().NoFonts = false; }
