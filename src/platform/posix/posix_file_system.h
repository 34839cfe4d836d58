#pragma once

#include <memory>

#include "platform/files.h"
#include "platform/posix/no_replace_rename.h"
#include "platform/posix/posix_attributes.h"
#include "platform/renamer.h"

namespace tessaline::platform::posix {

struct FolderReading;
class HeldFolders;

// The disk, for looks, listings and renames. One object serves both, so that
// its renames can forget what it holds of the folders they change.
class PosixFileSystem : public FileSystem, public Renamer {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;

  void Rename(const std::string& from, const std::string& to,
              const TemporaryNameNotice& notice) override;
  FileIdentity Identify(const std::string& path) override;
  FileLook Look(const std::string& path) override;
  DeviceFacts FactsOfDevice(const std::string& folder) override;
  std::string Handle(const std::string& path) override;
  BirthBounds BirthBoundsNow() override;

  int Attributes(const std::string& path) override;
  bool IsExistingFile(const std::string& path) override;
  std::optional<int> OpenableFileAttributes(const std::string& path) override;
  FolderInfo GetFolder(const std::string& path) override;
  std::string RealLocation(const std::string& path) override;
  std::unique_ptr<FolderProbe> ProbeFolders() override;
  void ListSubFolders(const std::string& path,
                      const std::function<void(const SubFolder&)>& visit) override;
  void ListOpenableFiles(const std::string& folder, const std::string& pattern,
                         const std::function<void(const std::string&, AttributeBounds)>& visit,
                         const std::function<void(const std::string&)>& leftOut = {}) override;
  void ListEntryNames(const std::string& folder,
                      const std::function<void(const std::string&)>& visit) override;
  void ListEntries(const std::string& folder,
                   const std::function<void(const std::string&, EntryFacts)>& visit) override;
  void HoldFolders(bool hold) override;
  bool MayIgnoreCase(const std::string& folder) override;
  std::unique_ptr<FolderReader> ReadInParts(const std::string& folder) override;

 private:
  friend class PosixFolderProbe;

  // The path's state: a fresh look by `look`, or while folders are held the
  // one first taken.
  template <class LookAt>
  PathState StateOf(const std::string& path, LookAt&& look);

  // The folder's entries: a fresh reading, or the held one.
  std::shared_ptr<const FolderReading> Read(const std::string& folder);

  std::unique_ptr<HeldFolders> m_held;
  int m_holds = 0;
  // For as long as the object lives: a file system does not learn the flag.
  NoReplaceRefusals m_noReplaceRefusals;
};

}  // namespace tessaline::platform::posix
