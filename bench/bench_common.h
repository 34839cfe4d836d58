#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace tessaline::bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU time of this thread, user and system, in seconds. Other work on a
// shared machine stretches the wall-clock times; this stays put.
inline double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Peak resident memory of the whole process so far, in MB.
inline double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A path like the ones people keep: a few folders deep, a dated name.
inline std::string RealisticPath(std::size_t i) {
  static const char* const kFolders[] = {"Documents/Invoices/2024", "Pictures/Holiday Lisbon",
                                         "Projects/tessaline/reports", "Music/Live Recordings",
                                         "Downloads/statements"};
  static const char* const kExtensions[] = {".txt", ".csv", ".jpg", ".pdf", ".log"};
  return "/home/ana.silva/" + std::string(kFolders[i % 5]) + "/item-" + std::to_string(100000 + i) +
         "_2024-03-" + std::to_string(10 + i % 18) + kExtensions[(i / 5) % 5];
}

}  // namespace tessaline::bench
