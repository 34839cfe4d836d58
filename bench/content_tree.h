#pragma once

// The files of the benchmarks of the fix by content: small files of the
// common kinds, each kind under its right name, a wrong one and none, in
// folders of a thousand or a hundred.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <string>
#include <vector>

#include "tests/support/content_samples.h"

namespace tessaline::bench {

// Each kind with a name that fits it and one that does not.
struct ContentKind {
  testsupport::Sample sample;
  const char* right;
  const char* wrong;
};

inline constexpr ContentKind kContentKinds[] = {
    {testsupport::Sample::Jpeg, ".jpg", ".txt"},
    {testsupport::Sample::Png, ".png", ".jpg"},
    {testsupport::Sample::Gif, ".gif", ".html"},
    {testsupport::Sample::Pdf, ".pdf", ".html"},
    {testsupport::Sample::Zip, ".zip", ".bin"},
    {testsupport::Sample::WordDocument, ".docx", ".txt"},
    {testsupport::Sample::Mp3, ".mp3", ".jpg"},
    {testsupport::Sample::Mp4, ".mp4", ".txt"},
    {testsupport::Sample::ShellScript, ".sh", ".jpg"},
    {testsupport::Sample::Csv, ".csv", ".pdf"},
    {testsupport::Sample::Markdown, ".md", ".png"},
    {testsupport::Sample::PlainText, ".txt", ".gif"},
    {testsupport::Sample::Empty, ".log", ".jpg"},
    {testsupport::Sample::Noise, ".bin", ".txt"},
};
inline constexpr std::size_t kContentKindCount = sizeof kContentKinds / sizeof kContentKinds[0];

// File i of a tree: its kind, and its name's ending (right, wrong, none).
inline std::string ContentFileName(std::size_t i) {
  const ContentKind& kind = kContentKinds[i % kContentKindCount];
  const std::size_t naming = (i / kContentKindCount) % 3;
  return "file-" + std::to_string(100000 + i) +
         (naming == 0   ? kind.right
          : naming == 1 ? kind.wrong
                        : "");
}

// Every file's path, in `folders` folders of `root`.
inline std::vector<std::string> ContentPaths(const std::string& root, std::size_t folders,
                                             std::size_t perFolder) {
  std::vector<std::string> paths;
  paths.reserve(folders * perFolder);
  for (std::size_t f = 0; f < folders; ++f) {
    const std::string folder = root + "/folder-" + std::to_string(1000 + f) + "/";
    for (std::size_t i = 0; i < perFolder; ++i) {
      paths.push_back(folder + ContentFileName(f * perFolder + i));
    }
  }
  return paths;
}

// The same, with the folders and the files made.
inline std::vector<std::string> MakeContentTree(const std::string& root, std::size_t folders,
                                                std::size_t perFolder) {
  std::vector<QByteArray> bytes;
  for (const ContentKind& kind : kContentKinds)
    bytes.push_back(testsupport::SampleBytes(kind.sample));
  for (std::size_t f = 0; f < folders; ++f) {
    ::mkdir((root + "/folder-" + std::to_string(1000 + f)).c_str(), 0755);
  }
  std::vector<std::string> paths = ContentPaths(root, folders, perFolder);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const QByteArray& content = bytes[i % kContentKindCount];
    const int fd = ::open(paths[i].c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) continue;
    if (::write(fd, content.constData(), static_cast<std::size_t>(content.size())) < 0) {
      ::close(fd);
      continue;
    }
    ::close(fd);
  }
  return paths;
}

}  // namespace tessaline::bench
