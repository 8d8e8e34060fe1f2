/*
 * Keeps the process-wide tables of registered types and enumerations, and moves values between
 * JSON and live objects through them. A component or record is added with closures for its fields;
 * ReadRecord, WriteRecord and CopyRecord then walk those closures, and the scalar readers beneath
 * them report bad input through ctx.Fail, which carries the current JSON path and does not return.
 * An event call takes two steps: ReadPersistentCall extracts plain names, and BindPersistentCall
 * later matches them to a component and a method. Types must be registered before they are looked
 * up, and base components before derived ones.
 */
#include "engine/reflect/registry.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#include "engine/core/engine.h"
#include "engine/core/number_text.h"

namespace furrow {

// The function-local static is built on the first call, so a registration that runs during static
// initialisation already finds a live registry.
Registry& Registry::Get() {
  static Registry r;
  return r;
}

TypeInfo* Registry::Find(const std::string& name) {
  auto it = m_byName.find(name);
  return it == m_byName.end() ? nullptr : it->second;
}

const TypeInfo* Registry::FindByKey(const std::type_info& t) const {
  auto it = m_byKey.find(t.name());
  return it == m_byKey.end() ? nullptr : it->second.get();
}

// For error messages. When demangling is not available or fails, the raw type_info name is used
// instead.
std::string ReadableTypeName(const std::type_info& t) {
  std::string name = t.name();
#if __has_include(<cxxabi.h>)
  int status = 0;
  if (char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status)) {
    if (status == 0) name = d;
    // __cxa_demangle returns a malloc'ed buffer that the caller must free.
    std::free(d);
  }
#endif
  // Prefixes are erased wherever they occur, template arguments included:
  // "furrow::Ref<furrow::Object>" becomes "Ref<Object>".
  for (const std::string ns : {"furrow::", "(anonymous namespace)::"})
    for (size_t at = name.find(ns); at != std::string::npos; at = name.find(ns)) name.erase(at, ns.size());
  return name;
}

// The checks come before the first change, so a refused type leaves the tables as they were. The
// order test throws a null pointer of each earlier component's type and sees whether the new
// type's catch clause takes it, which happens when the new type is an accessible base. Records
// have no catchesPointer and skip this test.
void Registry::Add(const std::type_info& key, std::unique_ptr<TypeInfo> info) {
  if (const TypeInfo* old = FindByKey(key))
    throw RegistrationError(ReadableTypeName(key) + " is registered twice (as \"" + old->name + "\" and as \"" +
                            info->name + "\")");
  if (m_byName.count(info->name))
    throw RegistrationError("two types are registered as \"" + info->name + "\"");
  // A base registered after a derived class: the derived one missed the base's fields.
  if (m_checkOrder && info->catchesPointer)
    for (auto& [n, other] : m_byName)
      if (other->throwPointer && info->catchesPointer(other->throwPointer))
        throw RegistrationError(info->name + " is registered after " + other->name +
                                ", which derives from it; register a base class before the classes derived from it");
  // m_byKey owns the TypeInfo and m_byName borrows it. The raw pointer is taken before the move,
  // which leaves the TypeInfo's address unchanged.
  TypeInfo* p = info.get();
  m_byName[p->name] = p;
  m_byKey[key.name()] = std::move(info);
  // TypeOf caches misses as well, so without this a type asked for before its registration would
  // stay unknown.
  m_typeCache.clear();
}

void Registry::AddEnum(const std::type_info& key, EnumInfo info) {
  if (auto it = m_enums.find(key.name()); it != m_enums.end())
    throw RegistrationError("the enumeration " + ReadableTypeName(key) + " is registered twice (as \"" +
                            it->second.name + "\" and as \"" + info.name + "\")");
  m_enums[key.name()] = std::move(info);
}

const EnumInfo* Registry::FindEnum(const std::type_info& key) const {
  auto it = m_enums.find(key.name());
  return it == m_enums.end() ? nullptr : &it->second;
}

// Looks up the dynamic type exactly: an unregistered class derived from a registered one gives
// null, not its base's info. The cache is keyed by the type_info's address, which saves the lookup
// by name on later calls.
const TypeInfo* Registry::TypeOf(const Component* c) {
  if (!c) return nullptr;
  const std::type_info* t = &typeid(*c);
  auto cached = m_typeCache.find(t);
  if (cached != m_typeCache.end()) return cached->second;
  const TypeInfo* found = FindByKey(*t);
  m_typeCache[t] = found;
  return found;
}

