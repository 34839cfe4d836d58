#pragma once

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/preview_new_names.h"
#include "app/result_table.h"
#include "platform/file_content.h"
#include "platform/packed_strings.h"
#include "platform/services.h"
#include "rename/content_findings.h"
#include "rename/rename_plan.h"

namespace tessaline::app {

inline constexpr char kFixTitle[] = "Fix Extensions From Content";
inline constexpr char kFixCaption[] = "Fix Extensions From Content…";
inline constexpr char kContentColumn[] = "Content";
inline constexpr char kRenameCaption[] = "Rename";
inline constexpr char kOnlyMisfits[] = "Show only files whose name does not fit";
inline constexpr char kFixRenames[] =
    "Rename gives the files shown their new names, reporting each failure as it meets it; "
    "Ctrl+Z in the window takes them back.";

// "Reading what the files hold: N of M".
QString ReadingLine(std::size_t done, std::size_t total);

// The rows of the list as they are now, read with the window kept alive.
platform::PackedStrings ListedPaths(platform::Services& services);

// The listed files row by row in list order: what each holds, the name it
// would get, and what stands in the way. Filled as the files are read; the
// new names' checks come once every file has been read.
class ContentFixModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { FileColumn, ContentColumn, NewNameColumn, ProblemColumn, ColumnCount };

  ContentFixModel(platform::PackedStrings paths, const QPalette& palette,
                  QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  std::size_t Listed() const { return m_paths.Count(); }
  std::size_t Read() const { return m_findings.size(); }
  // Reads the next files through `content` until `more()` says stop or
  // every file is read; the rows read are shown at once.
  template <class More>
  void ReadMore(platform::FileContent& content, More more) {
    const std::size_t first = Read();
    std::string path;
    while (Read() < Listed() && more()) {
      path.assign(m_paths.At(Read()));
      m_findings.Look(content, path);
    }
    ShowRead(first, Read());
  }
  // The paths, to be planned once every file is read.
  const platform::PackedStrings& Paths() const { return m_paths; }
  const rename::ContentFindings& Findings() const { return m_findings; }

  // The checked plan: the model shows it from now on.
  void SetPlan(rename::RenamePlan plan);
  const rename::RenamePlan* Plan() const { return m_plan ? &*m_plan : nullptr; }
  PreviewCounts Counts() const;

  // Only the files whose name does not fit what they hold, once planned.
  void ShowOnlyMisfits(bool only);
  // The list's rows the table shows, in list order.
  std::vector<std::size_t> ShownRows() const;
  // The rows shown, one line each, the columns parted by tabs, names quoted
  // as Preview New Names quotes them.
  QString AsText() const { return TableAsText(*this); }

 private:
  void ShowRead(std::size_t first, std::size_t end);
  bool Failing(std::size_t row) const;
  // The new name's bytes; the name itself where nothing is known of it yet.
  std::string NewNameBytes(std::size_t row) const;
  QString Problem(std::size_t row) const;

  platform::PackedStrings m_paths;
  rename::ContentFindings m_findings;
  std::optional<rename::RenamePlan> m_plan;
  RowFilter m_misfits;
  QColor m_negative;
  QColor m_quiet;
  QIcon m_problemIcon;
};

// "Fix Extensions From Content": what each listed file holds, and the new
// name of each whose extension does not say so. Changes nothing itself:
// Rename closes it (Accepted) with the rows to rename, which the window's
// run by content then carries out.
class ContentFixDialog : public QDialog {
  Q_OBJECT

 public:
  // Reads the files through `content` a few at a time between turns of the
  // event loop, then checks the new names as the preview does, yielding
  // through `services.eventLoop`.
  ContentFixDialog(platform::Services& services, platform::FileContent& content,
                   platform::PackedStrings paths, QWidget* parent = nullptr);

  QTableView* Table() const { return m_table; }
  ContentFixModel* Model() const { return m_model; }
  QLabel* Counts() const { return m_counts; }
  QProgressBar* Progress() const { return m_progress; }
  QCheckBox* OnlyMisfits() const { return m_onlyMisfits; }
  QPushButton* RenameButton() const { return m_rename; }
  QPushButton* CopyButton() const { return m_copy; }
  QPushButton* CloseButton() const { return m_close; }
  // Whether every file is read and the plan checked.
  bool Ready() const { return m_model->Plan() != nullptr; }

  // After Rename: the plan shown, and the rows it showed, in list order.
  const rename::RenamePlan& Plan() const { return *m_model->Plan(); }
  const std::vector<std::size_t>& RowsToRename() const { return m_rowsToRename; }

 signals:
  // Every file is read and the plan checked.
  void ready();

 protected:
  void done(int result) override;

 private:
  void ReadSome();
  void CheckPlan();
  void UpdateButtons();

  platform::Services& m_services;
  platform::FileContent& m_content;
  ContentFixModel* m_model = nullptr;
  QTableView* m_table = nullptr;
  QLabel* m_counts = nullptr;
  QProgressBar* m_progress = nullptr;
  QCheckBox* m_onlyMisfits = nullptr;
  QPushButton* m_rename = nullptr;
  QPushButton* m_copy = nullptr;
  QPushButton* m_close = nullptr;
  QTimer m_reader;
  bool m_closed = false;
  std::vector<std::size_t> m_rowsToRename;
};

}  // namespace tessaline::app
