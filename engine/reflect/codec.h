// How each field type reads from and writes to JSON, and is copied with reference remapping.
// Specialise JsonCodec<T> for a type of your own (Read, Write, Copy).
#pragma once

#include <cmath>
#include <memory>
#include <tuple>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/reflect/types.h"

namespace furrow {

template <class T, class Enable = void>
struct JsonCodec;  // primary: undefined, so an unsupported field fails to compile

// A float as the shortest decimal that reads back to it (0.1f writes 0.1, not 0.100000001).
Json FloatToJson(float v);
float ReadFloat(const Json& j, LoadContext& ctx);
int ReadInt(const Json& j, LoadContext& ctx);
void ReadVector(const Json& j, LoadContext& ctx, float* out, int n, const char* const* keys);

template <> struct JsonCodec<bool> {
  static void Read(bool& v, const Json& j, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.Fail("expected true or false");
    v = j.get<bool>();
  }
  static Json Write(const bool& v, SaveContext&) { return v; }
  static void Copy(bool& d, const bool& s, CopyContext&) { d = s; }
};

template <> struct JsonCodec<int> {
  static void Read(int& v, const Json& j, LoadContext& ctx) { v = ReadInt(j, ctx); }
  static Json Write(const int& v, SaveContext&) { return v; }
  static void Copy(int& d, const int& s, CopyContext&) { d = s; }
};

// Bytes (a picture's PNG in the save store) are numbers 0-255.
template <> struct JsonCodec<uint8_t> {
  static void Read(uint8_t& v, const Json& j, LoadContext& ctx) {
    int i = ReadInt(j, ctx);
    if (i < 0 || i > 255) ctx.Fail("expected a byte 0-255");
    v = static_cast<uint8_t>(i);
  }
  static Json Write(const uint8_t& v, SaveContext&) { return static_cast<int>(v); }
  static void Copy(uint8_t& d, const uint8_t& s, CopyContext&) { d = s; }
};

template <> struct JsonCodec<float> {
  static void Read(float& v, const Json& j, LoadContext& ctx) { v = ReadFloat(j, ctx); }
  static Json Write(const float& v, SaveContext&) { return FloatToJson(v); }
  static void Copy(float& d, const float& s, CopyContext&) { d = s; }
};

template <> struct JsonCodec<double> {
  static void Read(double& v, const Json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number");
    v = j.get<double>();
    if (!std::isfinite(v)) ctx.Fail("expected a finite number");
  }
  static Json Write(const double& v, SaveContext&) { return v; }
  static void Copy(double& d, const double& s, CopyContext&) { d = s; }
};

template <> struct JsonCodec<std::string> {
  static void Read(std::string& v, const Json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a string");
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v, SaveContext&) { return v; }
  static void Copy(std::string& d, const std::string& s, CopyContext&) { d = s; }
};

namespace detail {
inline const char* const kXYZW[] = {"x", "y", "z", "w"};
inline const char* const kRGBA[] = {"r", "g", "b", "a"};
}  // namespace detail

template <> struct JsonCodec<Vector2> {
  static void Read(Vector2& v, const Json& j, LoadContext& ctx) { ReadVector(j, ctx, &v.x, 2, detail::kXYZW); }
  static Json Write(const Vector2& v, SaveContext&) { return Json{{"x", FloatToJson(v.x)}, {"y", FloatToJson(v.y)}}; }
  static void Copy(Vector2& d, const Vector2& s, CopyContext&) { d = s; }
};

template <> struct JsonCodec<Vector3> {
  static void Read(Vector3& v, const Json& j, LoadContext& ctx) { ReadVector(j, ctx, &v.x, 3, detail::kXYZW); }
  static Json Write(const Vector3& v, SaveContext&) {
    return Json{{"x", FloatToJson(v.x)}, {"y", FloatToJson(v.y)}, {"z", FloatToJson(v.z)}};
  }
  static void Copy(Vector3& d, const Vector3& s, CopyContext&) { d = s; }
};

template <> struct JsonCodec<Vector4> {
  static void Read(Vector4& v, const Json& j, LoadContext& ctx) { ReadVector(j, ctx, &v.x, 4, detail::kXYZW); }
  static Json Write(const Vector4& v, SaveContext&) {
    return Json{{"x", FloatToJson(v.x)}, {"y", FloatToJson(v.y)}, {"z", FloatToJson(v.z)}, {"w", FloatToJson(v.w)}};
  }
  static void Copy(Vector4& d, const Vector4& s, CopyContext&) { d = s; }
};

// Content may give a rotation as Euler degrees [x, y, z] or as a quaternion {x, y, z, w}.
template <> struct JsonCodec<Quaternion> {
  static void Read(Quaternion& q, const Json& j, LoadContext& ctx);
  static Json Write(const Quaternion& q, SaveContext&) {
    return Json{{"x", FloatToJson(q.x)}, {"y", FloatToJson(q.y)}, {"z", FloatToJson(q.z)}, {"w", FloatToJson(q.w)}};
  }
  static void Copy(Quaternion& d, const Quaternion& s, CopyContext&) { d = s; }
};

// A colour as [r, g, b(, a)], {"r":..}, or "#rrggbb(aa)".
template <> struct JsonCodec<Color> {
  static void Read(Color& c, const Json& j, LoadContext& ctx);
  static Json Write(const Color& c, SaveContext&) {
    return Json{{"r", FloatToJson(c.r)}, {"g", FloatToJson(c.g)}, {"b", FloatToJson(c.b)}, {"a", FloatToJson(c.a)}};
  }
  static void Copy(Color& d, const Color& s, CopyContext&) { d = s; }
};

template <> struct JsonCodec<Rect> {
  static void Read(Rect& r, const Json& j, LoadContext& ctx) {
    static const char* const keys[] = {"x", "y", "width", "height"};
    ReadVector(j, ctx, &r.x, 4, keys);
  }
  static Json Write(const Rect& r, SaveContext&) {
    return Json{{"x", FloatToJson(r.x)}, {"y", FloatToJson(r.y)}, {"width", FloatToJson(r.width)},
                {"height", FloatToJson(r.height)}};
  }
  static void Copy(Rect& d, const Rect& s, CopyContext&) { d = s; }
};

// Enumerations: a registered name or its number.
template <class E>
struct JsonCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(E& v, const Json& j, LoadContext& ctx) {
    const EnumInfo* info = Registry::Get().FindEnum(typeid(E));
    if (j.is_string() && info) {
      std::string s = j.get<std::string>();
      for (auto& [n, val] : info->values)
        if (n == s) {
          v = static_cast<E>(val);
          return;
        }
      std::string names;
      for (auto& [n, val] : info->values) {
        if (!names.empty()) names += ", ";
        names += n;
      }
      ctx.Fail("expected one of " + names);
    }
    if (!j.is_number_integer()) ctx.Fail(info ? "expected an enumeration name or number" : "expected an integer");
    v = static_cast<E>(ReadInt(j, ctx));
  }
  static Json Write(const E& v, SaveContext&) { return static_cast<int>(v); }
  static void Copy(E& d, const E& s, CopyContext&) { d = s; }
};

