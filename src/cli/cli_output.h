#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace rastik::cli {

// Where a command's words go.
struct Output {
  std::ostream& out;
  std::ostream& err;
  bool showProgress;

  // "rastik-cli: FILE: message" on standard error.
  void Fail(std::string_view file, std::string_view message) const {
    err << "rastik-cli: " << file << ": " << message << '\n';
  }
};

// An input that cannot be read, or an output folder that cannot be had:
// the command ends before it writes anything.
class InputError : public std::runtime_error {
 public:
  InputError(std::string file, const std::string& message) : std::runtime_error(message), file_(std::move(file)) {}
  const std::string& File() const { return file_; }

 private:
  std::string file_;
};

// One line of standard error that counts up while a long run goes on, a few
// times a second at most, and is wiped when the run ends. Silent unless
// the output shows progress.
class ProgressLine {
 public:
  ProgressLine(const Output& output, std::string label) : output_(output), label_(std::move(label)) {}
  ~ProgressLine() {
    if (shown_) output_.err << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Count(std::size_t done, std::size_t total) {
    Show(std::to_string(done) + " of " + std::to_string(total), done == total);
  }
  void Fraction(double done) { Show(std::to_string(static_cast<int>(done * 100)) + "%", done >= 1.0); }

 private:
  void Show(const std::string& text, bool last) {
    if (!output_.showProgress) return;
    const auto now = std::chrono::steady_clock::now();
    if (shown_ && !last && now - lastShown_ < std::chrono::milliseconds(100)) return;
    const std::string line = label_ + " " + text;
    output_.err << '\r' << line << std::string(width_ > line.size() ? width_ - line.size() : 0, ' ') << std::flush;
    width_ = std::max(width_, line.size());
    shown_ = true;
    lastShown_ = now;
  }

  const Output& output_;
  std::string label_;
  bool shown_ = false;
  std::size_t width_ = 0;
  std::chrono::steady_clock::time_point lastShown_;
};

}  // namespace rastik::cli
