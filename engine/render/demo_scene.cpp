/*
 * Builds a complete farm scene in code: render settings, sun, camera, ground, field with crops,
 * tractor, buildings, trees, fences, bales and a track. Everything hangs under one root object,
 * which is returned. Child places each object and AddMesh gives it a mesh and material, while
 * meshes used many times are made once and shared. Variation comes from a hash of loop indices
 * rather than a random generator, so the layout is the same on each run.
 */
#include "engine/render/demo_scene.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/farm_props.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_gen.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/skid_marks.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_gen.h"

namespace furrow {

namespace {

// Parents first and then sets the local values, so pos, euler and scale are relative to the
// parent.
GameObject* Child(GameObject* parent, const char* name, const Vector3& pos, const Vector3& euler = {},
                  const Vector3& scale = {1, 1, 1}) {
  auto* go = new GameObject(name);
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->set_localPosition(pos);
  go->transform()->set_localEulerAngles(euler);
  go->transform()->set_localScale(scale);
  return go;
}

// Returns the renderer so that the caller can adjust it, as the flat surfaces do to turn off their
// shadows.
MeshRenderer* AddMesh(GameObject* go, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat) {
  go->AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
  auto* r = go->AddComponent<MeshRenderer>();
  r->materials = {std::move(mat)};
  return r;
}

// Mixes two integers into a repeatable value from 0 to 1, both ends included, since the low 16
// bits are divided by 65535. The arithmetic is unsigned, so overflow wraps in a defined way.
float Hash01(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

}  // namespace

GameObject* BuildDemoScene() {
  FarmProps::RegisterAssets();
  auto* root = new GameObject("Demo Farm");

  // Look: warm sun, soft sky, light haze toward the horizon.
  auto* settings = Child(root, "Render Settings", {})->AddComponent<RenderSettings>();
  settings->ambientSkyColor = {0.52f, 0.58f, 0.68f};
  settings->ambientGroundColor = {0.34f, 0.31f, 0.25f};
  settings->fogColor = {0.80f, 0.87f, 0.94f};
  // The same colour as the fog, so that distant ground fades into the horizon without a visible
  // edge. Change the two together.
  settings->skyHorizonColor = {0.80f, 0.87f, 0.94f};
  settings->skyTopColor = {0.24f, 0.48f, 0.86f};
  settings->fogStartDistance = 30;
  // The ground reaches 350 units from the centre, so its rim lies well past the end of the fog as
  // seen from the camera.
  settings->fogEndDistance = 160;
  settings->shadowDistance = 60;

  auto* sunGo = Child(root, "Sun", {}, {45, 100, 0});
  auto* sun = sunGo->AddComponent<Light>();
  sun->color = {1.0f, 0.94f, 0.84f};
  sun->intensity = 1.25f;

  auto* camGo = Child(root, "Main Camera", {-8, 6.5f, -12});
  camGo->tag = "MainCamera";
  auto* cam = camGo->AddComponent<Camera>();
  cam->fieldOfView = 50;
  cam->nearClipPlane = 0.3f;
  cam->farClipPlane = 400;
  camGo->transform()->LookAt(Vector3{3.0f, 0.8f, 4.0f});

  // Ground: tiled grass with broad patches of lighter and darker green in its vertex colours.
  {
    auto ground = MeshGen::Plane(700, 700, 71, 71);
    // One colour for each vertex, matched by index in the loop below.
    ground->colors.resize(ground->vertices.size());
    for (size_t i = 0; i < ground->vertices.size(); ++i) {
      const Vector3& v = ground->vertices[i];
      // Adding half the size moves coordinates of -350..350 to 0..700, the span passed as the
      // third argument.
      float n = TextureGen::Noise(v.x + 350, v.z + 350, 700, 16, 11, 3);
      // Brightness around 1: noise of 0.5 gives exactly 1, 0 gives 0.86 and 1 gives 1.14.
      float s = 0.86f + 0.28f * n;
      ground->colors[i] = {s * 1.02f, s, s * 0.9f, 1};
    }
    ground->MarkChanged();
    auto mat = std::make_shared<Material>();
    mat->name = "Grass";
    mat->mainTexture = TextureGen::Grass(256, 1);
    mat->mainTextureScale = {160, 160};
    mat->smoothness = 0;
    AddMesh(Child(root, "Ground", {0, 0, 0}), ground, mat)->castShadows = false;
  }

  // The field: its vertex colours pick stubble (none), cultivated (red) or sown (green) soil.
  const float fieldW = 22, fieldD = 16;
  // Raised a little above the grass at height 0, since two surfaces in the same plane would
  // flicker against each other.
  const Vector3 fieldAt{6, 0.02f, 4};
  {
    auto field = MeshGen::Plane(fieldW, fieldD, 45, 33);
    field->colors.resize(field->vertices.size());
    for (size_t i = 0; i < field->vertices.size(); ++i) {
      const Vector3& v = field->vertices[i];
      float u = (v.x + fieldW / 2) / fieldW;  // 0 at the west edge
      Color c{0, 0, 0, 0};
      // With a width of 22, the sown strip ends at local x = -3.52 and the cultivated one at 2.64.
      // Beyond that the colour stays all zero, which leaves stubble.
      if (u < 0.34f) c = {0, 1, 0, 0};       // sown
      else if (u < 0.62f) c = {1, 0, 0, 0};  // freshly cultivated
      field->colors[i] = c;
    }
    field->MarkChanged();
    auto mat = std::make_shared<Material>();
    mat->name = "Field Ground";
    mat->vertexColors = VertexColorMode::Splat;
    mat->color = {0.86f, 0.76f, 0.48f};  // stubble
    mat->mainTexture = TextureGen::Cloudy(128, {0.82f, 0.72f, 0.5f}, {1.0f, 0.95f, 0.8f}, 16, 8);
    auto soil = TextureGen::Soil(128, 8, 2);
    // The slots follow the vertex colour channels set above: 0 for red, 1 for green. Both use one
    // soil texture and differ only in tint.
    mat->splat[0] = {Color(1.0f, 0.95f, 0.92f), soil};
    mat->splat[1] = {Color(0.56f, 0.64f, 0.42f), soil};  // sown: darker, a hint of green
    mat->mainTextureScale = {6, 4};
    mat->smoothness = 0;
    AddMesh(Child(root, "Field", fieldAt), field, mat)->castShadows = false;

    // Ripe and ripening wheat on the stubble part: sprites that a tint colours.
    auto plant = std::make_shared<Sprite>();
    plant->texture = TextureGen::CropPlant(64, 128, 7);
    // The pivot is at the bottom centre, so a plant stands on its position and the random height
    // scale grows it upward.
    plant->pivot = {0.5f, 0.0f};
    auto* crops = Child(root, "Crops", fieldAt);
    for (int z = 0; z < 22; ++z)
      for (int x = 0; x < 11; ++x) {
        // Columns start at local x = 3.92, clear of the cultivated edge at 2.64, and the last is
        // at 10.12. Jitter of up to 0.1 either way keeps them inside the field's edge at 11.
        float px = fieldW * 0.66f - fieldW / 2 + 0.4f + x * 0.62f + (Hash01(x, z) - 0.5f) * 0.2f;
        // Rows run from -7.5 to 7.2 before jitter, within the field's half depth of 8. The swapped
        // hash arguments give a shift that differs from the one in x, except where x equals z.
        float pz = -fieldD / 2 + 0.5f + z * 0.7f + (Hash01(z, x) - 0.5f) * 0.2f;
        auto* p = Child(crops, "Plant", {px, 0, pz}, {}, {1, 0.8f + 0.3f * Hash01(x + 9, z), 1});
        auto* s = p->AddComponent<SpriteRenderer>();
        s->sprite = plant;
        s->pixelsPerUnit = 110;
        s->billboard = SpriteBillboard::Vertical;
        // Runs from 0.55 to 1.05 before clamping, so the plants range from just over half ripe to
        // fully golden.
        float ripe = Mathf::Clamp01(0.55f + 0.5f * Hash01(x * 3, z * 5));
        s->color = Color::Lerp({0.55f, 0.8f, 0.3f}, {1.0f, 0.82f, 0.3f}, ripe);
      }
  }

  // The tractor at work on the cultivated strip, with tracks and dust behind it.
  {
    // Stands at x = 4.4, inside the cultivated strip, which spans about 2.5 to 8.6 in world space.
    auto* tractor = Child(root, "Tractor", {fieldAt.x - 1.6f, 0, fieldAt.z - 1.0f}, {0, 8, 0});
    AddMesh(tractor, FarmProps::Tractor(), FarmProps::PaintedMaterial());
    auto* marks = Child(root, "Tyre Marks", {})->AddComponent<SkidMarks>();
    for (float side : {-0.97f, 0.97f}) {
      // Reset for each side, and then each mark receives the result of the one before, so the left
      // and right wheels form separate trails.
      int last = -1;
      for (int i = 0; i < 40; ++i) {
        Vector3 local{side, 0.03f, -1.0f - i * 0.3f};
        // The points are laid out in the tractor's space and converted to world space, so the
        // trail follows its 8 degree turn.
        Vector3 p = tractor->transform()->TransformPoint(local);
        // Stops at the field's near edge, z = -4. With the tractor at z = 3 that comes after about
        // 20 of the 40 steps.
        if (p.z < fieldAt.z - fieldD / 2) break;
        last = marks->AddSkidMark(p, Vector3::up(), 0.8f, last);
      }
    }
    // A child of the tractor, so the emitter keeps its place behind it if the tractor is moved.
    auto* dustGo = Child(tractor, "Dust", {0, 0.3f, -1.8f}, {-150, 0, 0});
    auto* dust = dustGo->AddComponent<ParticleSystem>();
    dust->startColor = {0.62f, 0.5f, 0.36f, 0.55f};
    dust->endColor = {0.72f, 0.62f, 0.5f, 0.0f};
    dust->emissionRate = 28;
    dust->startSpeed = 1.6f;
    dust->startSize = 0.5f;
    dust->endSize = 2.2f;
    dust->startLifetime = 2.2f;
    dust->gravity = {0, 0.25f, 0};
    dust->drag = 0.8f;
    dust->shapeRadius = 0.8f;
    dust->coneAngle = 35;
    dust->Simulate(0.0f);
    // Runs two seconds ahead in 60 small steps. At 28 particles a second that is about 56, and
    // with a lifetime of 2.2 seconds the first have not yet expired.
    for (int i = 0; i < 60; ++i) dust->Simulate(1.0f / 30.0f);  // already puffing when the scene opens
  }

  // Barn and silo.
  {
    auto* barn = Child(root, "Barn", {-9, 0, 14}, {0, 15, 0});
    AddMesh(barn, FarmProps::BarnBody(), FarmProps::PlankMaterial());
    AddMesh(Child(barn, "Roof", {}), FarmProps::BarnRoof(), FarmProps::RoofMaterial());
    AddMesh(Child(root, "Silo", {-2.2f, 0, 17.5f}), FarmProps::Silo(), FarmProps::PaintedMaterial());
  }

  // Trees along the back and the sides (two meshes, instanced).
  {
    // Made once and shared by all the trees; a mesh built for each tree would rule out drawing
    // them as instances.
    auto tree = FarmProps::Tree(3), pine = FarmProps::Pine();
    auto* trees = Child(root, "Trees", {});
    const Vector3 spots[] = {{-20, 0, 20}, {-15, 0, 24}, {2, 0, 27}, {8, 0, 25}, {14, 0, 23}, {21, 0, 18},
                             {25, 0, 8},   {24, 0, -4},  {-22, 0, 6}, {-24, 0, -5}, {30, 0, 22}, {-30, 0, 26},
                             {-6, 0, 30},  {18, 0, 31},  {32, 0, -12}};
    int i = 0;
    for (const Vector3& p : spots) {
      // Scale runs from 0.85 to 1.25. Size, turn and kind depend on the index, so inserting a spot
      // in the middle changes the trees after it, while appending one does not.
      float s = 0.85f + 0.4f * Hash01(i, 3);
      auto* t = Child(trees, "Tree", p, {0, Hash01(i, 7) * 360, 0}, {s, s, s});
      // Every third tree is a pine, starting with the second: 5 of the 15 spots.
      AddMesh(t, (i % 3 == 1) ? pine : tree, FarmProps::MatteMaterial());
      ++i;
    }
  }

  // A fence around the field and a few bales.
  {
    auto fence = FarmProps::Fence();
    auto* fences = Child(root, "Fences", {});
    // The fence line runs one unit outside the field: x from -6 to 18 and z from -5 to 13.
    float x0 = fieldAt.x - fieldW / 2 - 1.0f, x1 = fieldAt.x + fieldW / 2 + 1.0f;
    float z0 = fieldAt.z - fieldD / 2 - 1.0f, z1 = fieldAt.z + fieldD / 2 + 1.0f;
    // Panels are centred half a step in, at -4.5, -1.5 and so on to 16.5, so eight steps of 3 fill
    // the 24 units exactly. A field size that breaks this multiple would leave a gap or an
    // overhang.
    for (float x = x0 + 1.5f; x < x1; x += 3.0f) {
      AddMesh(Child(fences, "Fence", {x, 0, z1}), fence, FarmProps::MatteMaterial());
      // Skips the centres at -4.5, -1.5 and 1.5, which leaves an opening at the west end of the
      // near side.
      if (x > x0 + 8) AddMesh(Child(fences, "Fence", {x, 0, z0}), fence, FarmProps::MatteMaterial());
    }
    // Six panels on each side, from z = -3.5 to 11.5, turned 90 degrees to run along z.
    for (float z = z0 + 1.5f; z < z1; z += 3.0f) {
      AddMesh(Child(fences, "Fence", {x1, 0, z}, {0, 90, 0}), fence, FarmProps::MatteMaterial());
      AddMesh(Child(fences, "Fence", {x0, 0, z}, {0, 90, 0}), fence, FarmProps::MatteMaterial());
    }
    auto bale = FarmProps::HayBale();
    // The last bale is raised by 1.2 to lie on top of the other three.
    const Vector3 bales[] = {{-7, 0, 4}, {-5.6f, 0, 4.6f}, {-6.3f, 0, 2.8f}, {-6.4f, 1.2f, 3.9f}};
    // Turns the bales to 20, 55, 90 and 125 degrees so that the shared mesh does not look
    // repeated.
    int k = 0;
    for (const Vector3& p : bales)
      AddMesh(Child(root, "Bale", p, {0, 20.0f + k++ * 35.0f, 0}), bale, FarmProps::MatteMaterial());
  }

  // A dirt track from the barn to the field.
  {
    auto mat = std::make_shared<Material>();
    mat->name = "Track";
    mat->mainTexture = TextureGen::Gravel(128, 6);
    mat->mainTextureScale = {2, 14};
    mat->smoothness = 0;
    auto track = MeshGen::Plane(3.2f, 30, 2, 2);
    // The height of 0.015 lies between the grass at 0 and the field at 0.02, so the track covers
    // the grass and the field covers the track wherever they overlap.
    AddMesh(Child(root, "Track", {-7.5f, 0.015f, -2}, {0, 8, 0}), track, mat)->castShadows = false;
  }
  return root;
}

}  // namespace furrow
