#include "rename/content_rule.h"

#include <QByteArray>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "platform/failure.h"
#include "rename/new_name.h"

namespace tessaline::rename {

namespace {

constexpr std::string_view kEmptyText = "empty file";
constexpr std::string_view kUnrecognisedText = "content not recognised";
constexpr std::string_view kNoExtensionText = "its type has no extension";
constexpr std::string_view kAllExtensionText = "the name is all extension";
constexpr std::string_view kLinkText = "a symbolic link";
constexpr std::string_view kNotAFileText = "not a regular file";

// Whether a word is said with a vowel first: by its letter for a word of
// capitals, said letter by letter (an MP3, an SVG, a JPEG), else by its
// first letter (an archive, a plain text).
bool SaidWithVowelFirst(std::string_view word) {
  if (word.empty()) return false;
  bool capitals = word.size() > 1;
  for (const char c : word) {
    if (c >= 'a' && c <= 'z') capitals = false;
  }
  const char first = word.front();
  const std::string_view vowels = capitals ? "AEFHILMNORSX" : "AEIOUaeiou";
  return vowels.find(first) != std::string_view::npos;
}

}  // namespace

std::string_view KeptReason(ContentFit fit) {
  switch (fit) {
    case ContentFit::Empty:
      return kEmptyText;
    case ContentFit::Unrecognised:
      return kUnrecognisedText;
    case ContentFit::NoExtension:
      return kNoExtensionText;
    case ContentFit::AllExtension:
      return kAllExtensionText;
    case ContentFit::Link:
      return kLinkText;
    case ContentFit::NotAFile:
      return kNotAFileText;
    case ContentFit::Fits:
    case ContentFit::Differs:
    case ContentFit::Unreadable:
      break;
  }
  return {};
}

std::string HoldsText(const ContentType& type) {
  const std::string_view description = type.description;
  const std::string_view firstWord = description.substr(0, description.find(' '));
  return std::string(SaidWithVowelFirst(firstWord) ? "holds an " : "holds a ") + type.description;
}

// The database, and what the rule has learnt of each type it met: types
// are few, files many.
struct ContentRule::Database {
  struct Known {
    ContentType type;
    QMimeType mime;
    QStringList suffixes;
  };

  QMimeDatabase mimes;
  std::vector<Known> known;
  std::map<QString, std::uint32_t> byName;

  std::uint32_t Intern(const QMimeType& mime) {
    const auto [at, added] = byName.try_emplace(mime.name(), std::uint32_t(known.size()));
    if (added) {
      known.push_back({{mime.name().toStdString(), mime.comment().toStdString(),
                        mime.preferredSuffix().toStdString()},
                       mime,
                       mime.suffixes()});
    }
    return at->second;
  }
};

ContentRule::ContentRule()
    : m_database(std::make_unique<Database>()), m_buffer(std::make_unique<char[]>(kContentBytes)) {}

ContentRule::~ContentRule() = default;

const ContentType& ContentRule::Type(std::uint32_t type) const {
  return m_database->known[type].type;
}

ContentVerdict ContentRule::Judge(std::string_view name, std::string_view start) {
  if (start.empty()) return {ContentFit::Empty};
  Database& db = *m_database;
  const QMimeType content = db.mimes.mimeTypeForData(
      QByteArray::fromRawData(start.data(), static_cast<qsizetype>(start.size())));
  // The database's answer for bytes it does not know is its default type.
  if (!content.isValid() || content.isDefault()) return {ContentFit::Unrecognised};
  const std::uint32_t type = db.Intern(content);
  const Database::Known& known = db.known[type];

  // The extension as the naming rule sees it: after the last dot.
  const std::string_view::size_type dot = name.rfind('.');
  const QString extension = dot == std::string_view::npos
                                ? QString()
                                : QString::fromUtf8(name.substr(dot + 1).data(),
                                                    static_cast<qsizetype>(name.size() - dot - 1));
  if (!extension.isEmpty() && known.suffixes.contains(extension, Qt::CaseInsensitive)) {
    return {ContentFit::Fits, type};
  }
  const QList<QMimeType> implied = db.mimes.mimeTypesForFileName(
      QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  for (const QMimeType& byName : implied) {
    // Every type of file inherits the default one, which says nothing.
    if (byName.isDefault()) continue;
    if (byName == content || byName.inherits(content.name()) || content.inherits(byName.name())) {
      return {ContentFit::Fits, type};
    }
  }
  if (dot == 0) return {ContentFit::AllExtension, type};
  if (known.type.extension.empty()) return {ContentFit::NoExtension, type};
  return {ContentFit::Differs, type};
}

ContentVerdict ContentRule::Look(platform::FileContent& content, const std::string& path,
                                 std::string& failure) {
  return LookAs(content, path, std::string_view(path).substr(NameStart(path)), failure);
}

ContentVerdict ContentRule::LookAs(platform::FileContent& content, const std::string& path,
                                   std::string_view name, std::string& failure) {
  platform::FileStart start;
  try {
    start = content.ReadStart(path, m_buffer.get(), kContentBytes);
  } catch (...) {
    failure = platform::DescribeCurrentException();
    return {ContentFit::Unreadable};
  }
  switch (start.kind) {
    case platform::FileStart::Kind::Link:
      return {ContentFit::Link};
    case platform::FileStart::Kind::Other:
      return {ContentFit::NotAFile};
    case platform::FileStart::Kind::File:
      break;
  }
  return Judge(name, std::string_view(m_buffer.get(), start.size));
}

}  // namespace tessaline::rename