// Records share m_byName with components, hence the filter.
std::vector<std::string> Registry::ComponentNames() const {
  std::vector<std::string> out;
  for (auto& [n, t] : m_byName)
    if (t->isComponent) out.push_back(n);
  return out;
}

// ---------------------------------------------------------------- scalar codecs

Json FloatToJson(float v) {
  if (!std::isfinite(v)) return nullptr;  // JSON has no NaN; null reads back as an error, never as garbage
  // Goes through text because a plain widening cast would write 0.1f as 0.10000000149011612.
  std::string s = FormatFloat(v);
  return std::strtod(s.c_str(), nullptr);
}

// Integers are accepted too. The limit lies just under the largest float, so the cast cannot
// overflow: 1e39 is refused although it is a valid double.
float ReadFloat(const Json& j, LoadContext& ctx) {
  if (!j.is_number()) ctx.Fail("expected a number");
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 3.4e38) ctx.Fail("expected a finite number");
  return static_cast<float>(d);
}

int ReadInt(const Json& j, LoadContext& ctx) {
  if (j.is_number_integer()) {
    long long v = j.get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) ctx.Fail("expected an integer in the 32-bit range");
    return static_cast<int>(v);
  }
  // A whole number written as a float counts: 3.0 gives 3, while 3.5 drops to the failure below.
  // The bound is strict, so 2147483647.0 is refused although the integer 2147483647 passes above.
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 2147483647.0) return static_cast<int>(d);
  }
  ctx.Fail("expected an integer");
}

// An array must have exactly n numbers, but an object may name just some of the keys. The caller
// must therefore fill `out` beforehand: {"y": 2} read over (1, 1, 1) leaves (1, 2, 1).
void ReadVector(const Json& j, LoadContext& ctx, float* out, int n, const char* const* keys) {
  if (j.is_array()) {
    if (static_cast<int>(j.size()) != n) ctx.Fail("expected an array of " + std::to_string(n) + " numbers");
    for (int i = 0; i < n; ++i) {
      LoadContext::PathScope p(ctx, static_cast<size_t>(i));
      out[i] = ReadFloat(j[static_cast<size_t>(i)], ctx);
    }
    return;
  }
  if (j.is_object()) {
    // Keys are checked before the first value is stored, so a misspelt one fails with `out`
    // untouched.
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (int i = 0; i < n; ++i) known = known || it.key() == keys[i];
      if (!known) {
        LoadContext::PathScope p(ctx, it.key());
        ctx.Fail("unknown key");
      }
    }
    for (int i = 0; i < n; ++i) {
      if (!j.contains(keys[i])) continue;  // absent components keep their value
      LoadContext::PathScope p(ctx, keys[i]);
      out[i] = ReadFloat(j[keys[i]], ctx);
    }
    return;
  }
  ctx.Fail("expected an array of " + std::to_string(n) + " numbers");
}

// Three numbers in an array are Euler angles; four numbers, or an object, are the quaternion's own
// parts. So {"y": 90} sets the y part and is no angle. Parts missing from an object come from the
// current q.
void JsonCodec<Quaternion>::Read(Quaternion& q, const Json& j, LoadContext& ctx) {
  if (j.is_array() && j.size() == 3) {
    Vector3 e;
    ReadVector(j, ctx, &e.x, 3, detail::kXYZW);
    q = Quaternion::Euler(e);
    return;
  }
  float v[4] = {q.x, q.y, q.z, q.w};
  ReadVector(j, ctx, v, 4, detail::kXYZW);
  Quaternion r{v[0], v[1], v[2], v[3]};
  float m = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
  // Normalising divides by the length, so a length near zero has no usable direction. [0, 0, 0, 2]
  // has length 2 and becomes (0, 0, 0, 1).
  if (m < 1e-6f) ctx.Fail("expected a non-zero quaternion");
  q = r.Normalized();
}

void JsonCodec<Color>::Read(Color& c, const Json& j, LoadContext& ctx) {
  if (j.is_string()) {
    if (!Color::FromHex(j.get<std::string>(), c)) ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    return;
  }
  // Three numbers set alpha to 1, whereas an object without an alpha key goes to the last line and
  // keeps the alpha that c had.
  if (j.is_array() && j.size() == 3) {
    float v[3];
    ReadVector(j, ctx, v, 3, detail::kRGBA);
    c = {v[0], v[1], v[2], 1.0f};
    return;
  }
  ReadVector(j, ctx, &c.r, 4, detail::kRGBA);
}

