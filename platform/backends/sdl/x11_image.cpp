// The window's pixels in memory shared with the X server, put on the window without
// waiting for the server to answer (kept apart because the X headers' macros clash with
// the backend's names).
//
// SDL's window surface does the same, but waits for a round trip after every update,
// which is most of what a present costs once only changed rows are sent. Nothing here
// needs the answer: a put the server has not taken yet when the next present writes
// over the same rows shows the newer pixels, which the next put shows anyway, so the
// window always ends up with what the image holds. Only freeing the memory waits.
#include "platform/backends/sdl/x11_image.h"
#include "platform/backends/sdl/x11_connection.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>

struct TX11Image::TImpl {
  Display* Dpy = nullptr;
  Window Win = 0;
  GC Gc = nullptr;
  XImage* Image = nullptr;
  XShmSegmentInfo Shm{};
  bool Attached = false;
  // Scaled by the server: the image is (or goes into) a pixmap of its size, which the
  // render extension draws every pixel a Scale x Scale block of into the window.
  int Scale = 1;
  Pixmap Copy = 0;
  Picture From = 0, To = 0;
  bool Shared = false;  // Copy is the shared memory
  bool ScaleByServer(Visual* visual, unsigned depth, int w, int h, int scale);
};

namespace {

// Set while requests are checked: the server's refusal comes as an error, not an answer.
bool Refused = false;
int NoteRefusal(Display*, XErrorEvent*) {
  Refused = true;
  return 0;
}

// Makes the requests and waits for the server's word on them: true if it refused none.
template <class TRequests>
bool Accepted(Display* d, TRequests requests) {
  XSync(d, False);  // errors of earlier requests are not ours to take
  Refused = false;
  auto previous = XSetErrorHandler(NoteRefusal);
  bool made = requests();
  XSync(d, False);
  XSetErrorHandler(previous);
  return made && !Refused;
}

}  // namespace

TX11Image::TX11Image() = default;
TX11Image::~TX11Image() { Release(); }

