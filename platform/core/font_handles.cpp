// The HFONT handles: small slots pointing at the cached font entries of the system's
// font code. Slots are recycled through a free list and never returned to the heap, so
// a stale handle (a font deleted while still selected) stays safe.
#include <algorithm>
#include <deque>
#include <unordered_set>

#include "platform/core/font_cache.h"

namespace {
constexpr int kMaxPpem = 1024;  // as the font code clamps sizes

struct THandles {
  std::deque<TFont> Slots;
  std::unordered_set<const TFont*> SlotSet;  // to refuse pointers that are no handle of ours
  TFont* FreeSlots = nullptr;
  int Live = 0;
};

THandles& Handles() {
  static THandles* handles = new THandles;  // never freed: outlives every static canvas
  return *handles;
}
}  // namespace

HFONT CreateFontA(int height, int width, int /*escapement*/, int /*orientation*/, int weight,
                  uint32_t italic, uint32_t underline, uint32_t strikeout, uint32_t /*charset*/,
                  uint32_t /*outPrecision*/, uint32_t /*clipPrecision*/, uint32_t /*quality*/,
                  uint32_t pitchAndFamily, const char* faceName) {
  TRequestKey key;
  key.Height = std::clamp(height, -kMaxPpem, kMaxPpem);
  key.Width = std::clamp(width, -kMaxPpem, kMaxPpem);
  key.Weight = weight <= 0 ? FW_NORMAL : std::min(weight, 1000);
  key.Italic = italic != 0;
  key.Underline = underline != 0;
  key.StrikeOut = strikeout != 0;
  key.Script = (pitchAndFamily & 0xF0u) == FF_SCRIPT;
  if (faceName)
    for (const char* c = faceName; *c && key.Face.size() < 31; ++c)  // LF_FACESIZE - 1
      key.Face.push_back(char(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c));
  // Escapement and orientation have no visible effect in the default graphics mode.
  std::shared_ptr<TFontEntry> entry = FontEntryFor(std::move(key));

  THandles& h = Handles();
  TFont* f = h.FreeSlots;
  if (f)
    h.FreeSlots = f->NextFree;
  else
    h.SlotSet.insert(f = &h.Slots.emplace_back());
  f->Entry = std::move(entry);
  f->Alive = true;
  f->NextFree = nullptr;
  ++h.Live;
  return f;
}

HFONT SelectObject(HDC dc, HFONT font) {
  if (!dc) return nullptr;
  HFONT old = dc->Font;
  dc->Font = font;
  return old;
}

void DeleteObject(HFONT font) {
  THandles& h = Handles();
  if (!font || !h.SlotSet.count(font) || !font->Alive) return;
  font->Alive = false;
  font->Entry.reset();
  font->NextFree = h.FreeSlots;
  h.FreeSlots = font;
  --h.Live;
}

TFontEntry& FontEntryOf(HFONT font) {
  if (font && font->Alive && font->Entry) return *font->Entry;
  return StockFontEntry();
}

int LiveFontHandles() { return Handles().Live; }
