// A first scene to look at: a small toy farm on grass under a sunny sky (a red tractor at
// work on a field with tyre tracks and dust, a barn and silo, trees, fences and bales).
#pragma once

namespace furrow {

class GameObject;

// Builds the farm in the active scene (camera tagged "MainCamera", sun, render settings
// included) and returns its root object.
GameObject* BuildDemoScene();

}  // namespace furrow
