#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/packed_strings.h"
#include "platform/renamer.h"

namespace tessaline::rename {

using platform::PackedStrings;

// What the batch mode prints for a refused row.
inline constexpr std::string_view kListedTwice = "listed more than once";
inline constexpr std::string_view kSameNewName = "another listed file would get the same new name";
inline constexpr std::string_view kTargetExists = "a file with the new name already exists";
// The system's own words for the failures a rename would meet.
inline constexpr std::string_view kNoSuchFile = "No such file or directory";
inline constexpr std::string_view kNameTooLong = "File name too long";

// The short plain words a preview shows for a row.
inline constexpr std::string_view kUnchangedText = "unchanged";
inline constexpr std::string_view kListedTwiceText = "listed more than once";
inline constexpr std::string_view kSameNewNameText = "another file would get this name";
inline constexpr std::string_view kTargetExistsText = "a file with this name exists";
inline constexpr std::string_view kMissingText = "no such file";
inline constexpr std::string_view kNameTooLongText = "the new name is too long";
inline constexpr std::string_view kBadExtensionText = "the extension cannot hold /";

// The longest file name the disk takes, in bytes (NAME_MAX on Linux).
inline constexpr std::size_t kMaxNameLength = 255;

// What becomes of one listed file. Every reader of a plan (the dry run, the
// batch run, the window's preview) goes by this one status.
enum class RowStatus : std::uint8_t {
  Rename,
  Unchanged,
  ListedTwice,   // the same file is listed again, perhaps spelt otherwise
  SameNewName,   // another listed file would get the same new name
  TargetExists,  // another file already has the new name
  Missing,       // there is no file at the path
  NameTooLong,   // the new name is longer than the disk allows
  BadExtension,  // the new extension holds a separator or a NUL
};

// A row that will not be renamed although its name would change.
constexpr bool IsRefused(RowStatus status) {
  return status != RowStatus::Rename && status != RowStatus::Unchanged;
}
// The batch mode's words for a refused row; empty for the others.
std::string_view RefusalText(RowStatus status);
// The preview's words for a row that will not be renamed; empty for Rename.
std::string_view ProblemText(RowStatus status);

// One row of a plan; a view into it.
struct PlannedRename {
  std::string_view path;
  std::string_view target;  // the new path; the path itself when unchanged
  RowStatus status;
  std::string_view reason;  // RefusalText(status)
  // The file as the plan's listing of its folder showed it (device, inode
  // and kind); a kind of Unknown where the folder was not listed.
  platform::FileLook file;
};

// Told now and then how far a plan has come, in steps of work out of
// `total`; a window yields to its event loop there.
using PlanProgress = std::function<void(std::size_t done, std::size_t total)>;

// The rows of a run, worked out. The paths and the new paths each live in
// one buffer, and a row takes a few bytes beside them: a plan of a million
// rows is built without an allocation per row.
class RenamePlan {
 public:
  std::size_t size() const { return m_paths.Count(); }
  PlannedRename operator[](std::size_t row) const;
  RowStatus Status(std::size_t row) const { return m_rows[row].status; }

 private:
  friend class PlanBuilder;
  struct Row {
    std::size_t targetEnd = 0;
    std::uint64_t inode = 0;
    std::uint32_t folder = 0;  // into m_devices
    RowStatus status = RowStatus::Unchanged;
    platform::FileKind kind = platform::FileKind::Unknown;
  };

  std::string_view Target(std::size_t row) const;

  PackedStrings m_paths;
  std::string m_targets;
  std::vector<Row> m_rows;
  std::vector<std::uint64_t> m_devices;  // of each folder the rows are in
};

// Who goes ahead when rows clash: a file listed twice (by any spelling: the
// same name in the same folder, decided by the folder's identity), or files
// that would get one new name.
enum class ClashRule : std::uint8_t {
  // Every row of a clash is refused, so that a run never leaves half of a
  // clash behind: the batch mode, which checks before it touches anything.
  RefuseAll,
  // The rows are renamed one by one in list order, as the window's run does:
  // the first row of a clash goes ahead and each later one fails, the file
  // being gone from its old name or its new name being taken by then.
  FirstInListOrder,
};

// What a listing of a row's folder costs the plan.
enum class FolderListings : std::uint8_t {
  // Read from the disk: one listing is cheaper than a look at each name for
  // many names in a folder, not for a few.
  Read,
  // Held by the file system (FileSystem::HoldFolders) since a walk read
  // them: a listing costs nothing, however few names a folder receives. A
  // folder no walk has read is read once.
  Held,
};

// The whole run worked out before any file is touched: every file that is
// missing, whose new name is too long or already taken on disk is refused,
// rows that clash are settled by `clashes`, and the rest go ahead. The rows
// keep the order of `paths`. Nothing on disk changes; `renamer` only tells
// which file a path leads to.
//
// Whether a file is there and whether a new name is taken is learnt from one
// listing of each folder, where `listings` makes that cheaper than a look at
// each name, and from one look per name elsewhere. A listing settles a name only where
// letter case cannot change the answer; where it can, and for names the
// listing cannot spell, a look at the name settles it by identity. The
// rename itself never replaces a file, so anything the plan cannot tell
// (a disk that folds more than letter case) is still caught when the file
// is renamed.
RenamePlan PlanRenames(platform::FileSystem& files, platform::Renamer& renamer, PackedStrings paths,
                       const std::string& newExtension, const PlanProgress& progress = {},
                       ClashRule clashes = ClashRule::RefuseAll,
                       FolderListings listings = FolderListings::Read);

// The new extension of each row where the rows do not share one (each
// file's content calls for its own): row i's, or nothing for a row that
// keeps its name.
using RowExtension = std::function<std::optional<std::string_view>(std::size_t row)>;

// The same plan, each row's new path made from its own new extension by
// the same naming rule.
RenamePlan PlanRenames(platform::FileSystem& files, platform::Renamer& renamer, PackedStrings paths,
                       const RowExtension& extensionOf, const PlanProgress& progress = {},
                       ClashRule clashes = ClashRule::RefuseAll,
                       FolderListings listings = FolderListings::Read);

}  // namespace tessaline::rename