template <class T>
struct JsonCodec<std::vector<T>> {
  static void Read(std::vector<T>& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected an array");
    v.clear();
    v.resize(j.size());  // sized first: deferred references point into the elements
    for (size_t i = 0; i < j.size(); ++i) {
      LoadContext::PathScope p(ctx, i);
      JsonCodec<T>::Read(v[i], j[i], ctx);
    }
  }
  static Json Write(const std::vector<T>& v, SaveContext& ctx) {
    Json a = Json::array();
    for (const T& e : v) a.push_back(JsonCodec<T>::Write(e, ctx));
    return a;
  }
  static void Copy(std::vector<T>& d, const std::vector<T>& s, CopyContext& ctx) {
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) JsonCodec<T>::Copy(d[i], s[i], ctx);
  }
};

// A value shared between copies (records that share one array): null or the value itself.
template <class T>
struct JsonCodec<std::shared_ptr<T>> {
  static void Read(std::shared_ptr<T>& p, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
      p.reset();
      return;
    }
    p = std::make_shared<T>();
    JsonCodec<T>::Read(*p, j, ctx);
  }
  static Json Write(const std::shared_ptr<T>& p, SaveContext& ctx) {
    return p ? JsonCodec<T>::Write(*p, ctx) : Json(nullptr);
  }
  // A copied object gets its own value (references inside remapped).
  static void Copy(std::shared_ptr<T>& d, const std::shared_ptr<T>& s, CopyContext& ctx) {
    if (!s) {
      d.reset();
      return;
    }
    d = std::make_shared<T>();
    JsonCodec<T>::Copy(*d, *s, ctx);
  }
};

