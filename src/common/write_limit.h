#pragma once

#include <cstdint>

namespace rastik {

// How many bytes a safe save may write before its writes fail as on a full
// disk. Saves take one so that a test can make them fail part of the way;
// the program never sets one.
struct WriteLimit {
  std::int64_t bytes = -1;  // below 0: none
};

}  // namespace rastik
