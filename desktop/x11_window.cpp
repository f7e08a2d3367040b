#include "desktop/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace desktop {

namespace {

// libX11 and libXext as SDL itself uses them: opened at run time, so a
// headless start loads neither and a machine without them still plays.
struct Xlib {
  Display* (*openDisplay)(const char*);
  int (*closeDisplay)(Display*);
  Status (*getWindowAttributes)(Display*, Window, XWindowAttributes*);
  GC (*createGC)(Display*, Drawable, unsigned long, XGCValues*);
  int (*freeGC)(Display*, GC);
  int (*flush)(Display*);
  int (*sync)(Display*, Bool);
  int (*nextEvent)(Display*, XEvent*);
  int (*eventsQueued)(Display*, int);
  XErrorHandler (*setErrorHandler)(XErrorHandler);
  Bool (*shmQueryExtension)(Display*);
  int (*shmGetEventBase)(Display*);
  XImage* (*shmCreateImage)(Display*, Visual*, unsigned int, int, char*, XShmSegmentInfo*,
                            unsigned int, unsigned int);
  Bool (*shmAttach)(Display*, XShmSegmentInfo*);
  Bool (*shmDetach)(Display*, XShmSegmentInfo*);
  Bool (*shmPutImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int,
                      unsigned int, Bool);
};

template <typename F>
bool find(void* library, const char* name, F& to) {
  to = reinterpret_cast<F>(dlsym(library, name));
  return to != nullptr;
}

// nullptr when either library or any function is missing.
const Xlib* xlib() {
  static const Xlib* loaded = []() -> const Xlib* {
    static Xlib x{};
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* ext = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11 || !ext) return nullptr;
    const bool all =
        find(x11, "XOpenDisplay", x.openDisplay) && find(x11, "XCloseDisplay", x.closeDisplay) &&
        find(x11, "XGetWindowAttributes", x.getWindowAttributes) &&
        find(x11, "XCreateGC", x.createGC) && find(x11, "XFreeGC", x.freeGC) &&
        find(x11, "XFlush", x.flush) && find(x11, "XSync", x.sync) &&
        find(x11, "XNextEvent", x.nextEvent) && find(x11, "XEventsQueued", x.eventsQueued) &&
        find(x11, "XSetErrorHandler", x.setErrorHandler) &&
        find(ext, "XShmQueryExtension", x.shmQueryExtension) &&
        find(ext, "XShmGetEventBase", x.shmGetEventBase) &&
        find(ext, "XShmCreateImage", x.shmCreateImage) && find(ext, "XShmAttach", x.shmAttach) &&
        find(ext, "XShmDetach", x.shmDetach) && find(ext, "XShmPutImage", x.shmPutImage);
    return all ? &x : nullptr;
  }();
  return loaded;
}

// SDL's connection and window, when the window is on X11.
bool sdlX11(SDL_Window* window, Display** display, Window* xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  *display = info.info.x11.display;
  *xwindow = info.info.x11.window;
  return *display != nullptr;
}

bool gAttachFailed = false;
int onAttachError(Display*, XErrorEvent*) {
  gAttachFailed = true;
  return 0;
}

class X11Pixels final : public engine::Renderer::WindowPixels {
 public:
  X11Pixels(const Xlib& x, Display* display, Window window, Visual* visual, int depth)
      : x_(x), display_(display), window_(window), visual_(visual), depth_(depth) {
    gc_ = x_.createGC(display_, window_, 0, nullptr);
    completion_ = x_.shmGetEventBase(display_) + ShmCompletion;
  }
  ~X11Pixels() override {
    release();
    if (gc_) x_.freeGC(display_, gc_);
    x_.closeDisplay(display_);
  }
  X11Pixels(const X11Pixels&) = delete;
  X11Pixels& operator=(const X11Pixels&) = delete;

