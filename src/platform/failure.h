#pragma once

#include <exception>
#include <string>
#include <utility>

namespace tessaline::platform {

// Run-time error numbers that the program's logic tests for. Failures the
// logic never distinguishes carry kErrOther and only their description.
inline constexpr int kErrOther = 0;
inline constexpr int kErrBadFileName = 52;
inline constexpr int kErrFileExists = 58;
inline constexpr int kErrPermissionDenied = 70;
inline constexpr int kErrPathNotFound = 76;
// Another process holds what was asked for (a journal a run still writes).
inline constexpr int kErrBusy = 75;
inline constexpr int kErrDialogBufferTooSmall = 20476;

// The description of kErrBadFileName, which no OS error text covers.
inline constexpr char kBadFileNameDescription[] = "Bad file name";

// The one failure type of the program: every platform operation that fails
// throws it, and every trapped handler shows its description.
class Failure : public std::exception {
 public:
  Failure(int number, std::string description)
      : m_number(number), m_description(std::move(description)) {}

  int Number() const noexcept { return m_number; }
  const std::string& Description() const noexcept { return m_description; }
  const char* what() const noexcept override { return m_description.c_str(); }

 private:
  int m_number;
  std::string m_description;
};

// The words for the exception being handled: a Failure's description, any
// other error's own text. Call it only inside a catch block.
inline std::string DescribeCurrentException() {
  try {
    throw;
  } catch (const Failure& failure) {
    return failure.Description();
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace tessaline::platform
