// Toy-farm shapes built from boxes, cylinders and spheres, each one mesh with vertex colours
// (one draw each, and many copies batch): a tractor, a barn, trees, fences, bales, a silo.
// +Z is each prop's front, Y up, the origin on the ground at its centre.
#pragma once

#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace furrow {

namespace FarmArt {
// The parts of the tractor's body: the store repaints the paint and the roof; the cab's glass
// alone is tinted and a little transparent in its vertex alpha (for a see-through material).
enum TractorParts : unsigned { kTractorTrim = 1, kTractorPaint = 2, kTractorRoof = 4, kTractorGlass = 8, kTractorAll = 15 };
// A red tractor with big rear wheels, a cab and yellow rims (about 3.6 m long).
// With `withWheels` false the four wheels are left out (a vehicle turns its own wheels).
// `parts` picks what is built; paint or roof without the trim come out white.
std::shared_ptr<Mesh> Tractor(const Color& body = {0.78f, 0.1f, 0.08f}, bool withWheels = true,
                              unsigned parts = kTractorAll);
// A tyre with lugs and a rim, axis along X, centred on the origin.
std::shared_ptr<Mesh> Wheel(float radius, float width, const Color& rim = {0.95f, 0.75f, 0.1f});
// A barn's walls, trims and doors (8 x 10 m, walls 4.5 m); its roof is BarnRoof.
std::shared_ptr<Mesh> BarnBody(const Color& walls = {0.68f, 0.14f, 0.1f});
std::shared_ptr<Mesh> BarnRoof();
// A round tree about 5 m tall.
std::shared_ptr<Mesh> Tree(uint32_t seed = 1);
// A pine, narrower and darker.
std::shared_ptr<Mesh> Pine();
// A 3 m fence segment along X: two posts and two rails.
std::shared_ptr<Mesh> Fence(const Color& wood = {0.93f, 0.91f, 0.86f});
// A round hay bale lying along X.
std::shared_ptr<Mesh> HayBale();
// A grain silo with a cone roof, 8 m tall.
std::shared_ptr<Mesh> Silo();

// Materials the props are drawn with.
std::shared_ptr<Material> PaintedMaterial();  // vertex colours, a little gloss (vehicles)
std::shared_ptr<Material> MatteMaterial();    // vertex colours, matte (trees, bales, fences)
std::shared_ptr<Material> PlankMaterial();    // barn walls: planks tinted by vertex colour
std::shared_ptr<Material> RoofMaterial();     // shingles

// A crop plant: stalks with ears, white-ish green so a tint sets its colour.
std::shared_ptr<Texture2D> CropPlant(int width = 64, int height = 128, uint32_t seed = 7);

// Registers the meshes and materials above by name ("Tractor", "TractorBody", "TractorGlass", "Barn",
// "BarnRoof", "Tree", "Pine", "Fence", "HayBale", "Silo", "Wheel"; materials "Painted",
// "Matte", "Planks", "Roof") and the procedural texture "cropPlant" ("width", "height",
// "seed"), so content can use them. Registering twice changes nothing.
void Register();
}  // namespace FarmArt

}  // namespace furrow
