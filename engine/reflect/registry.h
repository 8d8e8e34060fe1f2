// Registering components and records once, by member pointer:
//
//   Reflect::Component<LevelTimer>("LevelTimer", [](auto& f) {
//     f.Field("levelTime", &LevelTimer::levelTime);
//     f.Method("OnClickPause", &LevelTimer::OnClickPause);
//   });
//
// The same registration loads scene data, writes saved component JSON and copies templates.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "engine/reflect/codec.h"

namespace furrow {

// Fails with "expected a number from lo to hi" when `j` is a number (or holds numbers) outside
// the range.
void CheckRange(const Json& j, double lo, double hi, LoadContext& ctx);

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

  template <class M>
  TypeBuilder& Field(const char* name, M T::*member) {
    FieldInfo f;
    f.name = name;
    f.read = [member](void* self, const Json& j, LoadContext& ctx) {
      JsonCodec<M>::Read(static_cast<T*>(self)->*member, j, ctx);
    };
    f.write = [member](const void* self, SaveContext& ctx) {
      return JsonCodec<M>::Write(static_cast<const T*>(self)->*member, ctx);
    };
    f.copy = [member](void* dst, const void* src, CopyContext& ctx) {
      JsonCodec<M>::Copy(static_cast<T*>(dst)->*member, static_cast<const T*>(src)->*member, ctx);
    };
    Replace(std::move(f));
    return *this;
  }

  // A member a base class declares.
  template <class B, class M>
    requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>)
  TypeBuilder& Field(const char* name, M B::*member) {
    return Field(name, static_cast<M T::*>(member));
  }

  // A value reached through a getter and a setter (an engine property such as "enabled");
  // the setter takes the value or a reference to it.
  template <class C, class V, class S>
  TypeBuilder& Property(const char* name, V (C::*getter)() const, void (C::*setter)(S)) {
    static_assert(std::is_base_of_v<C, T>);
    using D = std::decay_t<V>;
    static_assert(std::is_same_v<std::decay_t<S>, D>, "the setter takes what the getter gives");
    FieldInfo f;
    f.name = name;
    f.read = [setter](void* self, const Json& j, LoadContext& ctx) {
      D v{};
      JsonCodec<D>::Read(v, j, ctx);
      (static_cast<T*>(self)->*setter)(v);
    };
    f.write = [getter](const void* self, SaveContext& ctx) {
      return JsonCodec<D>::Write((static_cast<const T*>(self)->*getter)(), ctx);
    };
    f.copy = [getter, setter](void* dst, const void* src, CopyContext& ctx) {
      D v{};
      JsonCodec<D>::Copy(v, (static_cast<const T*>(src)->*getter)(), ctx);
      (static_cast<T*>(dst)->*setter)(v);
    };
    Replace(std::move(f));
    return *this;
  }

  // The field registered last takes numbers from lo to hi only (each number, for a vector);
  // a file with another is refused on load with the path and the range.
  TypeBuilder& Range(double lo, double hi) {
    if (m_last < 0) throw RegistrationError(m_info.name + ": Range() follows the field it limits");
    FieldInfo& f = m_info.fields[static_cast<size_t>(m_last)];
    f.read = [read = std::move(f.read), lo, hi](void* self, const Json& j, LoadContext& ctx) {
      CheckRange(j, lo, hi, ctx);
      read(self, j, ctx);
    };
    return *this;
  }

  // A check of the whole value once a file has given its fields (see TypeInfo::check).
  template <class F>
  TypeBuilder& Check(F check) {
    m_info.check = [check](const void* self, LoadContext& ctx) { check(*static_cast<const T*>(self), ctx); };
    return *this;
  }

  // A method that scene events and delayed calls may name. At most one argument.
  template <class C, class R>
  TypeBuilder& Method(const char* name, R (C::*m)()) {
    static_assert(std::is_base_of_v<C, T>);
    MethodInfo mi;
    mi.name = name;
    mi.call = [m](void* self, const Json&, LoadContext*) { (static_cast<T*>(self)->*m)(); };
    m_info.methods.push_back(std::move(mi));
    return *this;
  }
  template <class C, class R, class A>
  TypeBuilder& Method(const char* name, R (C::*m)(A)) {
    static_assert(std::is_base_of_v<C, T>);
    using D = std::decay_t<A>;
    MethodInfo mi;
    mi.name = name;
    if constexpr (std::is_same_v<D, bool>) mi.argKind = "bool";
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) mi.argKind = "int";
    else if constexpr (std::is_floating_point_v<D>) mi.argKind = "float";
    else if constexpr (std::is_same_v<D, std::string>) mi.argKind = "string";
    else mi.argKind = "object";
    if constexpr (requires(D& d, const Json& j, LoadContext& c) { JsonCodec<D>::Read(d, j, c); }) {
      mi.call = [m, name = std::string(name)](void* self, const Json& arg, LoadContext* ctx) {
        D v{};
        LoadContext local("argument of " + name);
        JsonCodec<D>::Read(v, arg, ctx ? *ctx : local);
        (static_cast<T*>(self)->*m)(v);
      };
    }
    mi.argType = &typeid(D);
    mi.callTyped = [m](void* self, const void* arg) { (static_cast<T*>(self)->*m)(*static_cast<const D*>(arg)); };
    m_info.methods.push_back(std::move(mi));
    return *this;
  }

  // Takes over the fields and methods registered for a base type (registered before).
  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    const TypeInfo* b = Registry::Get().FindByKey(typeid(B));
    if (!b)
      throw RegistrationError(m_info.name + " takes the fields of its base class " + ReadableTypeName(typeid(B)) +
                              ", which is not registered yet; register the base class first");
    for (const FieldInfo& bf : b->fields) {
      FieldInfo f;
      f.name = bf.name;
      auto r = bf.read;
      auto w = bf.write;
      auto c = bf.copy;
      f.read = [r](void* self, const Json& j, LoadContext& ctx) { r(static_cast<B*>(static_cast<T*>(self)), j, ctx); };
      f.write = [w](const void* self, SaveContext& ctx) {
        return w(static_cast<const B*>(static_cast<const T*>(self)), ctx);
      };
      f.copy = [c](void* d, const void* s, CopyContext& ctx) {
        c(static_cast<B*>(static_cast<T*>(d)), static_cast<const B*>(static_cast<const T*>(s)), ctx);
      };
      Replace(std::move(f));
    }
    for (const MethodInfo& bm : b->methods) {
      MethodInfo mi = bm;
      auto call = bm.call;
      mi.call = [call](void* self, const Json& a, LoadContext* ctx) { call(static_cast<B*>(static_cast<T*>(self)), a, ctx); };
      m_info.methods.push_back(std::move(mi));
    }
    if (b->check && !m_info.check) {
      auto check = b->check;
      m_info.check = [check](const void* self, LoadContext& ctx) {
        check(static_cast<const B*>(static_cast<const T*>(self)), ctx);
      };
    }
    return *this;
  }

 private:
  void Replace(FieldInfo f) {
    for (size_t i = 0; i < m_info.fields.size(); ++i)
      if (m_info.fields[i].name == f.name) {
        m_info.fields[i] = std::move(f);
        m_last = static_cast<int>(i);
        return;
      }
    m_info.fields.push_back(std::move(f));
    m_last = static_cast<int>(m_info.fields.size()) - 1;
  }
  TypeInfo& m_info;
  int m_last = -1;
};

