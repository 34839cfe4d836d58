#pragma once

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <cstddef>
#include <string>
#include <vector>

#include "app/result_table.h"
#include "platform/file_content.h"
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

// How many rows of a plan end which way.
struct PreviewCounts {
  std::size_t renamed = 0;
  std::size_t unchanged = 0;
  std::size_t failing = 0;
};
PreviewCounts CountPlan(const rename::RenamePlan& plan);
// "N files will be renamed, M unchanged, K will fail".
QString CountsLine(const PreviewCounts& counts);

// The list's rows and the new extension as they are now, worked out by the
// same plan as the batch mode's but with clashes settled in list order as
// Start Renaming meets them, with the progress bar showing how far it
// has come and the window kept alive between steps. Changes nothing.
rename::RenamePlan PlanListedRows(platform::Services& services);

// The rows of a plan, one table row each in list order, or only the rows
// with a problem.
class PreviewModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { FileColumn, NewNameColumn, ProblemColumn, ColumnCount };

  PreviewModel(rename::RenamePlan plan, const QPalette& palette, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  void ShowOnlyProblems(bool only);
  // Warns, in the Problem column of a row to be renamed, when the new
  // extension does not fit what the file holds.
  void SetContentWarnings(ContentWarnings* warnings);
  const rename::RenamePlan& Plan() const { return m_plan; }
  // The rows shown, one line each, the columns parted by tabs.
  QString AsText() const;

 private:
  std::size_t PlanRow(int row) const;

  rename::RenamePlan m_plan;
  RowFilter m_problems;
  ContentWarnings* m_warnings = nullptr;
  QColor m_negative;
  QColor m_quiet;
  QIcon m_problemIcon;
};

// "Preview New Names": what Start Renaming would do with each row, before
// it runs. Changes nothing on disk or in the list.
class PreviewDialog : public QDialog {
  Q_OBJECT

 public:
  // With `content`, a row whose new extension does not fit what its file
  // holds is warned of.
  explicit PreviewDialog(rename::RenamePlan plan, QWidget* parent = nullptr,
                         platform::FileContent* content = nullptr);

  QTableView* Table() const { return m_table; }
  PreviewModel* Model() const { return m_model; }
  QLabel* Counts() const { return m_counts; }
  QCheckBox* OnlyProblems() const { return m_onlyProblems; }
  QPushButton* CopyButton() const { return m_copy; }

 private:
  PreviewModel* m_model = nullptr;
  QTableView* m_table = nullptr;
  QLabel* m_counts = nullptr;
  QCheckBox* m_onlyProblems = nullptr;
  QPushButton* m_copy = nullptr;
};

}  // namespace tessaline::app