  void* resize(int width, int height, int* pitch) override {
    release();
    if (!gc_ || width <= 0 || height <= 0) return nullptr;
    image_ = x_.shmCreateImage(display_, visual_, unsigned(depth_), ZPixmap, nullptr, &shm_,
                               unsigned(width), unsigned(height));
    if (!image_) return nullptr;
    // The canvas' own layout: 32-bit pixels, red in bits 16-23, in host order.
    const int hostOrder = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
    if (image_->bits_per_pixel != 32 || image_->byte_order != hostOrder ||
        image_->red_mask != 0xFF0000u || image_->green_mask != 0xFF00u ||
        image_->blue_mask != 0xFFu) {
      release();
      return nullptr;
    }
    const std::size_t bytes = std::size_t(image_->bytes_per_line) * std::size_t(height);
    shm_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shm_.shmid < 0) {
      release();
      return nullptr;
    }
    void* at = shmat(shm_.shmid, nullptr, 0);
    // Freed by the kernel once both sides let go, however this process ends.
    shmctl(shm_.shmid, IPC_RMID, nullptr);
    if (at == reinterpret_cast<void*>(-1)) {
      shm_.shmid = -1;
      release();
      return nullptr;
    }
    shm_.shmaddr = image_->data = static_cast<char*>(at);
    shm_.readOnly = False;
    // A display that cannot map the segment answers with an error, which
    // would otherwise end the program.
    gAttachFailed = false;
    XErrorHandler previous = x_.setErrorHandler(onAttachError);
    const Bool sent = x_.shmAttach(display_, &shm_);
    x_.sync(display_, False);
    x_.setErrorHandler(previous);
    if (!sent || gAttachFailed) {
      release();
      return nullptr;
    }
    attached_ = true;
    *pitch = image_->bytes_per_line;
    return image_->data;
  }

  void waitUntilRead() override {
    // By the next frame the completion has almost always come.
    while (unread_ > 0 && x_.eventsQueued(display_, QueuedAfterReading) > 0) {
      XEvent event;
      x_.nextEvent(display_, &event);  // this connection hears nothing else
      if (event.type == completion_) --unread_;
    }
    if (unread_ > 0) {
      // Not yet: a round trip returns once the display has taken every show,
      // and their completions still to come are dropped with the queue.
      x_.sync(display_, True);
      unread_ = 0;
    }
  }

  void show(const engine::Renderer::PixelRect* rects, int count) override {
    if (!attached_ || count <= 0) return;
    for (int i = 0; i < count; ++i) {
      const auto& r = rects[i];
      // One completion, for the last: the display takes requests in order.
      x_.shmPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y, unsigned(r.w),
                     unsigned(r.h), i == count - 1 ? True : False);
    }
    x_.flush(display_);
    ++unread_;
  }

 private:
  void release() {
    waitUntilRead();
    if (attached_) {
      x_.shmDetach(display_, &shm_);
      x_.sync(display_, False);
      attached_ = false;
    }
    if (shm_.shmaddr) shmdt(shm_.shmaddr);
    shm_ = XShmSegmentInfo{};
    shm_.shmid = -1;
    if (image_) {
      image_->data = nullptr;  // the segment's, not the image's
      XDestroyImage(image_);
      image_ = nullptr;
    }
  }

  const Xlib& x_;
  Display* display_;
  Window window_;
  Visual* visual_;
  int depth_;
  GC gc_ = nullptr;
  int completion_ = 0;
  XShmSegmentInfo shm_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
  int unread_ = 0;  // shows whose completion has not come yet
};

}  // namespace

std::unique_ptr<engine::Renderer::WindowPixels> openX11Pixels(SDL_Window* window) {
  // Whoever asks SDL for an accelerated framebuffer gets SDL's road.
  if (const char* hint = SDL_getenv("SDL_FRAMEBUFFER_ACCELERATION"); hint && *hint) return nullptr;
  Display* sdlDisplay = nullptr;
  Window xwindow = 0;
  if (!sdlX11(window, &sdlDisplay, &xwindow)) return nullptr;
  const Xlib* x = xlib();
  if (!x) return nullptr;
  // Shared memory only reaches a display on this machine.
  const char* name = DisplayString(sdlDisplay);
  if (!name || !(name[0] == ':' || std::strncmp(name, "unix:", 5) == 0)) return nullptr;
  // A connection of our own: its only events are our completions, and SDL's
  // stays SDL's.
  Display* display = x->openDisplay(name);
  if (!display) return nullptr;
  XWindowAttributes attributes;
  if (!x->shmQueryExtension(display) || !x->getWindowAttributes(display, xwindow, &attributes) ||
      !attributes.visual) {
    x->closeDisplay(display);
    return nullptr;
  }
  return std::make_unique<X11Pixels>(*x, display, xwindow, attributes.visual, attributes.depth);
}

std::unique_ptr<engine::Renderer> createWindowRenderer(SDL_Window* window) {
  if (auto pixels = openX11Pixels(window)) {
    if (auto renderer = engine::Renderer::createForWindow(window, std::move(pixels))) {
      return renderer;
    }
  }
  return engine::Renderer::createForWindow(window);
}

X11Events::X11Events(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!sdlX11(window, &display, &xwindow) || !xlib()) return;
  display_ = display;
  fd_ = ConnectionNumber(display);
}

bool X11Events::queued() const {
  return display_ && xlib()->eventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0;
}

}  // namespace desktop
