#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_content.h"

namespace tessaline::rename {

// How much of each file the content rule reads: the marks of nearly every
// known type lie within its first few kilobytes.
inline constexpr std::size_t kContentBytes = 4096;

// What a file's content says of its name.
enum class ContentFit : std::uint8_t {
  Fits,     // the extension suits the content
  Differs,  // the content calls for another extension
  // The name is kept, for one of these reasons.
  Empty,         // nothing to recognise
  Unrecognised,  // content of no known type
  NoExtension,   // a known type that has no extension of its own
  AllExtension,  // a name whose only dot comes first (.profile): the naming
                 // rule would replace all of it
  Link,          // a symbolic link: its target is not looked at
  NotAFile,      // a folder, a pipe, a device
  Unreadable,    // the file could not be read: a failure
};

// The words for a file kept for a reason ("content not recognised"); empty
// for Fits and Differs, and for Unreadable, whose words are the failure's.
std::string_view KeptReason(ContentFit fit);

// A type of content, as the shared MIME database describes it.
struct ContentType {
  std::string name;         // "image/jpeg"
  std::string description;  // "JPEG image"
  std::string extension;    // its usual extension, "jpg"; empty when it has none
};

inline constexpr std::uint32_t kNoContentType = UINT32_MAX;

struct ContentVerdict {
  ContentFit fit = ContentFit::Unrecognised;
  // What the content is (ContentRule::Type): for Fits, Differs and
  // NoExtension; kNoContentType otherwise.
  std::uint32_t type = kNoContentType;
};

// "holds a JPEG image": what a file holds, for a name that does not say so.
std::string HoldsText(const ContentType& type);

// The rule that tells whether a file's extension says what the file holds.
// The content's type comes from the file's first bytes, the name's from its
// extension, both through the shared MIME database. The name fits when the
// types are the same, when either inherits the other (a CSV table is plain
// text), or when the extension is one of the content type's own, letter case
// ignored (.JPEG for a JPEG). Otherwise the content's usual extension is the
// one to give, by the naming rule of a run.
class ContentRule {
 public:
  ContentRule();
  ~ContentRule();
  ContentRule(const ContentRule&) = delete;
  ContentRule& operator=(const ContentRule&) = delete;

  // The verdict on a file named `name` (without its folder) whose first
  // bytes (up to kContentBytes of them) are `start`.
  ContentVerdict Judge(std::string_view name, std::string_view start);

  // Reads the start of the file at `path` through `content` and judges it.
  // A file that cannot be read is Unreadable, with the failure's words in
  // `failure`.
  ContentVerdict Look(platform::FileContent& content, const std::string& path,
                      std::string& failure);
  // The same for the file at `path` as if it were named `name`: whether a
  // new name would fit what the file holds.
  ContentVerdict LookAs(platform::FileContent& content, const std::string& path,
                        std::string_view name, std::string& failure);

  // A type a verdict names; each type met is kept once.
  const ContentType& Type(std::uint32_t type) const;

 private:
  struct Database;
  std::unique_ptr<Database> m_database;
  std::unique_ptr<char[]> m_buffer;
};

}  // namespace tessaline::rename