// ---------------------------------------------------------------- records

const TypeInfo& RecordInfo(const std::type_info& t) {
  const TypeInfo* info = Registry::Get().FindByKey(t);
  if (!info) throw LoadError(std::string("record type not registered: ") + t.name());
  return *info;
}

// `self` must point at the type that info describes, since the field closures cast it back from
// void*. Fields missing from the JSON keep their values. Unknown keys fail or are skipped
// according to ctx.strictKeys.
void ReadRecord(const TypeInfo& info, void* self, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected an object (" + info.name + ")");
  for (auto it = j.begin(); it != j.end(); ++it) {
    LoadContext::PathScope p(ctx, it.key());
    const FieldInfo* f = info.FindField(it.key());
    if (!f) {
      if (ctx.strictKeys) ctx.Fail("unknown field of " + info.name);
      continue;
    }
    f->read(self, it.value(), ctx);
  }
  // Runs after the last field, because a check may compare fields and the JSON may give them in
  // any order. It also sees the values that the JSON left alone.
  if (info.check) info.check(self, ctx);
}

// Recurses so that the error path names the offending element: limits 0 and 1 with [0.5, 2] fail
// at index 1. Strings, booleans and null pass through here and are left to the codec that reads
// the value next.
void CheckRange(const Json& j, double lo, double hi, LoadContext& ctx) {
  auto text = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return std::string(buf);
  };
  if (j.is_number()) {
    double v = j.get<double>();
    // Written as a negated "in range" so that NaN, which fails both comparisons, is refused too.
    if (!(v >= lo && v <= hi)) ctx.Fail("expected a number from " + text(lo) + " to " + text(hi));
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) {
      LoadContext::PathScope p(ctx, i);
      CheckRange(j[i], lo, hi, ctx);
    }
  } else if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      LoadContext::PathScope p(ctx, it.key());
      CheckRange(it.value(), lo, hi, ctx);
    }
  }
}

Json WriteRecord(const TypeInfo& info, const void* self, SaveContext& ctx) {
  Json o = Json::object();
  for (auto& f : info.fields) o[f.name] = f.write(self, ctx);
  return o;
}

void CopyRecord(const TypeInfo& info, void* dst, const void* src, CopyContext& ctx) {
  for (auto& f : info.fields) f.copy(dst, src, ctx);
}

// ---------------------------------------------------------------- references and events

Component* FindComponentByTypeName(GameObject* go, const std::string& type) {
  // Takes the first component whose registered name matches exactly; a base class's name does not
  // find a derived component.
  if (!go) return nullptr;
  if (type == "Transform") return go->transform();
  Registry& r = Registry::Get();
  for (auto& c : go->Components())
    if (const TypeInfo* info = r.TypeOf(c.get()); info && info->name == type) return c.get();
  return nullptr;
}

// The caller must have seen that j is an object with the key "template", since the const [] does
// not add a missing one.
GameObject* ResolveRefTarget(const Json& j, LoadContext& ctx, std::string& idOut) {
  if (!j["template"].is_string()) ctx.Fail("expected {\"template\": name}");
  idOut = j["template"].get<std::string>();
  if (j.size() != 1) ctx.Fail("a template reference has only the key \"template\"");
  if (!ctx.templateResolver) ctx.Fail("template references are not allowed here");
  return ctx.templateResolver(idOut, ctx);
}

// `type` and `arg` are left as passed when their keys are absent. Callers should hand them in
// empty and null, which BindPersistentCall reads as "whichever component has the method" and "no
// fixed argument".
void ReadPersistentCall(const Json& j, LoadContext& ctx, std::string& targetId, std::string& type,
                        std::string& method, Json& arg) {
  if (!j.is_object()) ctx.Fail("expected a call {\"target\", \"method\"}");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "arg") {
      LoadContext::PathScope p(ctx, it.key());
      ctx.Fail("unknown key of a call");
    }
  {
    LoadContext::PathScope p(ctx, "target");
    if (!j.contains("target") || !j["target"].is_string()) ctx.Fail("expected an object id");
    targetId = j["target"].get<std::string>();
  }
  {
    LoadContext::PathScope p(ctx, "method");
    if (!j.contains("method") || !j["method"].is_string()) ctx.Fail("expected a method name");
    method = j["method"].get<std::string>();
  }
  if (j.contains("component")) {
    LoadContext::PathScope p(ctx, "component");
    if (!j["component"].is_string()) ctx.Fail("expected a component type name");
    type = j["component"].get<std::string>();
  }
  if (j.contains("arg")) {
    arg = j["arg"];
    if (arg.is_number_float() && !std::isfinite(arg.get<double>())) {
      LoadContext::PathScope p(ctx, "arg");
      ctx.Fail("expected a finite number");
    }
  }
}

