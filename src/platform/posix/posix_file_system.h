#pragma once

#include <memory>

#include "platform/files.h"
#include "platform/posix/posix_attributes.h"

namespace tessaline::platform::posix {

struct FolderReading;
class HeldFolders;

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;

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
  void HoldFolders(bool hold) override;

 private:
  friend class PosixFolderProbe;

  // The path's state: a fresh look by `look`, or while folders are held the
  // one first taken.
  template <class Look>
  PathState StateOf(const std::string& path, Look&& look);

  // The folder's entries: a fresh reading, or the held one.
  std::shared_ptr<const FolderReading> Read(const std::string& folder);

  std::unique_ptr<HeldFolders> m_held;
  int m_holds = 0;
};

}  // namespace tessaline::platform::posix
