#pragma once

#include "platform/files.h"

namespace tessaline::platform::posix {

class PosixFileSystem : public FileSystem {
 public:
  void Rename(const std::string& from, const std::string& to) override;
  void RenameNoting(const std::string& from, const std::string& to,
                    const TemporaryNameNotice& notice) override;
  int Attributes(const std::string& path) override;
  bool IsExistingFile(const std::string& path) override;
  bool IsOpenableFile(const std::string& path) override;
  std::optional<int> OpenableFileAttributes(const std::string& path) override;
  FolderInfo GetFolder(const std::string& path) override;
  void ListSubFolders(const std::string& path,
                      const std::function<void(const SubFolder&)>& visit) override;
  void ListFiles(const std::string& folder, const std::string& pattern,
                 const std::function<void(const std::string&)>& visit) override;
  void ListOpenableFiles(const std::string& folder, const std::string& pattern,
                         const std::function<void(const std::string&)>& visit) override;
  void ListEntryNames(const std::string& folder,
                      const std::function<void(const std::string&)>& visit) override;
  void ListOpenableFilesWithBounds(
      const std::string& folder, const std::string& pattern,
      const std::function<void(const std::string&, AttributeBounds)>& visit) override;
  std::string RealLocation(const std::string& path) override;
  std::unique_ptr<FolderProbe> ProbeFolders() override;
};

}  // namespace tessaline::platform::posix
