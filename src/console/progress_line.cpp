#include "console/progress_line.h"

#include <utility>

namespace tessaline::console {

namespace {
// Back to the start of the line, and everything to its end rubbed out.
constexpr char kStartOfLine[] = "\r";
constexpr char kClearToEnd[] = "\x1b[K";
}  // namespace

ProgressLine::ProgressLine(std::FILE* stream, bool shown, std::function<Clock::time_point()> now)
    : m_stream(stream), m_shown(shown), m_now(std::move(now)) {}

ProgressLine::~ProgressLine() { Clear(); }

std::string ProgressLine::Text(std::size_t done, std::size_t total, double seconds) {
  std::string text = std::to_string(done) + " of " + std::to_string(total) + " files";
  if (seconds > 0) {
    const double rate = static_cast<double>(done) / seconds;
    text += ", " + std::to_string(static_cast<unsigned long long>(rate + 0.5));
    text += " files/s";
  }
  return text;
}

void ProgressLine::Update(std::size_t done, std::size_t total) {
  if (!m_shown) return;
  const Clock::time_point now = m_now();
  if (!m_started) {
    m_started = true;
    m_start = now;
    m_lastDrawn = now;
    return;
  }
  if (now - m_lastDrawn < kRedrawEvery) return;
  m_lastDrawn = now;
  const double seconds = std::chrono::duration<double>(now - m_start).count();
  std::fputs(kStartOfLine, m_stream);
  std::fputs(Text(done, total, seconds).c_str(), m_stream);
  std::fputs(kClearToEnd, m_stream);
  std::fflush(m_stream);
  m_drawn = true;
}

void ProgressLine::Clear() {
  if (!m_drawn) return;
  std::fputs(kStartOfLine, m_stream);
  std::fputs(kClearToEnd, m_stream);
  std::fflush(m_stream);
  m_drawn = false;
}

}  // namespace tessaline::console
