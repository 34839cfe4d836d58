#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace tessaline::batch {

inline constexpr std::string_view kListedTwice = "listed more than once";
inline constexpr std::string_view kSameNewName = "another listed file would get the same new name";
inline constexpr std::string_view kTargetExists = "a file with the new name already exists";

// What becomes of one listed file.
struct PlannedRename {
  enum class Outcome { Rename, Unchanged, Refused };

  std::string path;
  std::string target;  // the new path; the path itself when unchanged
  Outcome outcome = Outcome::Unchanged;
  std::string reason;  // why a refused row is refused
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
std::vector<PlannedRename> PlanRenames(platform::FileSystem& files, std::vector<std::string> paths,
                                       const std::string& newExtension);

}  // namespace tessaline::batch
