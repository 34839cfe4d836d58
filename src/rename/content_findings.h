#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_content.h"
#include "platform/files.h"
#include "platform/packed_strings.h"
#include "platform/renamer.h"
#include "rename/content_rule.h"
#include "rename/rename_plan.h"

namespace tessaline::rename {

// What the content of each listed file said, row by row in list order: the
// window's dialog and the batch mode read the same findings, and plan from
// them the same way.
class ContentFindings {
 public:
  ContentFindings() : m_rule(std::make_unique<ContentRule>()) {}

  // The rule that judges each file; the types of the verdicts are its.
  ContentRule& Rule() { return *m_rule; }

  // The next row's verdict, with the failure's words for an Unreadable one.
  void Add(ContentVerdict verdict, std::string failure = {});
  // The next row: the file at `path`, read through `content` and judged.
  void Look(platform::FileContent& content, const std::string& path);

  std::size_t size() const { return m_verdicts.size(); }
  const ContentVerdict& operator[](std::size_t row) const { return m_verdicts[row]; }
  // What the content of a row is; only for a verdict that names a type.
  const ContentType& TypeOf(std::size_t row) const { return m_rule->Type(m_verdicts[row].type); }

  // The extension the row's content calls for, or nothing when its name is
  // kept: it fits, or the file is kept for a reason.
  std::optional<std::string_view> NewExtension(std::size_t row) const;
  // Why the row keeps its name although its content was not found to fit:
  // the rule's words, or the failure's for a file that could not be read.
  // Empty for a row whose name fits or changes.
  std::string_view Reason(std::size_t row) const;

 private:
  std::unique_ptr<ContentRule> m_rule;
  std::vector<ContentVerdict> m_verdicts;
  // Failures are few: kept by row.
  std::map<std::size_t, std::string> m_failures;
};

// The plan of a fix by content: each row's new path made from the extension
// its content calls for (ContentFindings::NewExtension), by the naming rule,
// with every check of a plan; rows whose names are kept are Unchanged.
// `findings` holds one verdict for each path.
RenamePlan PlanByContent(platform::FileSystem& files, platform::Renamer& renamer,
                         platform::PackedStrings paths, const ContentFindings& findings,
                         const PlanProgress& progress = {},
                         ClashRule clashes = ClashRule::RefuseAll,
                         FolderListings listings = FolderListings::Read);

}  // namespace tessaline::rename
