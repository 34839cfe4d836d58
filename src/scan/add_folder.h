#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/services.h"
#include "platform/steps.h"
#include "scan/found_files.h"

// The folder procedures: walking a folder tree, listing one folder's files,
// and admitting a found file to the list.
namespace tessaline::scan {

// Extends `folders` in place with every accepted folder below the listed
// ones, breadth first, each folder's sub-folders in name order; removes
// listed folders whose listing is denied. The listed folders are walked
// whatever their attributes; below them a hidden system folder (on this
// platform, one whose name begins with ".") is passed over with its tree. Every entry handed in
// must end in
// "/", and every entry appended does. A sub-folder that is the same folder as
// one it lies in is left out. A sub-folder reached through a symbolic link is
// walked only when it really lies inside the tree of the listed folder it was
// found under, and this walk neither has taken in that folder already nor
// reaches it by its own name, even later; any other linked folder is left
// out, as if the listing had not found it. Reports its
// own failures (location "in Fennick2021/08/31.AddFolder.GetSubDirectories2016 ").
// A folder whose listing fails is no failure of the walk's and is not
// reported; `unread`, when given, is told of it (the entry and the failure),
// for a caller that must not pass over it in silence.
using UnreadFolderNotice =
    std::function<void(const std::string& folder, const platform::Failure& failure)>;
void GetSubDirectories2016(platform::Services& services, std::vector<std::string>& folders,
                           bool recurse, const UnreadFolderNotice& unread = {});

using PassedOverNotice = std::function<void(const std::string& folder, PassedOver why)>;

// What a walk may be told beyond the folders to walk.
struct WalkOptions {
  UnreadFolderNotice unread{};
  // Told of each folder found below the listed ones that the walk passes
  // over (its path, ending in "/"), once, for a caller that must say so.
  PassedOverNotice passedOver{};
  // Hidden system folders below the listed ones are walked too. The listed
  // folders themselves are walked whatever they are: someone chose them.
  bool hiddenSystemFolders = false;
};
void GetSubDirectories2016(platform::Services& services, std::vector<std::string>& folders,
                           bool recurse, const WalkOptions& options);

// The bare names of the files of one folder (no sub-folders) that match the
// wildcard pattern and open as files, in the platform's order. `folder` may
// end in "/" or not. Empty when nothing matches or the folder is
// missing. With an event loop, yields once per name listed.
std::vector<std::string> ListFilesInFolder(platform::FileSystem& files, const std::string& folder,
                                           const std::string& pattern,
                                           platform::EventLoop* eventLoop = nullptr);

// Appends folder + "/" + name to the list (separators collapsed) when the
// found-file rule admits it (see found_files.h). `steps` carries the caller's trap:
// inside "Add All Files In Folder" its steps are reported at lines 128, 130
// and 134; an untrapped Steps lets failures pass to the caller.
void AddFoundFile(platform::Services& services, const std::string& folder, const std::string& name,
                  platform::Steps& steps);

// The files of every walked folder (each entry ending in "/"), in the
// folders' order: each folder's files matching `pattern`, in name order
// (NameOrder), go through AddFoundFile, yielding once per name. In a trapped `steps` (inside "Add
// All Files In Folder") failures are reported at its lines 120 to 136; untrapped, a folder whose
// listing fails gives nothing and a file that fails is left out, and the rest still comes.
void AddFilesOfFolders(platform::Services& services, const std::vector<std::string>& folders,
                       const std::string& pattern, platform::Steps& steps);

bool IsFolder(platform::FileSystem& files, const std::string& path);
bool IsFolder(platform::FolderProbe& probe, const std::string& path);
bool HasUnsafeChars(const std::string& name);

}  // namespace tessaline::scan
