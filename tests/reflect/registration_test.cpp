// Registration mistakes stop the start-up with the names of the types involved.
#include <gtest/gtest.h>

#include "engine/reflect/registry.h"

using namespace furrow;

namespace {

class Lamp : public Behaviour {
 public:
  float brightness = 1;
};
class BlinkingLamp : public Lamp {
 public:
  float rate = 2;
};
// Post is deliberately left out of RegisterOnce although LitPost, derived from it, is in there.
// The cases for a wrong order depend on that gap.
class Post : public Behaviour {};
class LitPost : public Post {};
class Fog : public Behaviour {};
class Haze : public Behaviour {};
class Lantern : public Post {};
class Beacon : public Behaviour {};
class FlashingBeacon : public Beacon {};
enum class Weather { Dry, Wet };
struct Gust {
  static constexpr bool kIsRecord = true;
  float strength = 0;
};

// Registers what the cases below expect to be registered already, once per process.
void RegisterOnce() {
  // The registry lives as long as the process and refuses a type it already has, so tests that
  // both need these types can call this in either order.
  static bool done = false;
  if (done) return;
  done = true;
  Reflect::Component<Lamp>("Lamp", [](auto& f) { f.Field("brightness", &Lamp::brightness); });
  Reflect::Component<BlinkingLamp>("BlinkingLamp", [](auto& f) {
    // Takes over the fields of Lamp, which must be registered by now. The template keyword is
    // required because the type of f is itself a template parameter.
    f.template Base<Lamp>();
    f.Field("rate", &BlinkingLamp::rate);
  });
  Reflect::Component<LitPost>("LitPost", [](auto&) {});
  Reflect::Component<Fog>("Fog", [](auto&) {});
  Reflect::Record<Gust>("Gust", [](auto& f) { f.Field("strength", &Gust::strength); });
  Reflect::Enum<Weather>("Weather", {{"Dry", 0}, {"Wet", 1}});
}

// Runs a registration and turns its outcome into text. The fixed text for success lets a test
// compare both outcomes in the same way; an exception of another type is not caught and fails the
// test.
template <class F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const RegistrationError& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

}  // namespace

TEST(Registration, MistakesThrowAndNameTheTypes) {
  RegisterOnce();
  struct Case {
    const char* what;
    std::function<void()> registration;
    const char* message;
  };
  // Where two types or names are quoted, the one registered first comes first, as in "Gust" and
  // "Wind". Registering Fog again clashes by type and by name, and the expected message is the one
  // about the type.
  const Case cases[] = {
      {"a component twice", [] { Reflect::Component<Fog>("Fog", [](auto&) {}); },
       "Fog is registered twice (as \"Fog\" and as \"Fog\")"},
      {"a record twice", [] { Reflect::Record<Gust>("Wind", [](auto&) {}); },
       "Gust is registered twice (as \"Gust\" and as \"Wind\")"},
      {"an enumeration twice", [] { Reflect::Enum<Weather>("Weather", {{"Dry", 0}}); },
       "the enumeration Weather is registered twice (as \"Weather\" and as \"Weather\")"},
      {"two types under one name", [] { Reflect::Component<Haze>("Fog", [](auto&) {}); },
       "two types are registered as \"Fog\""},
      {"a base class after a class derived from it", [] { Reflect::Component<Post>("Post", [](auto&) {}); },
       "Post is registered after LitPost, which derives from it; register a base class before the classes "
       "derived from it"},
      {"a derived class taking the fields of a base not registered yet",
       [] { Reflect::Component<Lantern>("Lantern", [](auto& f) { f.template Base<Post>(); }); },
       "Lantern takes the fields of its base class Post, which is not registered yet; register the base class first"},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageOf(c.registration), c.message) << c.what;
  // A refused registration leaves nothing behind.
  EXPECT_EQ(Registry::Get().Find("Lantern"), nullptr);
  // Find returns null for an unknown name. Post has to remain unregistered, or the cases above
  // would report a double registration when the test is repeated.
  EXPECT_EQ(Registry::Get().Find("Post"), nullptr);
  EXPECT_EQ(Registry::Get().Find("Wind"), nullptr);
}

// A game whose order its tests check may skip the check at start-up; it is on again after.
TEST(Registration, TheOrderCheckCanBeTurnedOff) {
  if (!Registry::Get().Find("Beacon")) {  // a repeated run in one process finds them registered
    // The derived class goes first, which creates the wrong order that the next registration would
    // normally be refused for.
    Reflect::Component<FlashingBeacon>("FlashingBeacon", [](auto&) {});
    Registry::Get().SetOrderCheck(false);
    EXPECT_EQ(MessageOf([] { Reflect::Component<Beacon>("Beacon", [](auto&) {}); }), "(nothing thrown)");
    // The switch belongs to the shared registry, so leaving it off would make the order case in
    // the test above fail if it ran later.
    Registry::Get().SetOrderCheck(true);
  }
  EXPECT_NE(Registry::Get().Find("Beacon"), nullptr);
  EXPECT_EQ(MessageOf([] { Reflect::Component<Beacon>("Beacon", [](auto&) {}); }),
            "Beacon is registered twice (as \"Beacon\" and as \"Beacon\")")
      << "the other checks stay";
}

TEST(Registration, DerivedClassTakesTheFieldsOfItsBase) {
  RegisterOnce();
  const TypeInfo* t = Registry::Get().Find("BlinkingLamp");
  ASSERT_NE(t, nullptr);
  std::vector<std::string> names;
  for (const FieldInfo& f : t->fields) names.push_back(f.name);
  // "enabled" comes first and just once, although Lamp is a component too. The fields of the base
  // follow, then those of the class itself.
  EXPECT_EQ(names, (std::vector<std::string>{"enabled", "brightness", "rate"}));
}
