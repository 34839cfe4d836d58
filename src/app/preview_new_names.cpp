/*
 * Shows what Start Renaming would do with the list, before it runs. PlanListedRows reads the
 * list's paths into one packed buffer and works out the rename plan, yielding to the event loop as
 * it goes. NotePlan adds warnings the plan itself lacks: a folder that refuses renames, and a new
 * extension that is empty or starts with a dot. CountPlan and CountsLine summarise the result.
 * PreviewModel shows the plan through a RowFilter that can hide rows with no refusal or warning,
 * and appends content warnings learnt later by a ContentWarnings object. PreviewDialog joins the
 * model, the counts line, the filter box and Copy as Text.
 */
#include "app/preview_new_names.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QVBoxLayout>
#include <string_view>
#include <unordered_map>

#include "app/content_warnings.h"
#include "rename/new_name.h"
#include "rename/rename_run.h"

namespace tessaline::app {

namespace {

// As many rows as the plan takes between two turns of the event loop.
constexpr std::size_t kRowsBetweenYields = 256;

// The warning the new extension itself gives every renamed row; empty for
// none.
std::string_view ExtensionWarning(const PreviewNotes& notes) {
  // No recorded extension gives no warning. An empty one gives kEndsInDot and one starting with
  // '.' gives kTwoDots, and that same warning applies to every renamed row.
  if (!notes.newExtension) return {};
  if (notes.newExtension->empty()) return kEndsInDot;
  if (notes.newExtension->starts_with('.')) return kTwoDots;
  return {};
}

bool FolderDenies(const PreviewNotes& notes, std::size_t row) {
  // A row past the end of folderDenies counts as allowed. This includes every row when the vector
  // is empty because no FolderAccess was given.
  return row < notes.folderDenies.size() && notes.folderDenies[row];
}

bool Warns(const rename::RenamePlan& plan, const PreviewNotes& notes, std::size_t row) {
  // Only rows that will be renamed can warn; refused and unchanged rows never do, even in a
  // denying folder.
  return plan.Status(row) == rename::RowStatus::Rename &&
         (FolderDenies(notes, row) || !ExtensionWarning(notes).empty());
}

// The name part of a row's new path.
std::string_view NewName(const rename::PlannedRename& row) {
  // The name's offset in the old path is applied to the target, so the two are taken to share
  // their folder part.
  return row.target.substr(rename::NameStart(row.path));
}

}  // namespace

PreviewNotes NotePlan(const rename::RenamePlan& plan, const std::string& newExtension,
                      platform::FolderAccess* access) {
  PreviewNotes notes;
  notes.newExtension = newExtension;
  // Without a FolderAccess, folderDenies stays empty and no row is flagged.
  if (!access) return notes;
  // Sized to the whole plan, so the rows the loop skips read as false.
  notes.folderDenies.assign(plan.size(), false);
  // Rows mostly come folder by folder: the last folder's answer serves the
  // next row without a look-up, and each folder is asked about once.
  std::unordered_map<std::string, bool> denies;
  std::string lastFolder;
  bool lastDenies = false;
  bool any = false;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    if (plan.Status(i) != rename::RowStatus::Rename) continue;
    const std::string_view path = plan[i].path;
    const std::string_view folder = path.substr(0, rename::NameStart(path));
    // The any flag forces a look-up for the first renamed row, whose folder may be empty and so
    // equal the initial lastFolder.
    if (!any || folder != lastFolder) {
      lastFolder.assign(folder);
      // try_emplace calls MayRenameIn only for a folder not seen before. For rows in a/, b/ and
      // then a/ again, folder a is asked once.
      const auto [known, added] = denies.try_emplace(lastFolder, false);
      if (added) known->second = !access->MayRenameIn(lastFolder);
      lastDenies = known->second;
      any = true;
    }
    notes.folderDenies[i] = lastDenies;
  }
  return notes;
}

