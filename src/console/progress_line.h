#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace tessaline::console {

// One line on a terminal that tells how far a run has come: files done, of
// how many, and how fast. Redrawn at most ten times a second, so that
// drawing costs a long run nothing; a stream that is not a terminal gets
// nothing at all.
class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // `shown`: whether the stream is a terminal. `now` stands in for the clock
  // in tests.
  ProgressLine(std::FILE* stream, bool shown, std::function<Clock::time_point()> now = Clock::now);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Update(std::size_t done, std::size_t total);
  // Takes the line away, so that other output starts on a clean line; the
  // next Update draws it again.
  void Clear();

  static std::string Text(std::size_t done, std::size_t total, double seconds);

 private:
  static constexpr std::chrono::milliseconds kRedrawEvery{100};

  std::FILE* m_stream;
  bool m_shown;
  std::function<Clock::time_point()> m_now;
  bool m_started = false;
  bool m_drawn = false;
  Clock::time_point m_start;
  Clock::time_point m_lastDrawn;
};

}  // namespace tessaline::console
