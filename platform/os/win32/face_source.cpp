// The face source on Windows: the system's own fonts and text, through gdi_text.h.
//
// Sizes, weights, widths and the font mapping are Windows' own. Faces the game asks for
// that the system lacks (always under Wine, often on newer Windows versions) are served
// by faces bundled in the executable and registered for this process from memory, the
// same ones the Linux build takes: Comic Neue for the script family, Liberation Sans for
// "MS Sans Serif" (a bitmap face where it exists at all) and DejaVu Sans for everything
// else.
#include "platform/core/draw/face_source.h"

#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/core/system/resources.h"
#include "platform/os/win32/gdi_text.h"

// The face the system is asked for.
struct TSourceFace {
  std::string Name;
};

// A system font: one face at one size, weight and slant.
struct TSourceSize {
  void* Font = nullptr;  // gdi_text.h's
};

namespace {

// The faces the build embeds (cmake/windows.cmake) and the names they answer to.
constexpr const char* kBundledFiles[] = {
    "ComicNeue-Bold",      "ComicNeue-Regular", "LiberationSans-Regular",
    "LiberationSans-Bold", "DejaVuSans",        "DejaVuSans-Bold"};
constexpr const char* kScriptFace = "Comic Neue";
constexpr const char* kSansFace = "DejaVu Sans";

struct TFaceSystem {
  bool Registered = false;
  bool NoFonts = false;  // tests: as if no face at all could be had
  std::map<std::string, std::shared_ptr<TSourceFace>> Faces;  // by the name asked for
  std::unordered_map<std::string, bool> Installed;
  wintext::TGlyphImage Glyph;  // the last glyph drawn
};

TFaceSystem& System() {
  static TFaceSystem* system = new TFaceSystem;  // never freed: outlives every static canvas
  return *system;
}

void RegisterBundledFaces() {
  TFaceSystem& s = System();
  if (s.Registered) return;
  s.Registered = true;
  for (const char* name : kBundledFiles) {
    std::span<const uint8_t> data = FindResource("FONT", name);
    if (!data.empty()) wintext::AddPrivateFont(data.data(), data.size());
  }
}

bool SameName(const std::string& lowered, const char* name) {
  if (lowered.size() != std::strlen(name)) return false;
  for (size_t i = 0; i < lowered.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (lowered[i] != c) return false;
  }
  return true;
}

// The face to ask the system for: the asked one where the system has it as a scalable
// face, otherwise the bundled face that stands in for it.
std::string FaceFor(const TRequestKey& k) {
  TFaceSystem& s = System();
  if (!k.Face.empty() && !SameName(k.Face, "ms sans serif")) {
    auto it = s.Installed.find(k.Face);
    if (it == s.Installed.end())
      it = s.Installed.emplace(k.Face, wintext::FaceInstalled(k.Face)).first;
    if (it->second) return k.Face;
  }
  if (k.Script) return kScriptFace;
  if (SameName(k.Face, "ms sans serif")) return "Liberation Sans";
  return kSansFace;
}

}  // namespace

const char* const kStockFace = "";

std::shared_ptr<TSourceFace> FindFace(const TRequestKey& k) {
  TFaceSystem& s = System();
  if (s.NoFonts) return nullptr;
  RegisterBundledFaces();
  std::string name = FaceFor(k);
  std::shared_ptr<TSourceFace>& face = s.Faces[name];
  if (!face) face = std::make_shared<TSourceFace>(TSourceFace{std::move(name)});
  return face;
}

bool ChooseSize(TSourceFace& face, const TRequestKey& k, TSizeChoice& choice) {
  // The system sizes the font itself: the request is the key. A system font that cannot
  // be made leaves the asked height's empty set, without names.
  choice.Key = {&face, k.Height == 0 ? -12 : k.Height, k.Width, k.Weight, k.Italic, false};
  return true;
}

TSourceSize* OpenSize(TSizeChoice& choice, TSizeMetrics& metrics) {
  const TSizeKey& key = choice.Key;
  wintext::TRequest r;
  r.Height = key.Size;
  r.Width = key.Width;
  r.Weight = key.Weight;
  r.Italic = key.Slant != 0;
  r.Face = key.Face->Name;
  wintext::TMetrics m;
  void* font = wintext::CreateSystemFont(r, m);
  if (!font) return nullptr;
  metrics.Ppem = m.Ppem;
  metrics.Ascent = m.Ascent;
  metrics.Descent = m.Descent;
  metrics.AverageWidth = m.AverageWidth;
  metrics.UnderlineTop = m.UnderlineTop;
  metrics.UnderlineHeight = m.UnderlineHeight;
  metrics.StrikeOutTop = m.StrikeOutTop;
  metrics.StrikeOutHeight = m.StrikeOutHeight;
  metrics.Embolden = key.Weight > 550 && m.Weight < 600;
  choice.Names.Family = m.Face;  // the face the system chose
  choice.Names.Style = key.Weight > 550 ? "Bold" : "Regular";
  return new TSourceSize{font};
}

void CloseSize(TSourceSize* size) {
  if (!size) return;
  wintext::DeleteSystemFont(size->Font);
  delete size;
}

void RenderGlyph(TSourceSize* size, uint8_t byte, TGlyphImage& g) {
  wintext::TGlyphImage& image = System().Glyph;
  wintext::RenderGlyph(size->Font, byte, image);
  g = {};
  g.Advance = image.Advance;
  if (image.Width <= 0 || image.Rows <= 0) return;
  g.Left = image.Left;
  g.Top = image.Top;
  g.Width = image.Width;
  g.Rows = image.Rows;
  g.Coverage = image.Coverage.data();
  g.Pitch = image.Width;
}

void ResetFaceSource() {
  TFaceSystem& s = System();
  s.Installed.clear();
  s.Faces.clear();
}

void UseFaceFilesForTests(const std::vector<std::string>& files) {
  for (const std::string& f : files) wintext::AddPrivateFontFile(f);
  System().NoFonts = files.empty();
}

void UseSystemFacesForTests() { System().NoFonts = false; }