std::string RowWarnings(const rename::RenamePlan& plan, const PreviewNotes& notes,
                        std::size_t row) {
  std::string text;
  // A row that will not be renamed returns an empty string.
  if (plan.Status(row) != rename::RowStatus::Rename) return text;
  if (FolderDenies(notes, row)) text += kFolderDenies;
  if (const std::string_view extension = ExtensionWarning(notes); !extension.empty()) {
    // A denied folder together with an empty extension gives "the folder does not let you rename
    // files in it; the new names will end in a dot".
    if (!text.empty()) text += "; ";
    text += extension;
  }
  return text;
}

PreviewCounts CountPlan(const rename::RenamePlan& plan, const PreviewNotes& notes) {
  PreviewCounts counts;
  // Every status other than Rename and Unchanged counts as failing. Warned is a subset of renamed
  // and counts only the notes' warnings, not content ones.
  for (std::size_t i = 0; i < plan.size(); ++i) {
    switch (plan.Status(i)) {
      case rename::RowStatus::Rename:
        ++counts.renamed;
        if (Warns(plan, notes, i)) ++counts.warned;
        break;
      case rename::RowStatus::Unchanged:
        ++counts.unchanged;
        break;
      default:
        ++counts.failing;
        break;
    }
  }
  return counts;
}

QString CountsLine(const PreviewCounts& counts, const std::optional<std::string>& newExtension) {
  // Only the first part agrees in number. For example, 3 renamed, 1 unchanged, 0 failing and 2
  // warned give "3 files will be renamed, 1 unchanged, 0 will fail, 2 with a warning".
  const QString renamed = counts.renamed == 1
                              ? QStringLiteral("1 file will be renamed")
                              : QStringLiteral("%1 files will be renamed").arg(counts.renamed);
  QString line = QStringLiteral("%1, %2 unchanged, %3 will fail")
                     .arg(renamed)
                     .arg(counts.unchanged)
                     .arg(counts.failing);
  if (counts.warned > 0) line += QStringLiteral(", %1 with a warning").arg(counts.warned);
  if (!newExtension) return line;
  // Only nullopt drops the prefix; an empty extension still shows as New extension "": ….
  return QStringLiteral("New extension \"%1\": %2")
      .arg(QString::fromUtf8(newExtension->data(), static_cast<qsizetype>(newExtension->size())),
           line);
}

rename::RenamePlan PlanListedRows(platform::Services& services, std::string* newExtensionUsed) {
  // Busy from the first row on: no row can be removed during a yield, and a
  // row added then comes after the ones being read.
  services.pointer.Set(platform::kPointerWait);
  services.progressBar.SetText(kPreviewTitle);
  // The rows' lengths first, then the rows into a buffer that holds them
  // all: a buffer that grows as it fills is moved whole each time it doubles,
  // and that copying of every path read so far cannot stop to yield.
  const std::size_t count = services.list.RowCount();
  // The paths' total length, so Reserve below can allocate the buffer once.
  std::size_t bytes = 0;
  // List rows are numbered from 1, and the loop yields after rows 256, 512 and so on.
  for (std::size_t row = 1; row <= count; ++row) {
    bytes += services.list.RowText(row).size();
    if (row % kRowsBetweenYields == 0) services.eventLoop.Yield();
  }
  platform::PackedStrings paths;
  paths.Reserve(count, bytes);
  // The count taken above bounds this second pass, so a row added during a yield is not read.
  for (std::size_t row = 1; row <= count; ++row) {
    paths.Add(services.list.RowText(row));
    if (row % kRowsBetweenYields == 0) services.eventLoop.Yield();
  }
  // Read once the paths are in and before planning starts; any later edit to the box does not
  // reach this plan.
  const std::string newExtension = services.newExtension.Text();
  if (newExtensionUsed) *newExtensionUsed = newExtension;
  // For example, 50 of 200 rows done sets the bar to 25. Every call yields so that the window
  // stays responsive.
  const rename::PlanProgress progress = [&](std::size_t done, std::size_t total) {
    services.progressBar.SetValue(static_cast<double>(done) / static_cast<double>(total) * 100.0);
    services.eventLoop.Yield();
  };
  // Start Renaming takes the rows one by one: of two rows that clash, the
  // first is renamed and the later one then fails.
  rename::RenamePlan plan =
      rename::PlanRenames(services.files, services.renamer, std::move(paths), newExtension,
                          progress, rename::ClashRule::FirstInListOrder);
  // Puts back the progress bar text and the pointer set at the start.
  services.progressBar.SetValue(0);
  services.progressBar.SetText(std::string(rename::kProgressBarRestText));
  services.pointer.Set(platform::kPointerDefault);
  return plan;
}

