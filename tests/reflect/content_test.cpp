/*
 * Drives scene loading, template instancing, object copying and the JSON form of components
 * through the Probe component, whose public fields show what arrived. The fixture points Content
 * at the test content folder and clears the templates before a test body runs. Tests of bad or
 * special input then write their own JSON under a temporary folder, move the content root there
 * and call BuildSceneFromFile. That call either gives back a scene to inspect or throws a
 * LoadError whose text is compared. The content root is shared state: a test may move it freely
 * because the next SetUp sets it again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/reflect/scene_loader.h"
#include "probe.h"

using namespace furrow;
using namespace furrow::test;

namespace {
// GoogleTest makes a new fixture for each test, so engine exists before SetUp and is destroyed
// after TearDown. The templates are therefore cleared while the engine is still alive.
class ContentTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterProbe();
    // The root has to be set on each run, since several tests leave it pointing at a temporary
    // folder.
    Content::SetRoot(std::string(FURROW_TEST_DIR) + "/content");
    Templates::Clear();
  }
  void TearDown() override { Templates::Clear(); }
  Engine engine;
};
}  // namespace

TEST_F(ContentTest, SceneLoadsFieldsReferencesTemplatesAndEvents) {
  // ASSERT rather than EXPECT, because the checks below would dereference objects that a failed
  // load never made.
  ASSERT_TRUE(SceneManager::LoadScene("Yard"));
  engine.Frame(0.02f);
  ASSERT_EQ(engine.activeScene()->name(), "Yard");
  GameObject* gm = GameObject::FindWithTag("GameController");
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->layer, 2);
  auto* p = gm->GetComponent<Probe>();
  EXPECT_EQ(p->count, 3);
  EXPECT_EQ(p->label, "main");
  EXPECT_EQ(p->offset, (Vector3{1, 2, 3}));
  // A colour channel written as a byte becomes a fraction of 255: 128 / 255 is about 0.502, and
  // the tolerance covers float rounding.
  EXPECT_NEAR(p->tint.g, 128 / 255.0f, 1e-6);
  EXPECT_EQ(p->kind, Crop::Corn);
  // A reference into a template instance by "instance/inner".
  GameObject* cart = GameObject::Find("Cart");
  ASSERT_NE(cart, nullptr);
  // Compares addresses, so it is not enough for the reference to reach an object that looks alike:
  // it has to be the child of this very instance.
  EXPECT_EQ(p->target.Get(), cart->transform()->GetChild(0)->gameObject());
  EXPECT_NEAR(p->target->transform()->position().x, 6.0f, 1e-4);  // (0,0,1) turned 90 degrees, +5
  auto* cp = cart->GetComponent<Probe>();
  EXPECT_FLOAT_EQ(cp->speed, 9) << "instance override";
  EXPECT_EQ(cp->buddy.Get(), cp) << "self reference inside the template points at the instance";
  ASSERT_EQ(cp->legs.size(), 1u);
  // foot is a Ref<Transform>, so the reference has to end at the transform of the named object and
  // not at the object itself.
  EXPECT_EQ(cp->legs[0].foot.Get(), cart->transform()->GetChild(0));
  // Events bound by name, with and without a fixed argument.
  p->onHit.Invoke();
  // Only Add changes added, so 5 is the fixed argument stored with the binding; onHit itself
  // carries no value.
  EXPECT_EQ(p->added, 5);
  // One Invoke has to reach two kinds of method: SetSpeed, which takes the 7.5, and Hit, which
  // takes nothing and only counts.
  p->onValue.Invoke(7.5f);
  EXPECT_FLOAT_EQ(p->speed, 7.5f) << "the event's own value reaches the method";
  EXPECT_EQ(p->hits, 1) << "a method without an argument ignores it";
  cp->onHit.Invoke();
  EXPECT_EQ(cp->hits, 1);
  // A template reference is the dormant template, and copies of it are live and independent.
  ASSERT_TRUE(p->cartTemplate);
  EXPECT_TRUE(p->cartTemplate->IsDormant());
  GameObject* copy = Instantiate(p->cartTemplate.Get());
  auto* copyProbe = copy->GetComponent<Probe>();
  EXPECT_FALSE(copy->IsDormant());
  // The Cart in the scene has speed 9 from its override, while a new copy has 2.5. The override
  // was thus written to that one instance and not into the shared template.
  EXPECT_FLOAT_EQ(copyProbe->speed, 2.5f);
  EXPECT_EQ(copyProbe->buddy.Get(), copyProbe);
  EXPECT_EQ(copyProbe->target.Get(), copy->transform()->GetChild(0)->gameObject());
  copyProbe->onHit.Invoke();
  EXPECT_EQ(copyProbe->hits, 1) << "the copy's event calls the copy";
  // Still 1 from the Invoke above. A copied event that kept its old target would have raised this
  // count to 2.
  EXPECT_EQ(cp->hits, 1);
  // Inactive parents keep their children asleep.
  GameObject* deep = GameObject::Find("deep");
  EXPECT_EQ(deep, nullptr) << "Find sees active objects only";
}

// Covers copying an object that is live in the scene instead of a dormant template. A reference to
// something inside the copied tree must move to the matching object of the copy, and one to
// something outside must stay as it was.
TEST_F(ContentTest, CopyOfLiveObjectRemapsInnerReferencesOnly) {
  auto* a = new GameObject("a");
  auto* child = new GameObject("child");
  child->transform()->SetParent(a->transform());
  auto* outside = new GameObject("outside");
  auto* p = a->AddComponent<Probe>();
  p->target = Ref<GameObject>(child);
  // The field is used here just as a second object reference; outside is an ordinary object that
  // is not below a.
  p->cartTemplate = Ref<GameObject>(outside);
  p->speed = 4;
  GameObject* b = Instantiate(a, {1, 2, 3}, Quaternion::identity());
  auto* q = b->GetComponent<Probe>();
  EXPECT_EQ(q->target.Get(), b->transform()->GetChild(0)->gameObject());
  EXPECT_EQ(q->cartTemplate.Get(), outside);
  EXPECT_FLOAT_EQ(q->speed, 4);
  // a was never moved, so this position can only come from the argument of Instantiate.
  EXPECT_EQ(b->transform()->position(), (Vector3{1, 2, 3}));
}

TEST_F(ContentTest, ComponentJsonIsFieldsInDeclarationOrder) {
  auto* p = (new GameObject("a"))->AddComponent<Probe>();
  p->speed = 0.1f;
  p->label = "x";
  Json j = Reflect::ComponentToJson(p);
  std::vector<std::string> keys;
  // Walks the keys as stored, so the JSON type has to keep insertion order. Sorted by name,
  // "count" would come before "enabled" and the checks below would fail.
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  ASSERT_GE(keys.size(), 3u);
  // "enabled" comes ahead of the fields that RegisterProbe adds, which then follow in the order of
  // its Field calls.
  EXPECT_EQ(keys[0], "enabled");
  EXPECT_EQ(keys[1], "speed");
  EXPECT_EQ(keys[2], "count");
  // Numbers are written with the short text of the float. Widened to double, 0.1f would print as
  // 0.10000000149011612.
  EXPECT_EQ(j["speed"].dump(), "0.1");
  EXPECT_EQ(j["offset"].dump(), R"({"x":0.0,"y":0.0,"z":0.0})");
  // And back: a saved component's values overwrite the fields.
  auto* q = (new GameObject("b"))->AddComponent<Probe>();
  // The context carries the options for the read, so both flags must be set before
  // ComponentFromJson is called.
  LoadContext ctx("save");
  ctx.resolveRefs = false;
  ctx.strictKeys = false;
  Reflect::ComponentFromJson(q, j, ctx);
  EXPECT_FLOAT_EQ(q->speed, 0.1f);
  EXPECT_EQ(q->label, "x");
}

TEST_F(ContentTest, AsyncLoadReportsProgressThenActivates) {
  auto op = SceneManager::LoadSceneAsync("Yard");
  // Starts below any valid progress, so a first report of 0 passes the comparison.
  float last = -1;
  int frames = 0;
  // The limit of 100 frames turns a load that never finishes into failed checks instead of a hung
  // test.
  while (!op->isDone() && frames < 100) {
    engine.Frame(0.02f);
    // Progress may stand still between two frames but must not go back.
    EXPECT_GE(op->progress(), last);
    last = op->progress();
    ++frames;
  }
  EXPECT_GT(frames, 1) << "loading spreads over frames";
  EXPECT_FALSE(op->failed());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(engine.activeScene()->name(), "Yard");
}

namespace {
// One row of the table. The name ends up in both a folder name and a test name, so it must be
// unique and made of letters, digits and underscores. The message is only the start of the
// expected text.
struct Broken {
  const char* name;
  const char* text;
  const char* message;
};

class BrokenContent : public ContentTest, public testing::WithParamInterface<Broken> {};

// Each message gives the file, the path to the faulty place with indexes from zero, and the
// reason. The "syntax" row stops at "column", which leaves the exact column open. In "not_finite",
// 1e999 is too large for a double. The scale rows show how the path follows the form used: a
// single number is reported as "scale", an array entry as "scale[1]".
const Broken kBroken[] = {
    {"syntax", "{\"objects\": [ {\"name\": \"a\",, } ]}", "Bad.json: line 1, column"},
    {"no_objects", "{\"things\": []}", "Bad.json: (top): expected {\"objects\": [...]}"},
    {"unknown_component", R"({"objects":[{"components":[{"type":"Nope"}]}]})",
     "Bad.json: objects[0].components[0].type: unknown component type \"Nope\""},
    {"unknown_field", R"({"objects":[{"components":[{"type":"Probe","sped":1}]}]})",
     "Bad.json: objects[0].components[0].sped: unknown field of Probe"},
    {"wrong_type", R"({"objects":[{"components":[{"type":"Probe","speed":"fast"}]}]})",
     "Bad.json: objects[0].components[0].speed: expected a number"},
    {"not_finite", R"({"objects":[{"components":[{"type":"Probe","speed":1e999}]}]})",
     "Bad.json: objects[0].components[0].speed: expected a finite number"},
    {"int_fraction", R"({"objects":[{"components":[{"type":"Probe","count":1.5}]}]})",
     "Bad.json: objects[0].components[0].count: expected an integer"},
    {"bad_enum", R"({"objects":[{"components":[{"type":"Probe","kind":"Rye"}]}]})",
     "Bad.json: objects[0].components[0].kind: expected one of Wheat, Corn"},
    {"dangling_ref", R"({"objects":[{"components":[{"type":"Probe","target":"ghost"}]}]})",
     "Bad.json: objects[0].components[0].target: no object with id \"ghost\""},
    {"bad_event", R"({"objects":[{"id":"a","components":[{"type":"Probe","onHit":[{"target":"a","method":"Nope"}]}]}]})",
     "Bad.json: objects[0].components[0].onHit[0].method: object \"a\" has no component with a method \"Nope\""},
    {"event_arg_kind", R"({"objects":[{"id":"a","components":[{"type":"Probe","onValue":[{"target":"a","method":"Rename"}]}]}]})",
     "Bad.json: objects[0].components[0].onValue[0].method: Probe.Rename takes another kind of value than the event gives"},
    {"missing_arg", R"({"objects":[{"id":"a","components":[{"type":"Probe","onHit":[{"target":"a","method":"Add"}]}]}]})",
     "Bad.json: objects[0].components[0].onHit[0].arg: Probe.Add needs an argument (int)"},
    {"vector_size", R"({"objects":[{"position":[1,2]}]})", "Bad.json: objects[0].position: expected an array of 3 numbers"},
    {"unknown_key", R"({"objects":[{"colour":1}]})", "Bad.json: objects[0].colour: unknown key of an object"},
    {"bad_layer", R"({"objects":[{"layer":"Nowhere"}]})", "Bad.json: objects[0].layer: expected a known layer name"},
    {"duplicate_id", R"({"objects":[{"id":"a"},{"id":"a"}]})", "Bad.json: objects[1].id: the id \"a\" is used twice"},
    {"missing_template", R"({"objects":[{"template":"Ghost"}]})", "Bad.json: objects[0].template: template could not be loaded: Ghost.json: cannot open"},
    {"empty_scene", R"({"objects":[]})", "Bad.json: objects: expected at least one object"},
    {"zero_scale", R"({"objects":[{"scale":0}]})", "Bad.json: objects[0].scale: expected a number from 0.0001 to 10000"},
    {"negative_scale", R"({"objects":[{"scale":[1,-1,1]}]})", "Bad.json: objects[0].scale[1]: expected a number from 0.0001 to 10000"},
    {"huge_scale", R"({"objects":[{"scale":[1e5,1,1]}]})", "Bad.json: objects[0].scale[0]: expected a number from 0.0001 to 10000"},
};
}  // namespace

TEST_P(BrokenContent, StopsWithOneClearMessage) {
  const Broken& b = GetParam();
  // The process id and the row name keep cases apart when they run at the same time in several
  // processes.
  std::string dir = testing::TempDir() + "/broken_" + std::to_string(::getpid()) + "_" + b.name;
  std::filesystem::create_directories(dir + "/scenes");
  // The unnamed stream is destroyed at the end of the statement, which closes the file before the
  // loader opens it.
  std::ofstream(dir + "/scenes/Bad.json") << b.text;
  Content::SetRoot(dir);
  // Stays empty if nothing is thrown, and then the prefix check below fails, so bad content that
  // loads is caught too.
  std::string message;
  try {
    BuildSceneFromFile("Bad");
  } catch (const LoadError& e) {
    message = e.what();
  }
  // Searching backwards from position 0 can only match at the start, so this is a test for a
  // prefix.
  EXPECT_EQ(message.rfind(b.message, 0), 0u) << "got: " << message;
  // The engine is untouched and keeps running.
  engine.Frame(0.02f);
}

// The last argument names each test after its row, which lets a single row be run through a
// filter.
INSTANTIATE_TEST_SUITE_P(Table, BrokenContent, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<Broken>& i) { return std::string(i.param.name); });

// Nesting as deep as a file likes would overflow the stack of every step that walks it: values
// nest 64 deep at most below their object or component, children 256 deep; the message names
// the file and the place.
TEST_F(ContentTest, NestingPastTheLimitsIsRefusedWithThePlace) {
  // Wraps the number 1 in depth pairs of brackets: nested(2) gives [[1]].
  auto nested = [](int depth) {
    return std::string(static_cast<size_t>(depth), '[') + "1" + std::string(static_cast<size_t>(depth), ']');
  };
  // Builds depth levels of children below an outermost object: chain(1) gives {"children":[{}]},
  // so chain(256) is exactly at the limit and chain(257) one past it.
  auto chain = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"children":[)";
    s += "{}";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s;
  };
  // The cases sit on both sides of each limit, and the two very deep ones check that the refusal
  // comes before the nesting can exhaust the stack.
  struct Case {
    const char* what;
    std::string text;
    std::string message;  // empty: it loads
  } cases[] = {
      {"a value 64 deep", R"({"objects":[{"position":)" + nested(64) + "}]}", ""},
      {"a value 65 deep", R"({"objects":[{"position":)" + nested(65) + "}]}", "Bad.json: objects[0].position[0][0]"},
      {"a field 65 deep", R"({"objects":[{"components":[{"type":"Probe","legs":)" + nested(65) + "}]}]}",
       "Bad.json: objects[0].components[0].legs[0]"},
      {"a value 80,000 deep", R"({"objects":[{"position":)" + nested(80000) + "}]}", "Bad.json: objects[0].position"},
      {"children 256 deep", R"({"objects":[)" + chain(256) + "]}", ""},
      {"children 257 deep", R"({"objects":[)" + chain(257) + "]}", "Bad.json: objects[0]"},
      {"children 35,000 deep", R"({"objects":[)" + chain(35000) + "]}", "Bad.json: objects[0]"},
  };
  std::string dir = testing::TempDir() + "/deep_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir + "/scenes");
  Content::SetRoot(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one file name, so the text of the case before must be replaced completely.
    std::ofstream(dir + "/scenes/Bad.json", std::ios::trunc) << c.text;
    std::string message;
    try {
      BuildSceneFromFile("Bad");
    } catch (const LoadError& e) {
      message = e.what();
    }
    if (c.message.empty()) {  // it may fail for other reasons, never for its depth
      // Brackets 64 deep are within the limit but are still no position of three numbers. A
      // LoadError is therefore accepted here as long as it does not speak of nesting.
      EXPECT_EQ(message.find("nested more than"), std::string::npos) << message.substr(0, 300);
      continue;
    }
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message.substr(0, 300);
    // The start of the description selects which of the two limits the message must name, so a new
    // case about children has to begin with that word.
    bool children = std::string(c.what).rfind("children", 0) == 0;
    // The path in such a message can be very long, hence only its first 300 characters are printed
    // on failure.
    EXPECT_NE(message.find(children ? "children nested more than 256 deep" : "a value nested more than 64 deep"),
              std::string::npos)
        << message.substr(0, 300);
  }
}

TEST_F(ContentTest, OverridesReachNestedInstancesByIdOrByPath) {
  // Two instances of one template inside another share their name ("Cart"); their ids tell
  // them apart, a path of names finds the first.
  std::string dir = testing::TempDir() + "/nested_overrides_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir + "/templates");
  // Pair refers to Cart by name, and names are looked up below the content root, so Cart.json must
  // be present in the new root as well.
  std::filesystem::copy_file(std::string(FURROW_TEST_DIR) + "/content/templates/Cart.json", dir + "/templates/Cart.json",
                             std::filesystem::copy_options::overwrite_existing);
  std::ofstream(dir + "/templates/Pair.json")
      << R"({"object": {"id": "pair", "children": [{"template": "Cart", "id": "left"},
                                                   {"template": "Cart", "id": "right", "position": [3, 0, 0]}]}})";
  std::filesystem::create_directories(dir + "/scenes");
  std::ofstream(dir + "/scenes/Pairs.json") << R"({"objects": [{"template": "Pair", "id": "p", "overrides": [
      {"object": "right", "component": "Probe", "fields": {"speed": 4}},
      {"object": "Cart", "component": "Probe", "fields": {"count": 7}}]}]})";
  Content::SetRoot(dir);
  auto scene = BuildSceneFromFile("Pairs");
  GameObject* pair = scene->Roots().at(0);
  ASSERT_EQ(pair->transform()->childCount(), 2);
  auto* left = pair->transform()->GetChild(0)->GetComponent<Probe>();
  auto* right = pair->transform()->GetChild(1)->GetComponent<Probe>();
  // The override for "right" must not touch its sibling, which keeps the 2.5 of the template.
  EXPECT_FLOAT_EQ(left->speed, 2.5f);
  // "Cart" is no id here but a name both children have, and the first child in order gets the
  // value.
  EXPECT_EQ(left->count, 7);
  EXPECT_FLOAT_EQ(right->speed, 4);
  EXPECT_EQ(right->count, 0);

  std::ofstream(dir + "/scenes/Ghost.json")
      << R"({"objects": [{"template": "Pair", "overrides": [{"object": "middle", "component": "Probe", "fields": {}}]}]})";
  try {
    BuildSceneFromFile("Ghost");
    // Without this line the test would pass silently if no exception came.
    ADD_FAILURE() << "an override of a missing object loads";
  } catch (const LoadError& e) {
    EXPECT_STREQ(e.what(), "Ghost.json: objects[0].overrides[0]: no object with the id or child path \"middle\" in the template");
  }
}

// The path functions throw on such a name, while LoadScene reports the same kind of mistake by
// returning false. A plain slash is refused as well, so a template name cannot point into a
// subfolder.
TEST_F(ContentTest, NamesCannotLeaveTheContentFolder) {
  EXPECT_THROW(Content::ScenePath("../../etc/passwd"), LoadError);
  EXPECT_THROW(Content::TemplatePath("a/b"), LoadError);
  EXPECT_FALSE(SceneManager::LoadScene("../Yard"));
}