namespace Reflect {

namespace detail {
template <class T>
void ThrowPointer() {
  throw static_cast<T*>(nullptr);
}
template <class T>
bool CatchesPointer(void (*thrower)()) {
  try {
    thrower();
  } catch (T*) {
    return true;
  } catch (...) {
  }
  return false;
}
}  // namespace detail

// Registers a component type. Registering a type twice, or a base class after a class derived
// from it, throws RegistrationError.
template <class T, class F>
void Component(const char* name, F&& build) {
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->isComponent = true;
  info->create = [] { return static_cast<furrow::Component*>(CreateComponent<T>()); };
  info->self = [](furrow::Component* c) -> void* { return static_cast<T*>(c); };
  info->isInstance = [](const furrow::Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
  info->throwPointer = &detail::ThrowPointer<T>;
  info->catchesPointer = &detail::CatchesPointer<T>;
  TypeBuilder<T> b(*info);
  if constexpr (std::is_base_of_v<Behaviour, T>) b.Property("enabled", &Behaviour::enabled, &Behaviour::set_enabled);
  build(b);
  Registry::Get().Add(typeid(T), std::move(info));
}

// Registers a value record (the type declares `static constexpr bool kIsRecord = true;`).
template <class T, class F>
void Record(const char* name, F&& build) {
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  TypeBuilder<T> b(*info);
  build(b);
  Registry::Get().Add(typeid(T), std::move(info));
}

template <class E>
void Enum(const char* name, std::vector<std::pair<std::string, int>> values) {
  Registry::Get().AddEnum(typeid(E), EnumInfo{name, std::move(values)});
}

// The component's registered fields as one JSON object (declaration order, keys = names).
Json ComponentToJson(const furrow::Component* c, SaveContext& ctx);
Json ComponentToJson(const furrow::Component* c);
// Overwrites the registered fields present in `j`; unknown keys are errors.
void ComponentFromJson(furrow::Component* c, const Json& j, LoadContext& ctx);
// Calls a registered method by name (delayed calls, tools); false when there is none.
bool CallMethod(furrow::Component* c, const std::string& method);

template <class T>
Json RecordToJson(const T& v) {
  SaveContext ctx;
  ctx.forSaveStore = true;
  return JsonCodec<T>::Write(v, ctx);
}
// Throws LoadError when the text is not the record.
template <class T>
void RecordFromJson(T& v, const Json& j, const std::string& what) {
  LoadContext ctx(what);
  ctx.resolveRefs = false;
  ctx.strictKeys = false;
  JsonCodec<T>::Read(v, j, ctx);
}

// Installs the by-name delayed call hook into the running engine.
void InstallInvokeHook();

}  // namespace Reflect

}  // namespace furrow
