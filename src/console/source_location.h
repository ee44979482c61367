// The call site that the error entry's address is made from: std::source_location
// where the library has it, else a stand-in built on the compiler's own
// __builtin_FILE() and __builtin_LINE() (the WebAssembly toolchain's libc++
// lacks the header). Both are used the same way, as a defaulted last parameter.
#ifndef KEYLEX_CONSOLE_SOURCE_LOCATION_H_
#define KEYLEX_CONSOLE_SOURCE_LOCATION_H_

#if __has_include(<source_location>)
#include <source_location>
#endif

#include <cstdint>

namespace keylex {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
class SourceLocation {
 public:
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          std::uint_least32_t line = __builtin_LINE()) {
    SourceLocation where;
    where.file_ = file;
    where.line_ = line;
    return where;
  }
  constexpr const char* file_name() const { return file_; }
  constexpr std::uint_least32_t line() const { return line_; }

 private:
  const char* file_ = "";
  std::uint_least32_t line_ = 0;
};
#endif

}  // namespace keylex

#endif  // KEYLEX_CONSOLE_SOURCE_LOCATION_H_
