// The font handles and the one font cache behind them, over the system's face source.
//
// The game creates and deletes a font for every piece of text, hundreds per second while
// the help page scrolls, so everything behind a handle is cached: the entry per request,
// a glyph set per size key (face_source.h) and every glyph once rendered. Handle slots are
// recycled through a free list and never returned to the heap, so a stale handle (a font
// deleted while still selected) stays safe.
#include "platform/core/draw/font_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace {

struct TRequestHash {
  size_t operator()(const TRequestKey& k) const {
    size_t h = std::hash<std::string>()(k.Face);
    auto mix = [&](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(size_t(unsigned(k.Height)));
    mix(size_t(unsigned(k.Width)));
    mix(size_t(unsigned(k.Weight)));
    mix(size_t(k.Italic) | size_t(k.Underline) << 1 | size_t(k.StrikeOut) << 2 |
        size_t(k.Script) << 3);
    return h;
  }
};

struct TFontCache {
  std::deque<TFont> Slots;
  std::unordered_set<const TFont*> SlotSet;  // to refuse pointers that are no handle of ours
  TFont* FreeSlots = nullptr;
  int Live = 0;

  std::unordered_map<TRequestKey, std::shared_ptr<TFontEntry>, TRequestHash> Requests;
  std::map<TSizeKey, std::shared_ptr<TGlyphSet>> Sets;
  std::shared_ptr<TFontEntry> Stock;
};

TFontCache& Cache() {
  static TFontCache* cache = new TFontCache;  // never freed: outlives every static canvas
  return *cache;
}

// Drops cached values nobody uses once a cache has grown past its bound, so a program
// asking for ever new sizes cannot grow without end.
template <class Map>
void Trim(Map& map, size_t bound) {
  if (map.size() <= bound) return;
  for (auto it = map.begin(); it != map.end();)
    it = it->second.use_count() == 1 ? map.erase(it) : std::next(it);
}

std::shared_ptr<TGlyphSet> EmptySet(int cellHeight) {
  auto g = std::make_shared<TGlyphSet>();
  g->Ppem = cellHeight;
  g->Ascent = cellHeight;
  g->Descent = 0;
  return g;
}

// The chosen size's set, opened when no request asked for it before; nullptr when the
// system cannot make it.
std::shared_ptr<TGlyphSet> GlyphSetFor(const std::shared_ptr<TSourceFace>& face,
                                       TSizeChoice& choice) {
  TFontCache& c = Cache();
  if (auto it = c.Sets.find(choice.Key); it != c.Sets.end()) {
    if (choice.Prepared) CloseSize(choice.Prepared);
    return it->second;
  }
  TSizeMetrics m;
  TSourceSize* size = OpenSize(choice, m);
  if (!size) return nullptr;
  auto g = std::make_shared<TGlyphSet>();
  g->Face = face;
  g->Size = size;
  g->Ppem = m.Ppem;
  g->Ascent = m.Ascent;
  g->Descent = m.Descent;
  g->AverageWidth = m.AverageWidth;
  g->UnderlineTop = m.UnderlineTop;
  g->UnderlineHeight = m.UnderlineHeight;
  g->StrikeOutTop = m.StrikeOutTop;
  g->StrikeOutHeight = m.StrikeOutHeight;
  g->Embolden = m.Embolden;
  g->Names = choice.Names;
  Trim(c.Sets, 512);
  c.Sets.emplace(choice.Key, g);
  return g;
}

std::shared_ptr<TFontEntry> Resolve(const TRequestKey& k) {
  auto entry = std::make_shared<TFontEntry>();
  entry->Underline = k.Underline;
  entry->StrikeOut = k.StrikeOut;
  TSizeChoice choice;
  choice.EmptyHeight = k.Height == 0 ? 12 : std::min(std::abs(k.Height), kMaxPpem);
  if (std::shared_ptr<TSourceFace> face = FindFace(k); face && ChooseSize(*face, k, choice))
    entry->Glyphs = GlyphSetFor(face, choice);
  if (!entry->Glyphs) entry->Glyphs = EmptySet(choice.EmptyHeight);
  // A set keeps what its first request resolved to; without one, the choice says it.
  const TFaceNames& names = entry->Glyphs->Face ? entry->Glyphs->Names : choice.Names;
  entry->Family = names.Family;
  entry->Style = names.Style;
  entry->File = names.File;
  entry->SyntheticBold = names.SyntheticBold;
  entry->SyntheticItalic = names.SyntheticItalic;
  return entry;
}

std::shared_ptr<TFontEntry> FontEntryFor(TRequestKey&& k) {
  TFontCache& c = Cache();
  if (auto it = c.Requests.find(k); it != c.Requests.end()) return it->second;
  std::shared_ptr<TFontEntry> e = Resolve(k);
  Trim(c.Requests, 4096);
  c.Requests.emplace(std::move(k), e);
  return e;
}

TFontEntry& StockFontEntry() {
  TFontCache& c = Cache();
  if (!c.Stock) c.Stock = FontEntryFor({-12, 0, kRegularWeight, false, false, false, false, kStockFace});
  return *c.Stock;
}

}  // namespace

TFont* NewFontHandle(TRequestKey&& key) {
  std::shared_ptr<TFontEntry> entry = FontEntryFor(std::move(key));
  TFontCache& c = Cache();
  TFont* f = c.FreeSlots;
  if (f)
    c.FreeSlots = f->NextFree;
  else
    c.SlotSet.insert(f = &c.Slots.emplace_back());
  f->Entry = std::move(entry);
  f->Alive = true;
  f->NextFree = nullptr;
  ++c.Live;
  return f;
}

void FreeFontHandle(TFont* font) {
  TFontCache& c = Cache();
  if (!font || !c.SlotSet.count(font) || !font->Alive) return;
  font->Alive = false;
  font->Entry.reset();
  font->NextFree = c.FreeSlots;
  c.FreeSlots = font;
  --c.Live;
}

TFontEntry& FontEntryOf(const TFont* font) {
  if (font && font->Alive && font->Entry) return *font->Entry;
  return StockFontEntry();
}

TGlyphSet::~TGlyphSet() {
  if (Size) CloseSize(Size);
}

void TGlyphSet::Render(uint8_t byte) {
  Ready[byte] = true;
  TGlyph& g = Glyphs[byte];
  g = {};
  if (!Size) return;
  TGlyphImage image;
  RenderGlyph(Size, byte, image);
  g.Advance = image.Advance;
  if (image.Width <= 0 || image.Rows <= 0) return;
  g.Left = int16_t(image.Left);
  g.Top = int16_t(image.Top);
  g.Width = uint16_t(image.Width);
  g.Rows = uint16_t(image.Rows);
  g.Offset = uint32_t(Store.size());
  Store.resize(Store.size() + size_t(g.Width) * g.Rows);
  for (int r = 0; r < image.Rows; ++r)
    std::memcpy(Store.data() + g.Offset + size_t(r) * g.Width,
                image.Coverage + ptrdiff_t(r) * image.Pitch, g.Width);
}

int LiveFontHandles() { return Cache().Live; }

void ResetFontCaches() {
  TFontCache& c = Cache();
  c.Stock.reset();
  c.Requests.clear();
  c.Sets.clear();
  ResetFaceSource();
}

void UseFontFilesForTests(const std::vector<std::string>& files) {
  ResetFontCaches();
  UseFaceFilesForTests(files);
}

void UseSystemFontsForTests() {
  ResetFontCaches();
  UseSystemFacesForTests();
}
