#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "journal/journal_format.h"
#include "platform/files.h"
#include "platform/packed_strings.h"
#include "platform/renamer.h"

namespace tessaline::rename {

// What a run records of each file it renames, found at the least cost: from
// a listing of the file's folder where the run expects many of its files,
// from a look at the file itself elsewhere. Only listings made by this
// object are used, so none is older than the run; a listing that may have
// gone stale (the run was held up) is forgotten.
class RunIdentities {
 public:
  RunIdentities(platform::FileSystem& files, platform::Renamer& renamer)
      : m_files(files), m_renamer(renamer) {}

  // From this many of a group's files in one folder on, the folder is
  // listed: one listing then costs less than a look at each file.
  static constexpr std::size_t kListFrom = 16;
  // A listing is read this many entries at a time, one part for each group
  // the run expects: a folder of a million files never holds a window up
  // for long. Files not yet read are looked at one by one.
  static constexpr std::size_t kEntriesPerPart = 16384;

  // The run expects `count` files of `folder` soon: the folder is listed
  // (a part more of it) when that is cheaper than looking at them one by one.
  void Expect(std::string_view folder, std::size_t count);

  // The file at `path` (in `folder`, its folder part) as the run records it,
  // `known` where the caller's own listing of this run told it (device,
  // inode and kind; a kind of Unknown tells nothing). Nothing when the file
  // cannot be looked at.
  std::optional<journal::RecordedFile> Of(std::string_view folder, std::string_view path,
                                          const platform::FileLook& known = {});

  // Every listing is forgotten: the folders may have changed meanwhile.
  void Forget() { m_listings.clear(); }

 private:
  struct Listing {
    bool failed = false;
    bool read = false;  // to its end
    std::uint64_t device = 0;
    std::unique_ptr<platform::FolderReader> reader;
    // Each part's names in a buffer of its own, which no longer moves once
    // the part is read: the map holds views of them.
    std::vector<std::unique_ptr<platform::PackedStrings>> parts;
    std::vector<platform::EntryFacts> facts;
    std::unordered_map<std::string_view, std::size_t> byName;
  };
  // The listing of `folder`, one part more of it read.
  void ReadPart(std::string_view folder);
  const platform::DeviceFacts& FactsOf(std::uint64_t device, std::string_view folder);
  bool ListingsAgree(std::uint64_t device, std::uint64_t inode, platform::FileKind kind,
                     std::string_view path);
  std::optional<journal::RecordedFile> Recorded(std::uint64_t device, std::uint64_t inode,
                                                platform::FileKind kind, std::string_view folder,
                                                std::string_view path);

  platform::FileSystem& m_files;
  platform::Renamer& m_renamer;
  std::unordered_map<std::string, std::unique_ptr<Listing>> m_listings;
  std::unordered_map<std::uint64_t, platform::DeviceFacts> m_devices;
  std::unordered_map<std::uint64_t, bool> m_listingsAgree;
  std::string m_scratch;
};

}  // namespace tessaline::rename
