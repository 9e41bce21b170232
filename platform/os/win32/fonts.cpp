// Fonts on Windows: CreateFontA / SelectObject / DeleteObject of our drawing layer on the
// system's own fonts (gdi_text.h), so sizes, weights, widths and the font mapping are
// Windows' own.
//
// Faces the game asks for that the system lacks (always under Wine, often on newer
// Windows versions) are served by faces bundled in the executable and registered for
// this process from memory, the same ones the Linux build takes: Comic Neue for the
// script family, Liberation Sans for "MS Sans Serif" (a bitmap face where it exists at
// all) and DejaVu Sans for everything else. As on Linux, everything behind a handle is
// cached: a warm create, draw and delete asks the system for nothing.
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/font_cache.h"
#include "platform/core/resources.h"
#include "platform/os/win32/gdi_text.h"

struct TFaceEntry {
  std::string Face;  // the face name the system is asked for
};

namespace {

constexpr int kMaxPpem = 1024;

// The faces the build embeds (cmake/windows.cmake) and the names they answer to.
constexpr const char* kBundledFiles[] = {"ComicNeue-Bold", "ComicNeue-Regular",
                                         "LiberationSans-Regular", "LiberationSans-Bold",
                                         "DejaVuSans", "DejaVuSans-Bold"};
constexpr const char* kScriptFace = "Comic Neue";
constexpr const char* kSansFace = "DejaVu Sans";

using TSetKey = std::tuple<std::string, int, int, int, bool>;  // face, height, width, weight, italic

struct TFontSystem {
  bool Registered = false;
  bool NoFonts = false;  // tests: as if no face at all could be had
  std::map<std::string, std::shared_ptr<TFaceEntry>> Faces;
  std::map<TSetKey, std::shared_ptr<TGlyphSet>> Sets;
  std::unordered_map<TRequestKey, std::shared_ptr<TFontEntry>, TRequestHash> Requests;
  std::unordered_map<std::string, bool> Installed;
  std::shared_ptr<TFontEntry> Stock;
};

TFontSystem* TheSystem = nullptr;

TFontSystem& System() {
  if (!TheSystem) TheSystem = new TFontSystem;  // never freed: outlives every static canvas
  return *TheSystem;
}

void RegisterBundledFaces() {
  TFontSystem& s = System();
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
  TFontSystem& s = System();
  if (!k.Face.empty() && !SameName(k.Face, "ms sans serif")) {
    auto it = s.Installed.find(k.Face);
    if (it == s.Installed.end()) it = s.Installed.emplace(k.Face, wintext::FaceInstalled(k.Face)).first;
    if (it->second) return k.Face;
  }
  if (k.Script) return kScriptFace;
  if (SameName(k.Face, "ms sans serif")) return "Liberation Sans";
  return kSansFace;
}

std::shared_ptr<TGlyphSet> EmptySet(int cellHeight) {
  auto g = std::make_shared<TGlyphSet>();
  g->Ppem = cellHeight;
  g->Ascent = cellHeight;
  g->Descent = 0;
  return g;
}

template <class Map>
void Trim(Map& map, size_t bound) {
  if (map.size() <= bound) return;
  for (auto it = map.begin(); it != map.end();)
    it = it->second.use_count() == 1 ? map.erase(it) : std::next(it);
}

std::shared_ptr<TFontEntry> Resolve(const TRequestKey& k) {
  TFontSystem& s = System();
  auto entry = std::make_shared<TFontEntry>();
  entry->Underline = k.Underline;
  entry->StrikeOut = k.StrikeOut;
  const int asked = k.Height == 0 ? 12 : std::min(std::abs(k.Height), kMaxPpem);
  if (s.NoFonts) {
    entry->Glyphs = EmptySet(asked);
    return entry;
  }
  RegisterBundledFaces();
  const std::string face = FaceFor(k);
  TSetKey key{face, k.Height == 0 ? -12 : k.Height, k.Width, k.Weight, k.Italic};
  if (auto it = s.Sets.find(key); it != s.Sets.end()) {
    entry->Glyphs = it->second;
  } else {
    wintext::TRequest r;
    r.Height = std::get<1>(key);
    r.Width = k.Width;
    r.Weight = k.Weight;
    r.Italic = k.Italic;
    r.Face = face;
    wintext::TMetrics m;
    void* font = wintext::CreateSystemFont(r, m);
    if (!font) {
      entry->Glyphs = EmptySet(asked);
      return entry;
    }
    auto& faceEntry = s.Faces[m.Face];
    if (!faceEntry) faceEntry = std::make_shared<TFaceEntry>(TFaceEntry{m.Face});
    auto g = std::make_shared<TGlyphSet>();
    g->Face = faceEntry;
    g->Size = font;
    g->Ppem = m.Ppem;
    g->Ascent = m.Ascent;
    g->Descent = m.Descent;
    g->AverageWidth = m.AverageWidth;
    g->UnderlineTop = m.UnderlineTop;
    g->UnderlineHeight = m.UnderlineHeight;
    g->StrikeOutTop = m.StrikeOutTop;
    g->StrikeOutHeight = m.StrikeOutHeight;
    g->Embolden = k.Weight > 550 && m.Weight < 600;
    Trim(s.Sets, 512);
    s.Sets.emplace(key, g);
    entry->Glyphs = g;
  }
  entry->Family = entry->Glyphs->Face ? entry->Glyphs->Face->Face : std::string();
  entry->Style = k.Weight > 550 ? "Bold" : "Regular";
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
  if (!s.Stock) s.Stock = FontEntryFor({-12, 0, FW_NORMAL, false, false, false, false, ""});
  return *s.Stock;
}

TGlyphSet::~TGlyphSet() { wintext::DeleteSystemFont(Size); }

void TGlyphSet::Render(uint8_t byte) {
  Ready[byte] = true;
  TGlyph& g = Glyphs[byte];
  g = {};
  if (!Size) return;
  wintext::TGlyphImage image;
  wintext::RenderGlyph(Size, byte, image);
  g.Advance = image.Advance;
  if (image.Width <= 0 || image.Rows <= 0) return;
  g.Left = int16_t(image.Left);
  g.Top = int16_t(image.Top);
  g.Width = uint16_t(image.Width);
  g.Rows = uint16_t(image.Rows);
  g.Offset = uint32_t(Store.size());
  Store.insert(Store.end(), image.Coverage.begin(), image.Coverage.end());
}

void ResetFontCaches() {
  TFontSystem& s = System();
  s.Stock.reset();
  s.Requests.clear();
  s.Installed.clear();
  s.Sets.clear();
  s.Faces.clear();
}

void UseFontFilesForTests(const std::vector<std::string>& files) {
  TFontSystem& s = System();
  ResetFontCaches();
  for (const std::string& f : files) wintext::AddPrivateFontFile(f);
  s.NoFonts = files.empty();
}

void UseSystemFontsForTests() {
  TFontSystem& s = System();
  ResetFontCaches();
  s.NoFonts = false;
}
