#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/renamer.h"

namespace tessaline::platform::posix {

// The system calls a rename that never replaces is built from. Each gives 0
// or the errno value of its failure, so a fake can stand in for the kernel.
class RenameSystemCalls {
 public:
  virtual ~RenameSystemCalls() = default;
  // renameat2 with RENAME_NOREPLACE.
  virtual int RenameNoReplace(const std::string& from, const std::string& to) = 0;
  // rename(2), which replaces an existing target.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Link(const std::string& from, const std::string& to) = 0;
  // open(2) with O_CREAT | O_EXCL: makes an empty file at `path`, never
  // replacing anything, and gives what identifies it.
  virtual int CreateExclusive(const std::string& path, FileIdentity& made) = 0;
  virtual int Unlink(const std::string& path) = 0;
  // lstat: the entry itself, a link is not followed.
  virtual int Identify(const std::string& path, FileIdentity& identity) = 0;
  // Whether `folder` holds an entry spelt exactly `name`, letter case included.
  virtual int HasExactName(const std::string& folder, const std::string& name, bool& found) = 0;
  // The device of the folder that holds `path`, as the kernel knows it
  // already: a share is not asked.
  virtual int Device(const std::string& path, std::uint64_t& device) = 0;
};

// The devices whose file system refused RENAME_NOREPLACE. A share that does
// (NFS, SMB) refuses it for every file, and each refusal costs a round trip:
// renames there go straight to the way without the flag once one has shown
// that the flag was the trouble.
class NoReplaceRefusals {
 public:
  bool Empty() const { return m_devices.empty(); }
  bool Refused(std::uint64_t device) const {
    return std::find(m_devices.begin(), m_devices.end(), device) != m_devices.end();
  }
  void Remember(std::uint64_t device) {
    if (!Refused(device)) m_devices.push_back(device);
  }

 private:
  std::vector<std::uint64_t> m_devices;  // one per file system met, a few at most
};

// Gives the file at `from` the name `to` and never replaces an existing file;
// throws Failure with the OS's description otherwise.
//
// Linux's rename(2) silently replaces its target, so the rename asks for
// RENAME_NOREPLACE. A file system that refuses the flag gets link() and
// unlink() instead (link never replaces either). One without hard links has
// the new name claimed first by an exclusive create, and the file renamed
// over that claim; where not even that is offered, the rename is refused
// with a reason that says so.
//
// On a file system that ignores letter case, "photo.jpg" names "photo.JPG"
// itself and the rename sees an existing target. When both names lead to the
// same file, the rename goes through a temporary name in the same folder, and
// the new spelling is checked afterwards. `notice` hears of the temporary name
// before the file takes it. A step that fails is taken back, so the file never
// stays under the temporary name; should taking it back fail too, the failure
// names both the temporary and the old name.
//
// `refusals`, where given, keeps the devices that refused the flag from one
// rename to the next.
void RenameWithoutReplacing(RenameSystemCalls& calls, const std::string& from,
                            const std::string& to, const TemporaryNameNotice& notice = {},
                            NoReplaceRefusals* refusals = nullptr);

}  // namespace tessaline::platform::posix
