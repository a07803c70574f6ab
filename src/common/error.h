#pragma once

#include <stdexcept>
#include <string>

namespace rastik {

// A failure whose message is meant for the user, word for word. Commands let
// it travel up to the window, which shows it in the error box.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// Messages shared by several places of the file layer.
inline constexpr const char* kOutOfMemoryStream = "Out of memory while expanding memory stream";
inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr const char* kStreamWriteError = "Stream write error";
inline constexpr const char* kStreamReadError = "Stream read error";

}  // namespace rastik
