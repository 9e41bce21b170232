// The window icon at every size it was drawn at: X11's _NET_WM_ICON takes them all and
// task bars and Alt+Tab pick the one that fits, where SDL would set one picture only.
// (Kept apart from the backend because the X headers' macros clash with its names.)
#include "platform/backends/sdl/sdl_backend.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <vector>

namespace {
// One picture for a window system without a choice of sizes: the largest up to 64
// pixels, which a task bar shrinks least badly.
const TIconPicture* OnePicture(const std::vector<TIconPicture>& sizes) {
  const TIconPicture* best = nullptr;
  for (const TIconPicture& p : sizes)
    if (!best || (p.Width <= 64 && (best->Width > 64 || p.Width > best->Width)) ||
        (best->Width > 64 && p.Width < best->Width))
      best = &p;
  return best;
}

bool Valid(const TIconPicture& p) {
  return p.Width > 0 && p.Height > 0 && p.Argb.size() == size_t(p.Width) * size_t(p.Height);
}
}  // namespace

void TSdlBackend::SetIconSizes(const std::vector<TIconPicture>& sizes) {
  if (!FWindow || sizes.empty()) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(FWindow, &info) && info.subsystem == SDL_SYSWM_X11) {
    // The property's items are CARDINALs, which Xlib passes as longs: width, height,
    // then the ARGB pixels, one picture after the other.
    std::vector<long> data;
    for (const TIconPicture& p : sizes) {
      if (!Valid(p)) continue;
      data.push_back(p.Width);
      data.push_back(p.Height);
      for (uint32_t px : p.Argb) data.push_back(long(px));
    }
    if (data.empty()) return;
    Display* display = info.info.x11.display;
    Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, info.info.x11.window, icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
    XFlush(display);
    return;
  }
  const TIconPicture* p = OnePicture(sizes);
  if (!p || !Valid(*p)) return;
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(p->Argb.data()), p->Width, p->Height,
                                         32, p->Width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  SDL_SetWindowIcon(FWindow, s);
  SDL_FreeSurface(s);
}
