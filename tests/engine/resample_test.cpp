// Scaled copies that blend are resampled by the engine, in integers: the
// values are fixed here, so any CPU that differs fails; a clipped or flipped
// copy is the matching part of the whole one.
#include <gtest/gtest.h>

#include <vector>

#include "engine/software_pixels.h"

namespace engine::soft {
namespace {

struct Surface {
  Surface(int w, int h) : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kTargetFormat)) {}
  ~Surface() { SDL_FreeSurface(s); }
  Uint32& at(int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch)[x];
  }
  SDL_Surface* s;
};

TEST(ResampleTest, BlendsNeighboursByFixedWeights) {
  Surface from(2, 1);
  from.at(0, 0) = 0x80FF0000u;  // half-seen red
  from.at(1, 0) = 0xFF0000FFu;  // blue
  Surface out(4, 1);
  resampleLinear(from.s, SDL_Rect{0, 0, 2, 1}, 4, 1, SDL_Rect{0, 0, 4, 1}, false, false, out.s);
  const std::vector<Uint32> row{out.at(0, 0), out.at(1, 0), out.at(2, 0), out.at(3, 0)};
  EXPECT_EQ(row, (std::vector<Uint32>{0x80FF0000u, 0x9FBF003Fu, 0xDF3F00BFu, 0xFF0000FFu}));

  // The same size is the picture itself.
  Surface same(2, 1);
  resampleLinear(from.s, SDL_Rect{0, 0, 2, 1}, 2, 1, SDL_Rect{0, 0, 2, 1}, false, false, same.s);
  EXPECT_EQ(same.at(0, 0), from.at(0, 0));
  EXPECT_EQ(same.at(1, 0), from.at(1, 0));
}

TEST(ResampleTest, AWindowOrAFlipIsThatPartOfTheWholeCopy) {
  Surface from(5, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) from.at(x, y) = 0x10204080u * Uint32(x + 1) + 0x01030507u * y;
  }
  const SDL_Rect part{1, 1, 3, 3};
  constexpr int kW = 17, kH = 11;
  Surface whole(kW, kH);
  resampleLinear(from.s, part, kW, kH, SDL_Rect{0, 0, kW, kH}, false, false, whole.s);
  const SDL_Rect window{4, 3, 9, 6};
  for (const auto& [flipX, flipY] : {std::pair{false, false}, std::pair{true, false},
                                     std::pair{false, true}, std::pair{true, true}}) {
    SCOPED_TRACE(testing::Message() << "flipX " << flipX << " flipY " << flipY);
    Surface cut(window.w, window.h);
    resampleLinear(from.s, part, kW, kH, window, flipX, flipY, cut.s);
    for (int y = 0; y < window.h; ++y) {
      for (int x = 0; x < window.w; ++x) {
        const int wx = flipX ? kW - 1 - (window.x + x) : window.x + x;
        const int wy = flipY ? kH - 1 - (window.y + y) : window.y + y;
        ASSERT_EQ(cut.at(x, y), whole.at(wx, wy)) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace engine::soft
