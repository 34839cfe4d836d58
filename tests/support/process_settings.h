#pragma once

// Process-wide settings a test changes for a while: every test program runs
// many tests in one process, and each must meet the process as it started.
#include <QByteArray>
#include <clocale>
#include <optional>
#include <string>

namespace tessaline::testsupport {

// One environment variable set (or unset, with no value) for as long as this
// lives, then given back exactly as it was: a variable that was not set is
// unset again, not left set and empty.
class EnvironmentSetting {
 public:
  EnvironmentSetting(const char* name, const std::optional<QByteArray>& value) : m_name(name) {
    if (qEnvironmentVariableIsSet(name)) m_before = qgetenv(name);
    Put(value);
  }
  ~EnvironmentSetting() { Put(m_before); }
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

 private:
  void Put(const std::optional<QByteArray>& value) const {
    if (value) {
      qputenv(m_name, *value);
    } else {
      qunsetenv(m_name);
    }
  }

  const char* m_name;
  std::optional<QByteArray> m_before;
};

// The locale LC_ALL names, taken by the C library for as long as this lives,
// as the window takes it; then the locale the process had before. For the
// test programs that run once under each locale ctest gives them: the window
// adopts the user's locale and the terminal keeps "C", and what they show
// must not differ.
class EnvironmentLocale {
 public:
  EnvironmentLocale() : m_before(std::setlocale(LC_ALL, nullptr)) {
    const QByteArray wanted = qgetenv("LC_ALL");
    m_taken = !wanted.isEmpty() && std::setlocale(LC_ALL, "") != nullptr &&
              wanted == std::setlocale(LC_CTYPE, nullptr);
  }
  ~EnvironmentLocale() { std::setlocale(LC_ALL, m_before.c_str()); }
  EnvironmentLocale(const EnvironmentLocale&) = delete;
  EnvironmentLocale& operator=(const EnvironmentLocale&) = delete;

  // Whether LC_ALL names a locale and the C library now works in it: a run
  // in any other locale would prove nothing.
  bool Taken() const { return m_taken; }

 private:
  std::string m_before;
  bool m_taken = false;
};

}  // namespace tessaline::testsupport