// std::vector<bool> is not a container of bools; keep it out of content.
template <> struct JsonCodec<std::vector<bool>>;

// The component of `go` whose registered type is `type` ("Transform" included), or null.
Component* FindComponentByTypeName(GameObject* go, const std::string& type);

// A reference to an object of the same file by its "id" (or "id#Type" for one of its
// components), null, or {"template": "Name"}.
GameObject* ResolveRefTarget(const Json& j, LoadContext& ctx, std::string& idOut);
template <class T>
struct JsonCodec<Ref<T>> {
  static void Read(Ref<T>& r, const Json& j, LoadContext& ctx) {
    // Saved state never rewires references: a saved one keeps the live value.
    if (!ctx.resolveRefs) return;
    r.Reset();
    if (j.is_null()) return;
    if (!j.is_string() && !(j.is_object() && j.contains("template")))
      ctx.Fail("expected an object id, null or {\"template\": name}");
    std::string path = ctx.Path();
    auto assign = [&r, path, &ctx](GameObject* go, const std::string& id) {
      if (!go) throw LoadError((ctx.file.empty() ? "" : ctx.file + ": ") + path + ": no object with id \"" + id + "\"");
      if constexpr (std::is_same_v<T, GameObject>) {
        r = Ref<T>(go);
      } else if constexpr (std::is_same_v<T, Transform>) {
        r = Ref<T>(go->transform());
      } else {
        T* c = go->template GetComponent<T>();
        if (!c)
          throw LoadError((ctx.file.empty() ? "" : ctx.file + ": ") + path + ": object \"" + id +
                          "\" has no component of the expected type");
        r = Ref<T>(c);
      }
    };
    if (j.is_object()) {
      std::string id;
      GameObject* go = ResolveRefTarget(j, ctx, id);
      assign(go, id);
      return;
    }
    std::string id = j.get<std::string>();
    // "id#Type" names one component of the object by its registered type.
    size_t hash = id.find('#');
    if (hash != std::string::npos) {
      std::string obj = id.substr(0, hash), type = id.substr(hash + 1);
      ctx.fixups.push_back([&r, &ctx, obj, type, path] {
        GameObject* go = ctx.Lookup(obj);
        std::string where = (ctx.file.empty() ? "" : ctx.file + ": ") + path + ": ";
        if (!go) throw LoadError(where + "no object with id \"" + obj + "\"");
        Component* found = FindComponentByTypeName(go, type);
        T* t = nullptr;
        if constexpr (std::is_base_of_v<Object, T>) t = dynamic_cast<T*>(static_cast<Object*>(found));
        else t = dynamic_cast<T*>(found);
        if (!t) throw LoadError(where + "object \"" + obj + "\" has no " + type + " of the expected kind");
        r = Ref<T>(t);
      });
      return;
    }
    ctx.fixups.push_back([&ctx, id, assign] { assign(ctx.Lookup(id), id); });
  }
  static Json Write(const Ref<T>& r, SaveContext& ctx) {
    T* t = r.Get();
    if (!t) return nullptr;
    const GameObject* go = nullptr;
    if constexpr (std::is_same_v<T, GameObject>) go = t;
    else if (auto* c = dynamic_cast<const Component*>(t)) go = c->gameObject();
    if (ctx.forSaveStore || !go) {
      auto* o = dynamic_cast<const Object*>(t);
      return Json{{"instanceID", o ? o->InstanceId() : 0}};
    }
    auto it = ctx.ids.find(go);
    if (it != ctx.ids.end()) return it->second;
    return Json{{"instanceID", go->InstanceId()}};
  }
  static void Copy(Ref<T>& d, const Ref<T>& s, CopyContext& ctx) {
    T* t = s.Get();
    if (!t) {
      d.Reset();
      return;
    }
    Object* o;
    if constexpr (std::is_base_of_v<Object, T>) o = t;
    else o = dynamic_cast<Object*>(t);
    Object* m = ctx.Remap(o);
    if constexpr (std::is_base_of_v<Object, T>) d = Ref<T>(static_cast<T*>(m));
    else d = Ref<T>(dynamic_cast<T*>(m));
  }
};