void TX11Image::Release() {
  if (!F) return;
  if (F->From) XRenderFreePicture(F->Dpy, F->From);
  if (F->To) {
    X11WatchWithWindow(F->To, false);
    XRenderFreePicture(F->Dpy, F->To);
  }
  if (F->Copy) XFreePixmap(F->Dpy, F->Copy);
  if (F->Gc) XFreeGC(F->Dpy, F->Gc);
  if (F->Attached) {
    XShmDetach(F->Dpy, &F->Shm);
    XSync(F->Dpy, False);  // the server lets go of the memory before we do
  }
  if (F->Shm.shmaddr && F->Shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(F->Shm.shmaddr);
  if (F->Image) {
    F->Image->data = nullptr;  // the shared memory, gone already
    XDestroyImage(F->Image);
  }
  F.reset();
  Width = Height = Pitch = 0;
  Scale = 1;
  Pixels = nullptr;
}

bool TX11Image::Fit(SDL_Window* window, int w, int h, int scale, bool& made) {
  made = false;
  if (FUnavailable || w <= 0 || h <= 0 || scale < 1 || (scale > 1 && FNoScaling)) return false;
  if (F && w == Width && h == Height && scale == Scale) return true;
  Release();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    FUnavailable = true;
    return false;
  }
  F = std::make_unique<TImpl>();
  F->Dpy = info.info.x11.display;
  F->Win = info.info.x11.window;
  XWindowAttributes a;
  // Our pixels are 0x00RRGGBB words in the machine's order: only a window of that
  // format takes them as they are. SDL may give its window a DirectColor visual, with
  // a colour map that passes every value through, as it writes its own surface too.
  bool usable = std::endian::native == std::endian::little && XShmQueryExtension(F->Dpy) &&
                XGetWindowAttributes(F->Dpy, F->Win, &a) && a.visual &&
                (a.visual->c_class == TrueColor || a.visual->c_class == DirectColor) &&
                a.visual->red_mask == 0xFF0000 && a.visual->green_mask == 0xFF00 &&
                a.visual->blue_mask == 0xFF;
  if (usable) {
    F->Image = XShmCreateImage(F->Dpy, a.visual, unsigned(a.depth), ZPixmap, nullptr, &F->Shm,
                               unsigned(w), unsigned(h));
    usable = F->Image && F->Image->bits_per_pixel == 32 && F->Image->byte_order == LSBFirst &&
             F->Image->bytes_per_line % 4 == 0;
  }
  if (usable) {
    // Only this user may see or change the window's pixels.
    F->Shm.shmid =
        shmget(IPC_PRIVATE, size_t(F->Image->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
    usable = F->Shm.shmid >= 0;
  }
  if (usable) {
    F->Shm.shmaddr = static_cast<char*>(shmat(F->Shm.shmid, nullptr, 0));
    // Gone as soon as both sides have let go of it, however the program ends: also when
    // it is killed before the server has taken it (Linux lets the server attach a
    // segment marked so, for as long as we hold it).
    shmctl(F->Shm.shmid, IPC_RMID, nullptr);
    usable = F->Shm.shmaddr != reinterpret_cast<char*>(-1);
    if (usable) {
      F->Image->data = F->Shm.shmaddr;
      F->Shm.readOnly = False;
      F->Attached = Accepted(F->Dpy, [&] { return XShmAttach(F->Dpy, &F->Shm) != 0; });
      usable = F->Attached;
    }
  }
  if (usable && scale > 1 && !Accepted(F->Dpy, [&] {
        return F->ScaleByServer(a.visual, unsigned(a.depth), w, h, scale);
      })) {
    // No render extension: the caller scales the pixels itself, into an image of the
    // window's size. What the server refused to make it refuses to free too.
    Accepted(F->Dpy, [&] {
      Release();
      return true;
    });
    FNoScaling = true;
    return false;
  }
  if (usable) {
    F->Gc = XCreateGC(F->Dpy, F->Copy ? F->Copy : F->Win, 0, nullptr);
    usable = F->Gc != nullptr;
  }
  if (!usable) {
    // A remote server, another visual: SDL's window surface serves instead, for good.
    Release();
    FUnavailable = true;
    return false;
  }
  Width = w;
  Height = h;
  Scale = scale;
  Pitch = F->Image->bytes_per_line / 4;
  Pixels = reinterpret_cast<uint32_t*>(F->Shm.shmaddr);
  made = true;
  return true;
}

bool TX11Image::TImpl::ScaleByServer(Visual* visual, unsigned depth, int w, int h, int scale) {
  int events = 0, errors = 0;
  if (!XRenderQueryExtension(Dpy, &events, &errors)) return false;
  XRenderPictFormat* format = XRenderFindVisualFormat(Dpy, visual);
  if (!format) return false;
  // Where the server can, the pixmap is the shared memory itself, and nothing is copied
  // before the scaling.
  int major = 0, minor = 0;
  Bool pixmaps = False;
  Shared = XShmQueryVersion(Dpy, &major, &minor, &pixmaps) && pixmaps &&
           XShmPixmapFormat(Dpy) == ZPixmap;
  if (Shared)
    Copy = XShmCreatePixmap(Dpy, Win, Shm.shmaddr, &Shm, unsigned(w), unsigned(h), depth);
  else
    Copy = XCreatePixmap(Dpy, Win, unsigned(w), unsigned(h), depth);
  if (!Copy) return false;
  From = XRenderCreatePicture(Dpy, Copy, format, 0, nullptr);
  To = XRenderCreatePicture(Dpy, Win, format, 0, nullptr);
  if (!From || !To) return false;
  X11WatchWithWindow(To, true);
  // The transform takes a window point to the pixmap's: 1 / scale both ways (for 3
  // not exact, but off by less than a thousandth of a pixel across the window, and
  // the nearest pixel is taken from a block's centres).
  XTransform t{};
  t.matrix[0][0] = XDoubleToFixed(1.0 / scale);
  t.matrix[1][1] = XDoubleToFixed(1.0 / scale);
  t.matrix[2][2] = XDoubleToFixed(1.0);
  XRenderSetPictureTransform(Dpy, From, &t);
  XRenderSetPictureFilter(Dpy, From, FilterNearest, nullptr, 0);
  Scale = scale;
  return true;
}

void TX11Image::Put(const SDL_Rect* rects, int count) {
  if (!F) return;
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    if (!F->Shared)
      XShmPutImage(F->Dpy, F->Copy ? F->Copy : F->Win, F->Gc, F->Image, r.x, r.y, r.x, r.y,
                   unsigned(r.w), unsigned(r.h), False);
    if (F->Copy) {
      const int n = F->Scale;
      XRenderComposite(F->Dpy, PictOpSrc, F->From, 0, F->To, n * r.x, n * r.y, 0, 0, n * r.x,
                       n * r.y, unsigned(n * r.w), unsigned(n * r.h));
    }
  }
  XFlush(F->Dpy);
}

void TX11Image::Finish() {
  if (F) XSync(F->Dpy, False);
}
