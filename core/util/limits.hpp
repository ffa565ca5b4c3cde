// Bounds on what the program stores, shared by every command that takes
// such a value, so that nothing absurd is kept whichever client sends it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrune {

// Amounts of money reach the interface as JavaScript numbers, which hold whole
// numbers exactly only up to 2^53 − 1: a larger amount would be shown, summed
// and printed rounded.
inline constexpr int64_t kMaxMoney = (int64_t{1} << 53) - 1;

inline constexpr bool fits_money(int64_t amount) {
  return amount >= -kMaxMoney && amount <= kMaxMoney;
}

// The oldest age an athlete may be registered with; the youngest is 0.
inline constexpr int64_t kOldestAthlete = 120;

// The longest athlete name, in characters (code points) after spaces are
// collapsed: longer ones turn a table row into a page.
inline constexpr std::size_t kLongestAthleteName = 200;

}  // namespace kestrune
