// The C++20 coroutine names in std, wherever the standard library keeps them. The browser's
// library (libc++ 13) has them only in <experimental/coroutine>; this brings them into std.
// Header-only, so engine/core may include it without linking the platform library.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
