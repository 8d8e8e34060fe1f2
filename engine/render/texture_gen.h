// Textures painted in code, so scenes look pleasant without artwork files. All tile
// seamlessly (except the sprites) and are deterministic for a seed.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/texture.h"

namespace furrow {

namespace TextureGen {
// A repeatable random number in [0, 1] for a grid cell and a seed.
float Rand01(uint32_t x, uint32_t y, uint32_t seed);
// Tileable fractal value noise in [0, 1] at (x, y) of a size x size tile.
float Noise(float x, float y, int size, int cells, uint32_t seed, int octaves = 4);

// Grass: blades of varied green with soft clumps.
std::shared_ptr<Texture2D> Grass(int size = 256, uint32_t seed = 1);
// Ploughed soil: brown with `furrows` ridges running along v.
std::shared_ptr<Texture2D> Soil(int size = 256, int furrows = 8, uint32_t seed = 2);
std::shared_ptr<Texture2D> Checker(int size = 64, int cells = 8, const Color& a = Color::white(),
                                   const Color& b = Color::gray());
// From `bottom` (v = 0) to `top` (v = 1).
std::shared_ptr<Texture2D> Gradient(int width, int height, const Color& bottom, const Color& top);
// Noise between two colours.
std::shared_ptr<Texture2D> Cloudy(int size, const Color& a, const Color& b, int cells = 8, uint32_t seed = 3);
// Wooden planks running along u, `planks` of them across v.
std::shared_ptr<Texture2D> Planks(int size = 128, int planks = 6, const Color& wood = {0.62f, 0.36f, 0.22f},
                                  uint32_t seed = 4);
// Roof shingles in rows.
std::shared_ptr<Texture2D> Shingles(int size = 128, const Color& tile = {0.45f, 0.25f, 0.2f}, uint32_t seed = 5);
// Gravel / dirt road.
std::shared_ptr<Texture2D> Gravel(int size = 128, uint32_t seed = 6);

// Sprites (transparent outside the shape, clamped).
// A round dot fading to its rim: particles, dust, mist.
std::shared_ptr<Texture2D> SoftDot(int size = 64);
}  // namespace TextureGen

}  // namespace furrow