PreviewModel::PreviewModel(rename::RenamePlan plan, PreviewNotes notes, const QPalette& palette,
                           QObject* parent)
    : QAbstractTableModel(parent),
      m_plan(std::move(plan)),
      m_notes(std::move(notes)),
      m_negative(NegativeColour(palette)),
      m_quiet(QuietColour(palette)),
      m_problemIcon(ProblemIcon()),
      m_warningIcon(WarningIcon()) {
  // The problem filter keeps rows that are refused or that warn by the notes. Content warnings are
  // not known yet, so a row that only gains one later is not in the filtered view.
  m_problems.Build(m_plan.size(), [&](std::size_t i) {
    return rename::IsRefused(m_plan.Status(i)) || Warns(m_plan, m_notes, i);
  });
}

std::size_t PreviewModel::PlanRow(int row) const { return m_problems.Row(row); }

int PreviewModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows.
  return parent.isValid() ? 0 : m_problems.Count();
}

QString PreviewModel::Warnings(std::size_t planRow) const {
  QString warnings = QString::fromStdString(RowWarnings(m_plan, m_notes, planRow));
  // Content warnings join only rows that will be renamed, after the notes' own warnings.
  if (m_warnings && m_plan.Status(planRow) == rename::RowStatus::Rename) {
    const QString content = m_warnings->For(planRow);
    if (!content.isEmpty()) {
      if (!warnings.isEmpty()) warnings += QStringLiteral("; ");
      warnings += content;
    }
  }
  return warnings;
}

int PreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant PreviewModel::data(const QModelIndex& index, int role) const {
  // Rejects an index that is invalid, out of range, from another model or with a parent.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const std::size_t planRow = PlanRow(index.row());
  const rename::PlannedRename row = m_plan[planRow];
  // Only refused rows count as a problem for the icon and the colour. A warned row gets the
  // warning icon and the default colour.
  const bool problem = rename::IsRefused(row.status);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
      switch (index.column()) {
        case FileColumn:
          return QString::fromUtf8(row.path);
        case NewNameColumn:
          return QString::fromUtf8(NewName(row));
        case ProblemColumn: {
          // A file's content is read when its row is first shown.
          const QString warnings = Warnings(planRow);
          // Without warnings, the column falls back to the status's ProblemText.
          if (warnings.isEmpty()) return QString::fromUtf8(rename::ProblemText(row.status));
          // Heard without the icon, a warning must say that it is one.
          if (role == Qt::AccessibleTextRole) return QStringLiteral("warning: ") + warnings;
          return warnings;
        }
      }
      return {};
    // The raw path and name bytes feed TableAsText. The Problem column has no bytes, so its
    // display text is copied instead.
    case kNameBytesRole:
      switch (index.column()) {
        case FileColumn:
          return QByteArray(row.path.data(), static_cast<qsizetype>(row.path.size()));
        case NewNameColumn: {
          const std::string_view name = NewName(row);
          return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
        }
      }
      return {};
    case Qt::DecorationRole:
      if (index.column() != ProblemColumn) return {};
      if (problem) return m_problemIcon;
      if (!Warnings(planRow).isEmpty()) return m_warningIcon;
      return {};
    case Qt::ForegroundRole:
      if (problem) return m_negative;
      // A renamed row without a refusal keeps the view's default text colour.
      if (row.status == rename::RowStatus::Unchanged) return m_quiet;
      return {};
  }
  return {};
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Vertical headers and other roles are left to the base class.
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
    case FileColumn:
      return QString::fromUtf8(kFileColumn);
    case NewNameColumn:
      return QString::fromUtf8(kNewNameColumn);
    case ProblemColumn:
      return QString::fromUtf8(kProblemColumn);
  }
  return {};
}

