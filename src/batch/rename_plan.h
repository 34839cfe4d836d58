#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/packed_strings.h"
#include "platform/files.h"

namespace tessaline::batch {

inline constexpr std::string_view kListedTwice = "listed more than once";
inline constexpr std::string_view kSameNewName = "another listed file would get the same new name";
inline constexpr std::string_view kTargetExists = "a file with the new name already exists";

// What becomes of one listed file; a view into its plan.
struct PlannedRename {
  enum class Outcome : std::uint8_t { Rename, Unchanged, Refused };

  std::string_view path;
  std::string_view target;  // the new path; the path itself when unchanged
  Outcome outcome;
  std::string_view reason;  // why a refused row is refused
};

// The rows of a run, worked out. The paths and the new paths each live in
// one buffer, and a row takes a few bytes beside them: a plan of a million
// rows is built without an allocation per row.
class RenamePlan {
 public:
  std::size_t size() const { return m_paths.Count(); }
  PlannedRename operator[](std::size_t row) const;

 private:
  friend RenamePlan PlanRenames(platform::FileSystem&, PackedStrings, const std::string&);
  enum class Reason : std::uint8_t { None, ListedTwice, SameNewName, TargetExists, BadFileName };
  struct Row {
    std::size_t targetEnd = 0;
    PlannedRename::Outcome outcome = PlannedRename::Outcome::Unchanged;
    Reason reason = Reason::None;
  };

  std::string_view Target(std::size_t row) const;
  void Refuse(std::size_t row, Reason reason);

  PackedStrings m_paths;
  std::string m_targets;
  std::vector<Row> m_rows;
};

// The whole run worked out before any file is touched, so that a run never
// leaves half of a clash behind: every file that is listed twice, every file
// whose new name another listed file would also get, and every file whose
// new name is already taken on disk is refused, and the rest go ahead. The
// rows keep the order of `paths`.
//
// Whether a new name is taken is learnt from one listing of each folder
// that receives many new names, and from one look per name elsewhere;
// the rename itself never replaces a file, so anything the listing cannot
// show (a name it cannot spell) is still caught when the file is renamed.
RenamePlan PlanRenames(platform::FileSystem& files, PackedStrings paths,
                       const std::string& newExtension);

}  // namespace tessaline::batch
