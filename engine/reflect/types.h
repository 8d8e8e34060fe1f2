// Registered types: fields and bindable methods, and the contexts that load, save and copy them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/object.h"

namespace furrow {

using Json = nlohmann::ordered_json;

// A content or save error: the message names the file, the JSON path and what was expected.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A registration that breaks the rules: a type registered twice, two types under one name, a
// base class registered after a class derived from it. Raised at start-up, naming the types.
class RegistrationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A C++ type's name as written ("furrow::Button" reads "Button"), for messages.
std::string ReadableTypeName(const std::type_info& t);

struct TypeInfo;

// State of one load of a content file (a scene or template) or of a saved record.
class LoadContext {
 public:
  explicit LoadContext(std::string file = "") : file(std::move(file)) {}
  std::string file;
  // References are resolved after every object of the file exists.
  bool resolveRefs = true;
  // Unknown keys are errors in content; saved records from older versions may carry extras.
  bool strictKeys = true;
  std::unordered_map<std::string, GameObject*> ids;
  std::vector<std::function<void()>> fixups;

  struct PathScope {
    LoadContext& ctx;
    size_t len;
    PathScope(LoadContext& c, const std::string& key) : ctx(c), len(c.m_path.size()) {
      c.m_path += c.m_path.empty() ? key : "." + key;
    }
    PathScope(LoadContext& c, size_t index) : ctx(c), len(c.m_path.size()) {
      // Appended piece by piece: GCC 12 warns falsely about the concatenated temporary.
      c.m_path += '[';
      c.m_path += std::to_string(index);
      c.m_path += ']';
    }
    ~PathScope() { ctx.m_path.resize(len); }
  };
  const std::string& Path() const { return m_path; }
  [[noreturn]] void Fail(const std::string& expected) const {
    std::string where = file.empty() ? std::string() : file + ": ";
    throw LoadError(where + (m_path.empty() ? std::string("(top)") : m_path) + ": " + expected);
  }
  GameObject* Lookup(const std::string& id) const {
    auto it = ids.find(id);
    return it == ids.end() ? nullptr : it->second;
  }
  // Hook for template references ({"template": "Name"}): returns the dormant template root.
  std::function<GameObject*(const std::string& name, LoadContext& ctx)> templateResolver;

 private:
  std::string m_path;
};

// Writing fields: references write as the id of their object when one is known.
struct SaveContext {
  std::unordered_map<const GameObject*, std::string> ids;
  bool forSaveStore = false;  // true: the settings-store form (references as instance ids)
};

// Copying a subtree (instantiating a template): references into the subtree are remapped.
struct CopyContext {
  std::unordered_map<const Object*, Object*> map;  // original object or component -> copy
  Object* Remap(Object* o) const {
    auto it = map.find(o);
    return it == map.end() ? o : it->second;
  }
};

struct FieldInfo {
  std::string name;
  std::function<void(void* self, const Json& value, LoadContext& ctx)> read;
  std::function<Json(const void* self, SaveContext& ctx)> write;
  std::function<void(void* dst, const void* src, CopyContext& ctx)> copy;
};

struct MethodInfo {
  std::string name;
  // Argument kind for scene data: "" (none), "int", "float", "bool", "string", "object".
  std::string argKind;
  std::function<void(void* self, const Json& arg, LoadContext* ctx)> call;
  // The argument's C++ type, and a call that takes a pointer to a value of it (events that
  // pass their own value: a slider's number, a trigger's collider).
  const std::type_info* argType = nullptr;
  std::function<void(void* self, const void* arg)> callTyped;
};

struct TypeInfo {
  std::string name;
  bool isComponent = false;
  // Run when a file has given the type's fields: refuses values that cannot go together (or
  // that a field alone cannot tell are wrong) through ctx.Fail.
  std::function<void(const void* self, LoadContext& ctx)> check;
  std::vector<FieldInfo> fields;  // declaration order
  std::vector<MethodInfo> methods;
  // Components: make one (with its hook mask) and view a component as this type's pointer.
  std::function<Component*()> create;
  std::function<void*(Component*)> self;
  std::function<bool(const Component*)> isInstance;
  // Tell, without an object, whether this type is a base of another registered type: the other
  // type throws a pointer to itself, and this type tries to catch it as a pointer to its own.
  void (*throwPointer)() = nullptr;
  bool (*catchesPointer)(void (*thrower)()) = nullptr;
  const FieldInfo* FindField(const std::string& n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const MethodInfo* FindMethod(const std::string& n) const {
    for (auto& m : methods)
      if (m.name == n) return &m;
    return nullptr;
  }
};

// Enumerations with names, so content can say "Wheat" or 0.
struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int>> values;
};

class Registry {
 public:
  static Registry& Get();
  TypeInfo* Find(const std::string& name);
  // The registered type of a component (its most derived registered type).
  const TypeInfo* TypeOf(const Component* c);
  const TypeInfo* FindByKey(const std::type_info& t) const;
  void Add(const std::type_info& key, std::unique_ptr<TypeInfo> info);
  void AddEnum(const std::type_info& key, EnumInfo info);
  const EnumInfo* FindEnum(const std::type_info& key) const;
  bool Has(const std::type_info& key) const { return FindByKey(key) != nullptr; }
  std::vector<std::string> ComponentNames() const;
  // Whether Add checks that no type registered before derives from the new one (on by
  // default). The check throws and catches one exception per pair of types, which is most of
  // a start-up's registration; a game whose order is checked by its tests may turn it off.
  void SetOrderCheck(bool on) { m_checkOrder = on; }

 private:
  bool m_checkOrder = true;
  std::map<std::string, TypeInfo*> m_byName;
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> m_byKey;  // key = typeid name
  std::unordered_map<std::string, EnumInfo> m_enums;
  std::unordered_map<const std::type_info*, const TypeInfo*> m_typeCache;
};

}  // namespace furrow
