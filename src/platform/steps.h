#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "platform/error_report.h"
#include "platform/failure.h"

namespace tessaline::platform {

// Runs the numbered steps of a handler. In a trapped handler a failing step
// shows the error report with that step's line label, and the handler goes on
// with the next step; a failing test lets the handler go on inside the block
// it guards. An untrapped Steps (no report) lets every failure pass to the
// caller, for procedures that run both inside and outside a trap.
//
// Line labels are the numbers an error report names ("at line 124"), the
// same for a handler since the first release, so support can tell from a
// screenshot which step failed. They are not source line numbers. A labelled
// line that cannot fail, or whose work is done inside another step, has no
// step of its own; a comment such as `// [122]` marks where it would be, so
// the numbering can still be followed through the code.
class Steps {
 public:
  Steps(ErrorReport& report, std::string_view location) : m_report(&report), m_location(location) {}

  static Steps Untrapped() { return Steps(); }

  bool Trapped() const { return m_report != nullptr; }

  template <class F>
  void Do(int line, F&& step) {
    m_line = line;
    if (!m_report) {
      step();
      return;
    }
    try {
      step();
    } catch (...) {
      ReportCurrent();
    }
  }

  // The answer of the test; true when the test itself failed and was
  // reported, since the handler then goes on with the first step inside.
  template <class F>
  bool Test(int line, F&& test) {
    m_line = line;
    if (!m_report) return static_cast<bool>(test());
    try {
      return static_cast<bool>(test());
    } catch (...) {
      ReportCurrent();
      return true;
    }
  }

  // Shows the report for the failure being handled, at the current line.
  void ReportCurrent() {
    ++m_reported;
    m_report->Show(DescribeCurrentException(), m_location, m_line);
  }

  // How many reports the steps have shown: each held the handler up until
  // the user answered it.
  std::size_t Reported() const { return m_reported; }

 private:
  Steps() = default;

  ErrorReport* m_report = nullptr;
  std::string m_location;
  int m_line = 0;
  std::size_t m_reported = 0;
};

}  // namespace tessaline::platform
