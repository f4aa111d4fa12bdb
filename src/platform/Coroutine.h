#pragma once
// The coroutine support library under one name: the web's C++ library (libc++ 13)
// still keeps it in <experimental/coroutine>, everything else has <coroutine>.
#if __has_include(<coroutine>) && !defined(__EMSCRIPTEN__)
#include <coroutine>
namespace coro = std;
#else
#include <experimental/coroutine>
namespace coro = std::experimental;
#endif
