#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/services.h"

// Which files a walk of a folder tree gives: the rule Add All Files In
// Folder lists found files by, stated once for every walk that admits files.
namespace tessaline::scan {

// What becomes of a file a walk finds.
enum class FoundFile {
  Admitted,
  TildeName,  // its name begins with "~"
  Hidden,     // its attribute word is exactly hidden plus archive
  NotAFile,   // it no longer opens as a file
  NotUtf8,    // the listing cannot name it as a path
};

// Why a walk passes over a folder it found, with everything below it.
enum class PassedOver {
  NameTooLong,       // its name is too long to be walked
  NotUtf8,           // its name is not well-formed UTF-8
  ControlCharacter,  // its name holds a control character
  QuestionMark,      // its name holds "?"
  HiddenSystem,      // a hidden system folder: on this platform, a name beginning with "."
};

// The two halves of the rule: a name beginning with "~" is left out, and so
// is a file whose attribute word is exactly hidden plus archive, which the
// system keeps for itself; any other mix of bits is the user's.
inline constexpr int kLeftOutWord = platform::kAttrHidden | platform::kAttrArchive;
inline bool IsLeftOutName(std::string_view name) { return name.starts_with('~'); }

// The file half, for the found file at `path`: it must still open as a file
// and not carry the left-out word. Where the listing's `bounds` already rule
// the word out, the file is not looked at again. Throws Failure when the look
// fails.
FoundFile LookAtFoundFile(platform::FileSystem& files, const std::string& path,
                          platform::AttributeBounds bounds = {});

// Told about every file a gathering walk finds, and every path it cannot read.
class FoundFileSink {
 public:
  virtual ~FoundFileSink() = default;
  // `folder` is tidied and ends in the separator; `name` holds none.
  virtual void Admitted(std::string_view folder, std::string_view name) = 0;
  virtual void LeftOut(const std::string& path, FoundFile why) = 0;
  // A folder that could not be listed, or a file that could not be looked
  // at; each path is told once.
  virtual void Unreadable(const std::string& path, const std::string& description) = 0;
  // A folder the walk passed over with its tree (its path ends in the
  // separator).
  virtual void PassedOverFolder(const std::string& /*folder*/, PassedOver /*why*/) {}
};

// The walk Add All Files In Folder makes from `folder`, without a window:
// every folder of the tree (GetSubDirectories2016), each folder's files
// matching any of the wildcard `patterns` once, in name order, through the
// found-file rule. A folder whose listing fails part-way gives none of its
// files. With `hiddenSystemFolders`, the hidden system folders below
// `folder` are walked too.
void GatherFolderTree(platform::Services& services, const std::string& folder,
                      const std::vector<std::string>& patterns, FoundFileSink& sink,
                      bool hiddenSystemFolders = false);

}  // namespace tessaline::scan
