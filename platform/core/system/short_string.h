// Length-prefixed strings of fixed capacity, as the game stores names and labels.
#pragma once

#include <cstdint>
#include <string_view>

template <int N>
struct TShortString {
  static_assert(N > 0 && N < 256);
  uint8_t Length = 0;
  char Chars[N] = {};

  std::string_view View() const { return {Chars, Length}; }
  // Takes at most N characters.
  void Assign(std::string_view s) {
    Length = uint8_t(s.size() < size_t(N) ? s.size() : size_t(N));
    for (int i = 0; i < Length; ++i) Chars[i] = s[i];
  }
  bool operator==(std::string_view s) const { return View() == s; }
};
