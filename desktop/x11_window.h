// The window's own road to an X11 display, where SDL's costs a round trip a
// frame: the canvas shown through shared memory, and the display's events
// waited for on its socket.
#pragma once

#include <SDL.h>

#include <memory>

#include "engine/renderer.h"

namespace desktop {

// Pixels shown on the window's X11 display through a shared-memory segment of
// our own, each show() told done by the display's completion event rather
// than waited for; nullptr where that is not to be had (another video driver,
// a remote display, no MIT-SHM, another pixel layout, no libX11).
std::unique_ptr<engine::Renderer::WindowPixels> openX11Pixels(SDL_Window* window);

// The renderer for a game window: on the pixels above where they can be had,
// else on SDL's window surface.
std::unique_ptr<engine::Renderer> createWindowRenderer(SDL_Window* window);

// SDL's own connection to the window's X11 display, to sleep on it.
class X11Events {
 public:
  // Empty (`fd() < 0`) for a window on another video driver.
  explicit X11Events(SDL_Window* window);
  int fd() const { return fd_; }
  // Events the connection has read already, which its socket no longer shows.
  bool queued() const;

 private:
  void* display_ = nullptr;
  int fd_ = -1;
};

}  // namespace desktop