// The first component with the method decides: if its argument does not fit, the call fails and no
// later component is tried. A fixed `arg` takes precedence over the event's own value, whose type
// is `dynamicArg`. A method without a parameter also binds to an event that gives a value.
BoundCall BindPersistentCall(GameObject* go, const std::string& targetId, const std::string& type,
                             const std::string& method, const Json& arg, const std::string& where,
                             const std::type_info* dynamicArg) {
  if (!go) throw LoadError(where + ".target: no object with id \"" + targetId + "\"");
  Registry& r = Registry::Get();
  for (auto& c : go->Components()) {
    const TypeInfo* info = r.TypeOf(c.get());
    if (!info || (!type.empty() && info->name != type)) continue;
    const MethodInfo* m = info->FindMethod(method);
    if (!m) continue;
    if (!arg.is_null() && m->argKind.empty())
      throw LoadError(where + ".arg: " + info->name + "." + method + " takes no argument");
    // TypeBuilder::Method leaves `call` empty when no codec can read the parameter from JSON.
    if (!arg.is_null() && !m->call)
      throw LoadError(where + ".arg: " + info->name + "." + method + " takes an argument scene data cannot give");
    if (arg.is_null() && !m->argKind.empty() && !dynamicArg)
      throw LoadError(where + ".arg: " + info->name + "." + method + " needs an argument (" + m->argKind + ")");
    // Types compare by name: the browser's library gives a pointer to a class that one file
    // sees incomplete a type_info of its own.
    if (arg.is_null() && dynamicArg && !m->argKind.empty() &&
        std::strcmp(m->argType->name(), dynamicArg->name()) != 0)
      throw LoadError(where + ".method: " + info->name + "." + method + " takes another kind of value than the event gives");
    // The method pointer refers into the registry's TypeInfo. The argument is not stored here, so
    // the caller has to keep it.
    BoundCall b;
    b.target = Ref<Object>(c.get());
    b.type = info->name;
    b.method = m;
    b.self = info->self;
    return b;
  }
  throw LoadError(where + ".method: object \"" + targetId + "\" has no " + (type.empty() ? "component" : type) +
                  " with a method \"" + method + "\"");
}

// ---------------------------------------------------------------- components

namespace Reflect {

Json ComponentToJson(const furrow::Component* c, SaveContext& ctx) {
  const TypeInfo* info = Registry::Get().TypeOf(c);
  if (!info) return Json::object();
  // info->self casts down to the concrete class before the pointer becomes void*. Passing c
  // directly would give the closures a wrong address wherever Component is not at the start of the
  // object.
  return WriteRecord(*info, info->self(const_cast<furrow::Component*>(c)), ctx);
}

Json ComponentToJson(const furrow::Component* c) {
  SaveContext ctx;
  ctx.forSaveStore = true;
  return ComponentToJson(c, ctx);
}

// Fails for an unregistered type, whereas ComponentToJson answers an empty object.
void ComponentFromJson(furrow::Component* c, const Json& j, LoadContext& ctx) {
  const TypeInfo* info = Registry::Get().TypeOf(c);
  if (!info) ctx.Fail("component type not registered");
  ReadRecord(*info, info->self(c), j, ctx);
}

// Methods with a parameter are refused, which is why an empty Json and a null context can be
// passed: the closure for a method without one ignores both.
bool CallMethod(furrow::Component* c, const std::string& method) {
  const TypeInfo* info = Registry::Get().TypeOf(c);
  if (!info) return false;
  const MethodInfo* m = info->FindMethod(method);
  if (!m || !m->argKind.empty()) return false;
  m->call(info->self(c), Json(), nullptr);
  return true;
}

// Does nothing until an engine is current, so call it after the engine has been created.
void InstallInvokeHook() {
  if (!Engine::Current()) return;
  Engine::Get().invokeByName = [](Behaviour* b, const std::string& m) { return CallMethod(b, m); };
}

}  // namespace Reflect

}  // namespace furrow
