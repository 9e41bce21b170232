// Windows' own text, behind the narrow interface of gdi_text.h.
#include "platform/os/win32/gdi_text.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace wintext {
namespace {

// One memory device context with a 32-bit DIB section that grows to the largest glyph
// box asked for. Everything runs on the game's one thread.
struct TCanvas {
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr, Original = nullptr;
  uint32_t* Bits = nullptr;
  int Width = 0, Height = 0;

  bool Reserve(int w, int h) {
    if (!Dc) {
      Dc = CreateCompatibleDC(nullptr);
      if (!Dc) return false;
    }
    if (Bits && w <= Width && h <= Height) return true;
    w = std::max(w, Width);
    h = std::max(h, Height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!b) return false;
    HGDIOBJ old = SelectObject(Dc, b);
    if (Bitmap)
      DeleteObject(Bitmap);
    else
      Original = static_cast<HBITMAP>(old);
    Bitmap = b;
    Bits = static_cast<uint32_t*>(bits);
    Width = w;
    Height = h;
    SetBkMode(Dc, TRANSPARENT);
    SetTextColor(Dc, RGB(255, 255, 255));
    SetTextAlign(Dc, TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
    return true;
  }
};

TCanvas& Canvas() {
  static TCanvas c;  // lives as long as the process: fonts outlive static canvases of ours
  return c;
}

struct TSystemFont {
  HFONT Font = nullptr;
  int Ascent = 0, Descent = 0, Pad = 0;
};

int CALLBACK FoundFace(const LOGFONTA*, const TEXTMETRICA*, DWORD type, LPARAM found) {
  if (type & TRUETYPE_FONTTYPE) *reinterpret_cast<bool*>(found) = true;
  return 1;
}
}  // namespace

void* CreateSystemFont(const TRequest& r, TMetrics& m) {
  // Grey anti-aliasing, whatever the desktop's setting: the coverage is blended by our
  // drawing layer, and ClearType's coloured fringes would not survive that.
  HFONT font = CreateFontA(r.Height, r.Width, 0, 0, r.Weight, r.Italic, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           DEFAULT_PITCH, r.Face.c_str());
  if (!font) return nullptr;
  TCanvas& c = Canvas();
  if (!c.Reserve(64, 64)) {
    DeleteObject(font);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(c.Dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(c.Dc, &tm);
  char face[LF_FACESIZE] = {};
  GetTextFaceA(c.Dc, LF_FACESIZE, face);
  m.Face = face;
  m.Ascent = tm.tmAscent;
  m.Descent = tm.tmDescent;
  m.AverageWidth = tm.tmAveCharWidth;
  m.Ppem = tm.tmHeight - tm.tmInternalLeading;
  m.Weight = tm.tmWeight;
  // Lines centred at the positions the font gives, as the system's own TextOut draws them.
  m.UnderlineHeight = std::max(1, m.Ppem / 14);
  m.UnderlineTop = std::max(1, m.Descent / 3);
  m.StrikeOutHeight = m.UnderlineHeight;
  m.StrikeOutTop = -m.Ascent / 3;
  if (UINT n = GetOutlineTextMetricsA(c.Dc, 0, nullptr); n >= sizeof(OUTLINETEXTMETRICA)) {
    std::vector<char> buffer(n);
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICA*>(buffer.data());
    if (GetOutlineTextMetricsA(c.Dc, n, otm)) {
      m.UnderlineHeight = std::max<int>(1, int(otm->otmsUnderscoreSize));
      m.UnderlineTop = -otm->otmsUnderscorePosition - m.UnderlineHeight / 2;
      m.StrikeOutHeight = std::max<int>(1, int(otm->otmsStrikeoutSize));
      m.StrikeOutTop = -int(otm->otmsStrikeoutPosition) - m.StrikeOutHeight / 2;
    }
  }
  SelectObject(c.Dc, old);
  auto* f = new TSystemFont;
  f->Font = font;
  f->Ascent = tm.tmAscent;
  f->Descent = tm.tmDescent;
  // Room around the advance for overhangs: italics and swashes reach beyond it.
  f->Pad = std::max<int>(4, int(tm.tmHeight) / 2 + int(tm.tmOverhang));
  return f;
}

void DeleteSystemFont(void* font) {
  auto* f = static_cast<TSystemFont*>(font);
  if (!f) return;
  DeleteObject(f->Font);
  delete f;
}

void RenderGlyph(void* font, uint8_t byte, TGlyphImage& g) {
  g = {};
  auto* f = static_cast<TSystemFont*>(font);
  if (!f) return;
  TCanvas& c = Canvas();
  const char ch = char(byte);
  SIZE extent{};
  if (!c.Reserve(64, 64)) return;
  HGDIOBJ old = SelectObject(c.Dc, f->Font);
  GetTextExtentPoint32A(c.Dc, &ch, 1, &extent);
  g.Advance = extent.cx;
  const int w = extent.cx + 2 * f->Pad, h = f->Ascent + f->Descent + 2 * f->Pad;
  if (!c.Reserve(w, h)) {
    SelectObject(c.Dc, old);
    return;
  }
  SelectObject(c.Dc, f->Font);  // a new DIB section may have come with a fresh state
  GdiFlush();
  for (int y = 0; y < h; ++y) std::memset(c.Bits + size_t(y) * c.Width, 0, size_t(w) * 4);
  const int ox = f->Pad, baseline = f->Pad + f->Ascent;
  TextOutA(c.Dc, ox, baseline, &ch, 1);
  GdiFlush();
  SelectObject(c.Dc, old);

  // White on black: any channel is the coverage; green has the most precision.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = c.Bits + size_t(y) * c.Width;
    for (int x = 0; x < w; ++x)
      if ((row[x] >> 8) & 0xFF) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  }
  if (x1 < 0) return;
  g.Left = x0 - ox;
  g.Top = baseline - y0;
  g.Width = x1 - x0 + 1;
  g.Rows = y1 - y0 + 1;
  g.Coverage.resize(size_t(g.Width) * g.Rows);
  for (int y = 0; y < g.Rows; ++y) {
    const uint32_t* row = c.Bits + size_t(y0 + y) * c.Width + x0;
    for (int x = 0; x < g.Width; ++x) g.Coverage[size_t(y) * g.Width + x] = uint8_t(row[x] >> 8);
  }
}

bool FaceInstalled(const std::string& face) {
  if (face.empty() || face.size() >= LF_FACESIZE) return false;
  HDC dc = GetDC(nullptr);
  if (!dc) return false;
  LOGFONTA lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  std::memcpy(lf.lfFaceName, face.c_str(), face.size() + 1);
  bool found = false;
  EnumFontFamiliesExA(dc, &lf, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

bool AddPrivateFont(const void* data, size_t size) {
  DWORD count = 0;
  return AddFontMemResourceEx(const_cast<void*>(data), DWORD(size), nullptr, &count) != nullptr &&
         count > 0;
}

bool AddPrivateFontFile(const std::string& path) {
  return AddFontResourceExA(path.c_str(), FR_PRIVATE, nullptr) > 0;
}

}  // namespace wintext
