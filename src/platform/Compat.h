#pragma once
// What the web's C++ library (libc++ 13) lacks, in one place: coroutines still
// live in <experimental/coroutine> there, and std::from_chars reads no floats.
#include <charconv>
#include <string>
#include <system_error>
#include <type_traits>

#if defined(__EMSCRIPTEN__)
#include <experimental/coroutine>
namespace coro = std::experimental;
#else
#include <coroutine>
namespace coro = std;
#endif

// libc++ 13 cannot make a std::vector or a std::function at compile time: a static
// holding one is made when the program starts there instead of checked constant.
#if defined(__EMSCRIPTEN__)
#define TWINKISS_CONSTINIT
#else
#define TWINKISS_CONSTINIT constinit
#endif

#if defined(__EMSCRIPTEN__)
#include <cctype>
#include <cerrno>
#include <cstdlib>
#endif

namespace compat {
// A decimal number as std::from_chars(first, last, out, chars_format::general)
// reads it: no leading space or '+', no hexadecimal, the longest valid prefix.
template <class T> std::from_chars_result FromChars(const char* first, const char* last, T& out) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>, "for whole numbers std::from_chars serves");
#if defined(__EMSCRIPTEN__)
    auto invalid = [&] { return std::from_chars_result{first, std::errc::invalid_argument}; };
    if (first == last || std::isspace((unsigned char)*first) || *first == '+') return invalid();
    const char* p = first + (*first == '-' ? 1 : 0);
    if (p == last || std::isspace((unsigned char)*p) || *p == '+' || *p == '-') return invalid();
    if (*p == '0' && p + 1 != last && (p[1] == 'x' || p[1] == 'X')) return invalid();
    std::string text(first, last); // strtof wants its text ended
    char* end = nullptr;
    errno = 0;
    T v = std::is_same_v<T, float> ? T(std::strtof(text.c_str(), &end)) : T(std::strtod(text.c_str(), &end));
    if (end == text.c_str()) return invalid();
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    out = v;
    return {stop, std::errc()};
#else
    return std::from_chars(first, last, out, std::chars_format::general);
#endif
}
} // namespace compat