void PreviewModel::ShowOnlyProblems(bool only) {
  // Skips the reset when nothing changes, so views keep their selection and scroll position.
  if (only == m_problems.OnlyKept()) return;
  // The row count and the row mapping both change, hence a full reset rather than row insertions
  // or removals.
  beginResetModel();
  m_problems.ShowOnlyKept(only);
  endResetModel();
}

QString PreviewModel::AsText() const { return TableAsText(*this); }

void PreviewModel::SetContentWarnings(ContentWarnings* warnings) {
  m_warnings = warnings;
  // learnt does not say which rows changed, so the whole Problem column is marked changed.
  connect(warnings, &ContentWarnings::learnt, this, [this] {
    // An empty model has no valid index to name the range with.
    if (rowCount() > 0) {
      emit dataChanged(index(0, ProblemColumn), index(rowCount() - 1, ProblemColumn));
    }
  });
}

PreviewDialog::PreviewDialog(rename::RenamePlan plan, QWidget* parent)
    : PreviewDialog(std::move(plan), PreviewNotes{}, parent) {}

PreviewDialog::PreviewDialog(rename::RenamePlan plan, PreviewNotes notes, QWidget* parent,
                             platform::FileContent* content)
    : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(kPreviewTitle));
  setObjectName(QStringLiteral("PreviewDialog"));
  // Counted before the plan and notes are moved into the model.
  const PreviewCounts counts = CountPlan(plan, notes);
  // Copied for the same reason: the notes are moved on the next line.
  const std::optional<std::string> newExtension = notes.newExtension;
  m_model = new PreviewModel(std::move(plan), std::move(notes), palette(), this);
  // Parented to the dialog, so it lives as long as the model it feeds.
  if (content) m_model->SetContentWarnings(new ContentWarnings(m_model->Plan(), *content, this));

  m_counts = new QLabel(CountsLine(counts, newExtension), this);
  SetUpCountsLine(*m_counts);

  auto* stillAsks = new QLabel(QString::fromUtf8(kStillAsks), this);
  stillAsks->setWordWrap(true);

  m_table = new QTableView(this);
  m_table->setModel(m_model);
  SetUpResultTable(*m_table, QString::fromUtf8(kPreviewTitle),
                   {QString::fromUtf8(kFileColumn), QString::fromUtf8(kNewNameColumn),
                    QString::fromUtf8(kProblemColumn)},
                   {360, 200});

  m_onlyProblems = new QCheckBox(QString::fromUtf8(kOnlyProblems), this);
  // With no failing or warned rows, the filter would show an empty table, so the box starts
  // disabled. Warnings learnt from content later do not enable it.
  m_onlyProblems->setEnabled(counts.failing + counts.warned > 0);
  m_onlyProblems->setAccessibleName(m_onlyProblems->text());
  connect(m_onlyProblems, &QCheckBox::toggled, m_model, &PreviewModel::ShowOnlyProblems);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  m_close = buttons->button(QDialogButtonBox::Close);
  m_copy = buttons->addButton(QString::fromUtf8(kCopyAsText), QDialogButtonBox::ActionRole);
  // Enter closes the dialog wherever the focus is but on Copy as Text
  // itself: copying replaces what the user had on the clipboard.
  m_close->setDefault(true);
  for (QPushButton* button : {m_close, m_copy}) SetUpButton(*button);
  connect(m_copy, &QPushButton::clicked, this,
          [this] { QApplication::clipboard()->setText(m_model->AsText()); });
  // Close has the reject role, so the Close button and Escape both end here.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_counts);
  layout->addWidget(m_table, 1);
  layout->addWidget(stillAsks);
  layout->addWidget(m_onlyProblems);
  layout->addWidget(buttons);
  resize(820, 480);

  // The order the eye reads in: the counts, the rows, the choice, the buttons.
  setTabOrder(m_counts, m_table);
  setTabOrder(m_table, m_onlyProblems);
  setTabOrder(m_onlyProblems, m_copy);
  setTabOrder(m_copy, m_close);

  m_table->setFocus();
  // Selecting the first row gives keyboard users and screen readers a current row from the start.
  if (m_model->rowCount() > 0) m_table->selectRow(0);
}

}  // namespace tessaline::app
