#pragma once

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/result_table.h"
#include "platform/file_content.h"
#include "platform/folder_access.h"
#include "platform/services.h"
#include "rename/rename_plan.h"

namespace tessaline::app {

class ContentWarnings;

inline constexpr char kPreviewTitle[] = "Preview New Names";
inline constexpr char kPreviewCaption[] = "Preview New Names…";
inline constexpr char kFileColumn[] = "File";
inline constexpr char kNewNameColumn[] = "New Name";
inline constexpr char kProblemColumn[] = "Problem";
inline constexpr char kStillAsks[] =
    "Start Renaming will still ask about each failure as it meets it.";
inline constexpr char kOnlyProblems[] = "Show only rows with problems";
inline constexpr char kCopyAsText[] = "Copy as Text";
// What a row that will be renamed may hold in store for the user.
inline constexpr char kTwoDots[] = "the new names will have two dots";
inline constexpr char kEndsInDot[] = "the new names will end in a dot";
inline constexpr char kFolderDenies[] = "the folder does not let you rename files in it";

// What the preview tells beside the plan: the new extension it was worked
// out with, and which rows' folders do not let the user rename in them.
// Rows that will be renamed carry a warning (not a failure: the run does
// what the plan says) for such a folder, and for a new extension that
// begins with a dot or is empty.
struct PreviewNotes {
  std::optional<std::string> newExtension;
  std::vector<bool> folderDenies;  // by row; empty: none
};
PreviewNotes NotePlan(const rename::RenamePlan& plan, const std::string& newExtension,
                      platform::FolderAccess* access);
// The warnings of one row, "; " between two; empty for none.
std::string RowWarnings(const rename::RenamePlan& plan, const PreviewNotes& notes, std::size_t row);

// How many rows of a plan end which way, and how many of them warn (of
// what the notes tell; a warning of a file's content is learnt later).
struct PreviewCounts {
  std::size_t renamed = 0;
  std::size_t unchanged = 0;
  std::size_t failing = 0;
  std::size_t warned = 0;
};
PreviewCounts CountPlan(const rename::RenamePlan& plan, const PreviewNotes& notes = {});
// "N files will be renamed, M unchanged, K will fail", with ", W with a
// warning" when any warns, and with the extension first when it is known:
// New extension "csv": ...
QString CountsLine(const PreviewCounts& counts,
                   const std::optional<std::string>& newExtension = std::nullopt);

// The list's rows and the new extension as they are now, worked out by the
// same plan as the batch mode's but with clashes settled in list order as
// Start Renaming meets them, with the progress bar showing how far it
// has come and the window kept alive between steps. Changes nothing.
// `newExtension`, when given, receives the extension the plan used: the box
// may change while the plan is worked out.
rename::RenamePlan PlanListedRows(platform::Services& services,
                                  std::string* newExtension = nullptr);

// The rows of a plan, one table row each in list order, or only the rows
// with a problem.
class PreviewModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { FileColumn, NewNameColumn, ProblemColumn, ColumnCount };

  PreviewModel(rename::RenamePlan plan, PreviewNotes notes, const QPalette& palette,
               QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  void ShowOnlyProblems(bool only);
  // Warns too, in the Problem column of a row to be renamed, when the new
  // extension does not fit what the file holds.
  void SetContentWarnings(ContentWarnings* warnings);
  const rename::RenamePlan& Plan() const { return m_plan; }
  const PreviewNotes& Notes() const { return m_notes; }
  // The rows shown, one line each, the columns parted by tabs; a name that
  // holds a tab, a line break or anything else a line cannot show is
  // quoted as the batch mode's lines quote it.
  QString AsText() const;

 private:
  std::size_t PlanRow(int row) const;
  // The row's warnings, "; " between two: the notes' and its content's.
  QString Warnings(std::size_t planRow) const;

  rename::RenamePlan m_plan;
  PreviewNotes m_notes;
  RowFilter m_problems;
  ContentWarnings* m_warnings = nullptr;
  QColor m_negative;
  QColor m_quiet;
  QIcon m_problemIcon;
  QIcon m_warningIcon;
};

// "Preview New Names": what Start Renaming would do with each row, before
// it runs. Changes nothing on disk or in the list.
class PreviewDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PreviewDialog(rename::RenamePlan plan, QWidget* parent = nullptr);
  // With `content`, a row whose new extension does not fit what its file
  // holds is warned of as well.
  PreviewDialog(rename::RenamePlan plan, PreviewNotes notes, QWidget* parent = nullptr,
                platform::FileContent* content = nullptr);

  QTableView* Table() const { return m_table; }
  PreviewModel* Model() const { return m_model; }
  QLabel* Counts() const { return m_counts; }
  QCheckBox* OnlyProblems() const { return m_onlyProblems; }
  QPushButton* CopyButton() const { return m_copy; }
  QPushButton* CloseButton() const { return m_close; }

 private:
  PreviewModel* m_model = nullptr;
  QTableView* m_table = nullptr;
  QLabel* m_counts = nullptr;
  QCheckBox* m_onlyProblems = nullptr;
  QPushButton* m_copy = nullptr;
  QPushButton* m_close = nullptr;
};

}  // namespace tessaline::app