// Records registered with Registry::Record: a JSON object of their fields.
void ReadRecord(const TypeInfo& info, void* self, const Json& j, LoadContext& ctx);
Json WriteRecord(const TypeInfo& info, const void* self, SaveContext& ctx);
void CopyRecord(const TypeInfo& info, void* dst, const void* src, CopyContext& ctx);
const TypeInfo& RecordInfo(const std::type_info& t);

template <class T>
struct JsonCodec<T, std::enable_if_t<std::is_class_v<T> && requires { T::kIsRecord; }>> {
  static void Read(T& v, const Json& j, LoadContext& ctx) { ReadRecord(RecordInfo(typeid(T)), &v, j, ctx); }
  static Json Write(const T& v, SaveContext& ctx) { return WriteRecord(RecordInfo(typeid(T)), &v, ctx); }
  static void Copy(T& d, const T& s, CopyContext& ctx) { CopyRecord(RecordInfo(typeid(T)), &d, &s, ctx); }
};

// Scene-wired events: [{"target": id, "component": "Type", "method": "Name", "arg": value}].
void ReadPersistentCall(const Json& j, LoadContext& ctx, std::string& targetId, std::string& type,
                        std::string& method, Json& arg);
// Binds a call: finds the component and method; throws LoadError with the path when absent.
struct BoundCall {
  Ref<Object> target;
  std::string type;
  const MethodInfo* method = nullptr;
  std::function<void*(Component*)> self;
};
// Finds the component and method of a call; throws LoadError with the path when absent.
// `dynamicArg`: the event hands its own argument of that type to the method.
BoundCall BindPersistentCall(GameObject* go, const std::string& targetId, const std::string& type,
                             const std::string& method, const Json& arg, const std::string& where,
                             const std::type_info* dynamicArg);
template <class... A>
struct JsonCodec<SceneEvent<A...>> {
  static_assert(sizeof...(A) <= 1, "scene events carry at most one argument");
  static void Read(SceneEvent<A...>& e, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected an array of calls");
    e.persistent.clear();
    e.persistent.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      LoadContext::PathScope p(ctx, i);
      std::string id, type, method;
      Json arg;
      ReadPersistentCall(j[i], ctx, id, type, method, arg);
      std::string where = (ctx.file.empty() ? "" : ctx.file + ": ") + ctx.Path();
      auto* slot = &e.persistent[i];
      slot->method = method;
      ctx.fixups.push_back([&ctx, slot, id, type, method, arg, where] {
        const std::type_info* dyn = nullptr;
        if constexpr (sizeof...(A) == 1) {
          using First = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
          dyn = arg.is_null() ? &typeid(First) : nullptr;
        }
        BoundCall b = BindPersistentCall(ctx.Lookup(id), id, type, method, arg, where, dyn);
        slot->target = b.target;
        slot->targetType = b.type;
        const MethodInfo* m = b.method;
        auto self = b.self;
        // A method without an argument may listen to an event that has one; it ignores it.
        if constexpr (sizeof...(A) == 1) {
          if (dyn && m->callTyped) {
            slot->invoke = [m, self](Object* o, A... a) { m->callTyped(self(static_cast<Component*>(o)), &a...); };
            return;
          }
        }
        slot->invoke = [m, self, arg](Object* o, A...) { m->call(self(static_cast<Component*>(o)), arg, nullptr); };
      });
    }
  }
  static Json Write(const SceneEvent<A...>& e, SaveContext& ctx) {
    Json a = Json::array();
    for (auto& p : e.persistent) {
      Json c = {{"method", p.method}, {"component", p.targetType}};
      a.push_back(c);
    }
    return a;
  }
  static void Copy(SceneEvent<A...>& d, const SceneEvent<A...>& s, CopyContext& ctx) {
    d.persistent = s.persistent;
    for (auto& p : d.persistent)
      if (Object* t = p.target.Get()) p.target = Ref<Object>(ctx.Remap(t));
  }
};

}  // namespace furrow
