#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace rastik {

// A failure whose message is meant for the user, word for word. Commands let
// it travel up to the window, which shows it in the error box.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A command that declines its input with a message of its own: the window
// shows it in a plain message box, and an empty text means the command ends
// without a word.
class Refusal : public Error {
 public:
  explicit Refusal(const std::string& message) : Error(message) {}
};

// A save that failed, and where: making the file, writing its bytes, or
// putting the finished file in place of the old one. Callers whose own
// messages depend on the stage read it here.
class WriteError : public Error {
 public:
  enum class Stage { kCreate, kWrite, kReplace };
  WriteError(Stage stage, const std::string& message) : Error(message), stage_(stage) {}
  Stage WhereItFailed() const { return stage_; }

 private:
  Stage stage_;
};

// Messages shared by several places of the file layer.
inline constexpr const char* kOutOfMemoryStream = "Out of memory while expanding memory stream";
inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr const char* kStreamWriteError = "Stream write error";
inline constexpr const char* kStreamReadError = "Stream read error";

// The text of a failure as the user reads it: running out of memory in the
// program's own words, any other error its message.
std::string MessageOf(const std::exception_ptr& failure);

}  // namespace rastik
