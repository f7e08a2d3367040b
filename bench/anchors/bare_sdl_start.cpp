// Start-up anchor: an SDL2 program that makes a software renderer over an
// offscreen canvas of the game's size and quits, as `zarnet --headless` must.
#include <SDL.h>

int main(int, char**) {
  if (SDL_Init(0) != 0) return 1;
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 640, 1136, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
  const int code = renderer ? 0 : 1;
  if (renderer) SDL_DestroyRenderer(renderer);
  if (canvas) SDL_FreeSurface(canvas);
  SDL_Quit();
  return code;
}
