/*
 * Loads components from JSON text through Reflect and checks the fields they get, the messages for
 * bad content and the JSON written back. SetUp registers the types and empties the material
 * library, so a material defined in one test is unknown in the next. Load() puts a fresh component
 * on a new object and fills it, and LoadError() runs the same load but hands back the text of the
 * exception. Error checks count on the source name given in Load(), which starts the messages.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics_types.h"
#include "game/register.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/configurable_joint.h"
#include "physics_fixture.h"

using namespace furrow;
using namespace furrow::test;

namespace {

class Registration : public PhysicsTest {
 protected:
  void SetUp() override {
    RegisterAll();
    RegisterAll();  // a second call changes nothing
    // The library is shared by name and outlasts a test, so a leftover entry could make a load
    // succeed that should fail.
    PhysicMaterial::ClearLibrary();
  }
  template <class T>
  T* Load(const char* json) {
    auto* go = new GameObject("Loaded");
    T* c = go->AddComponent<T>();
    // This name is the "test.json: " prefix that the error tests look for.
    LoadContext ctx("test.json");
    Reflect::ComponentFromJson(c, Json::parse(json), ctx);
    return c;
  }
  // Returns an empty string when the load succeeds, which then fails the caller's check of the
  // message. The exception type is written with its namespace because inside this class the plain
  // name means this function. Exceptions of other types pass through and fail the test.
  template <class T>
  std::string LoadError(const char* json) {
    try {
      Load<T>(json);
    } catch (const furrow::LoadError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(Registration, ComponentsLoadTheirFieldsFromContent) {
  // Vectors may be given as a list or as an object; in the object form the axes left out, here x
  // and z, stay at 0.
  auto* box = Load<BoxCollider>(
      R"({"size": [1, 2, 3], "center": {"y": 0.5}, "isTrigger": true,
          "material": {"name": "Mud", "dynamicFriction": 0.9, "frictionCombine": "Maximum"}})");
  ExpectNear(box->size(), {1, 2, 3}, 0);
  ExpectNear(box->center(), {0, 0.5f, 0}, 0);
  EXPECT_TRUE(box->isTrigger());
  ASSERT_NE(box->sharedMaterial(), nullptr);
  EXPECT_EQ(box->sharedMaterial()->dynamicFriction, 0.9f);
  EXPECT_EQ(box->sharedMaterial()->frictionCombine, PhysicMaterialCombine::Maximum);
  // A second collider naming the material shares the very object (ground tables compare them).
  auto* other = Load<SphereCollider>(R"({"material": "Mud", "radius": 2})");
  // Compares pointers: an equal copy of the material would not do.
  EXPECT_EQ(other->sharedMaterial(), box->sharedMaterial());

  auto* rb = Load<Rigidbody>(R"({"mass": 100, "constraints": "FreezeAll", "isKinematic": true, "drag": 0.5})");
  EXPECT_EQ(rb->mass(), 100.0f);
  EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeAll);
  EXPECT_TRUE(rb->isKinematic());
  auto* wheel = Load<WheelCollider>(
      R"({"radius": 0.6, "suspensionSpring": {"spring": 40000, "damper": 3000, "targetPosition": 0.4},
          "forwardFriction": {"stiffness": 0}})");
  EXPECT_EQ(wheel->radius(), 0.6f);
  EXPECT_EQ(wheel->suspensionSpring().spring, 40000.0f);
  EXPECT_EQ(wheel->suspensionSpring().targetPosition, 0.4f);
  EXPECT_EQ(wheel->forwardFriction().stiffness, 0.0f);
  EXPECT_EQ(wheel->forwardFriction().extremumSlip, 0.4f) << "fields not given keep their defaults";
  auto* joint = Load<ConfigurableJoint>(
      R"({"xMotion": "Locked", "angularYMotion": "Limited", "angularYLimit": {"limit": 90}, "enableCollision": true})");
  EXPECT_EQ(joint->xMotion, ConfigurableJointMotion::Locked);
  EXPECT_EQ(joint->angularYLimit.limit, 90.0f);
  EXPECT_TRUE(joint->enableCollision);
  // Positions and texture coordinates are flat lists of numbers: nine make three positions and six
  // make three pairs.
  auto* mesh = Load<MeshCollider>(R"({"sharedMesh": {"positions": [0,0,0, 0,0,1, 1,0,0], "indices": [0,1,2],
                                                   "uvs": [0,0, 0,1, 1,0]}})");
  ASSERT_NE(mesh->sharedMesh(), nullptr);
  EXPECT_EQ(mesh->sharedMesh()->TriangleCount(), 1u);
}

TEST_F(Registration, BadContentNamesThePathAndWhatWasExpected) {
  struct Case {
    const char* json;
    const char* expected;
  } box[] = {
      {R"({"size": [1, "x", 3]})", "size[1]: expected a number"},
      {R"({"material": "Nowhere"})", "material: expected the name of a defined physics material"},
      {R"({"material": {"dynamicFriction": 1}})", "needs a \"name\""},
      {R"({"material": {"name": "M", "dynamicFriction": -1}})", "material.dynamicFriction: expected a number of at least 0"},
      {R"({"material": {"name": "M", "grip": 1}})", "material.grip: unknown key"},
      {R"({"colour": 3})", "colour: unknown field"},
  };
  for (const Case& c : box) {
    SCOPED_TRACE(c.json);
    // Only the part that tells the cases apart is searched for, as the message may say more around
    // it.
    std::string e = LoadError<BoxCollider>(c.json);
    EXPECT_NE(e.find(c.expected), std::string::npos) << e;
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix.
    EXPECT_EQ(e.rfind("test.json: ", 0), 0u) << e;
  }
  // With a single position only index 0 is valid, so the message names index 1, the first that is
  // out of range.
  std::string e = LoadError<MeshCollider>(R"({"sharedMesh": {"positions": [0,0,0], "indices": [0,1,2]}})");
  EXPECT_NE(e.find("index 1 is past the 1 positions"), std::string::npos) << e;
  // A wrong enum name is answered with the list of names allowed, which begins with None.
  e = LoadError<Rigidbody>(R"({"constraints": "FreezeEverything"})");
  EXPECT_NE(e.find("expected one of None"), std::string::npos) << e;
}

// Tuning no vehicle can have is refused on load, with the path and the range it may take.
TEST_F(Registration, ImpossibleTuningIsRefusedWithItsRange) {
  struct Case {
    // A pointer to member lets each row choose the component type, which is a template argument
    // and could not be picked at run time.
    std::string (Registration::*load)(const char*);
    const char* json;
    const char* expected;
  } cases[] = {
      {&Registration::LoadError<Rigidbody>, R"({"mass": 1e30})", "mass: expected a number from 0.001 to 1e+06"},
      {&Registration::LoadError<Rigidbody>, R"({"mass": 0})", "mass: expected a number from 0.001 to 1e+06"},
      {&Registration::LoadError<Rigidbody>, R"({"mass": -5})", "mass: expected a number from 0.001 to 1e+06"},
      {&Registration::LoadError<WheelCollider>, R"({"radius": 0})", "radius: expected a number from 0.01 to 10"},
      {&Registration::LoadError<WheelCollider>, R"({"radius": -0.4})", "radius: expected a number from 0.01 to 10"},
      {&Registration::LoadError<WheelCollider>, R"({"suspensionSpring": {"spring": -1}})",
       "suspensionSpring.spring: expected a number from 0 to 1e+08"},
      {&Registration::LoadError<WheelCollider>, R"({"suspensionSpring": {"damper": -30}})",
       "suspensionSpring.damper: expected a number from 0 to 1e+07"},
      {&Registration::LoadError<WheelCollider>, R"({"suspensionSpring": {"targetPosition": 2}})",
       "suspensionSpring.targetPosition: expected a number from 0 to 1"},
      {&Registration::LoadError<WheelCollider>, R"({"mass": 0})", "mass: expected a number from 0.001 to 10000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string e = (this->*c.load)(c.json);
    // Compares the whole message, so nothing may follow the range; the path must be complete too,
    // as in suspensionSpring.damper.
    EXPECT_EQ(e, std::string("test.json: ") + c.expected);
  }
}

TEST_F(Registration, FieldsWriteBackAsTheyRead) {
  auto* box = Load<BoxCollider>(R"({"size": [2, 1, 4], "isTrigger": true, "material": {"name": "Grass"}})");
  Json j = Reflect::ComponentToJson(box);
  // Read as a list but written as an object with named axes; both forms load.
  EXPECT_EQ(j["size"], Json::parse(R"({"x": 2, "y": 1, "z": 4})"));
  EXPECT_EQ(j["isTrigger"], true);
  // The material is written as an object and not as a bare name, so it can also be loaded where
  // the name is not yet defined.
  EXPECT_EQ(j["material"]["name"], "Grass");
  // The text written has to load again without errors, so no key in it may be unknown to the
  // loader.
  auto* copy = Load<BoxCollider>(j.dump().c_str());
  ExpectNear(copy->size(), {2, 1, 4}, 0);
  // Grass is already in the library by now, so loading its definition again must give the same
  // object and not a second one.
  EXPECT_EQ(copy->sharedMaterial(), box->sharedMaterial());
}

}  // namespace
