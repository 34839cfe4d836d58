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

  // The run expects `count` files of `folder` soon: the folder is listed
  // when that is cheaper than looking at them one by one.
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
    std::uint64_t device = 0;
    platform::PackedStrings names;
    std::vector<platform::EntryFacts> facts;
    std::unordered_map<std::string_view, std::size_t> byName;
  };
  const Listing& ListingOf(std::string_view folder);
  const platform::DeviceFacts& FactsOf(std::uint64_t device, std::string_view folder);
  std::optional<journal::RecordedFile> Recorded(std::uint64_t device, std::uint64_t inode,
                                                platform::FileKind kind, std::string_view folder,
                                                std::string_view path);

  platform::FileSystem& m_files;
  platform::Renamer& m_renamer;
  std::unordered_map<std::string, std::unique_ptr<Listing>> m_listings;
  std::unordered_map<std::uint64_t, platform::DeviceFacts> m_devices;
  std::string m_scratch;
};

}  // namespace tessaline::rename
