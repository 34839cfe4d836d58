#include "rename/content_findings.h"

#include <utility>

namespace tessaline::rename {

void ContentFindings::Add(ContentVerdict verdict, std::string failure) {
  if (verdict.fit == ContentFit::Unreadable) m_failures[m_verdicts.size()] = std::move(failure);
  m_verdicts.push_back(verdict);
}

void ContentFindings::Look(platform::FileContent& content, const std::string& path) {
  std::string failure;
  const ContentVerdict verdict = m_rule->Look(content, path, failure);
  Add(verdict, std::move(failure));
}

std::optional<std::string_view> ContentFindings::NewExtension(std::size_t row) const {
  if (m_verdicts[row].fit != ContentFit::Differs) return std::nullopt;
  return std::string_view(TypeOf(row).extension);
}

std::string_view ContentFindings::Reason(std::size_t row) const {
  if (m_verdicts[row].fit == ContentFit::Unreadable) return m_failures.at(row);
  return KeptReason(m_verdicts[row].fit);
}

RenamePlan PlanByContent(platform::FileSystem& files, platform::Renamer& renamer,
                         platform::PackedStrings paths, const ContentFindings& findings,
                         const PlanProgress& progress, ClashRule clashes, FolderListings listings) {
  return PlanRenames(
      files, renamer, std::move(paths),
      [&findings](std::size_t row) { return findings.NewExtension(row); }, progress, clashes,
      listings);
}

}  // namespace tessaline::rename
