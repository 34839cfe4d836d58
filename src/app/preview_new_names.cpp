#include "app/preview_new_names.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QStyle>
#include <QVBoxLayout>

#include "app/content_warnings.h"
#include "rename/new_name.h"
#include "rename/rename_run.h"

namespace tessaline::app {

namespace {

// As many rows as the plan takes between two turns of the event loop.
constexpr std::size_t kRowsBetweenYields = 256;

}  // namespace

PreviewCounts CountPlan(const rename::RenamePlan& plan) {
  PreviewCounts counts;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    switch (plan.Status(i)) {
      case rename::RowStatus::Rename:
        ++counts.renamed;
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

QString CountsLine(const PreviewCounts& counts) {
  const QString renamed = counts.renamed == 1
                              ? QStringLiteral("1 file will be renamed")
                              : QStringLiteral("%1 files will be renamed").arg(counts.renamed);
  return QStringLiteral("%1, %2 unchanged, %3 will fail")
      .arg(renamed)
      .arg(counts.unchanged)
      .arg(counts.failing);
}

rename::RenamePlan PlanListedRows(platform::Services& services) {
  // Busy from the first row on: no row can be removed during a yield, and a
  // row added then comes after the ones being read.
  services.pointer.Set(platform::kPointerWait);
  services.progressBar.SetText(kPreviewTitle);
  // The rows' lengths first, then the rows into a buffer that holds them
  // all: a buffer that grows as it fills is moved whole each time it doubles,
  // and that copying of every path read so far cannot stop to yield.
  const std::size_t count = services.list.RowCount();
  std::size_t bytes = 0;
  for (std::size_t row = 1; row <= count; ++row) {
    bytes += services.list.RowText(row).size();
    if (row % kRowsBetweenYields == 0) services.eventLoop.Yield();
  }
  platform::PackedStrings paths;
  paths.Reserve(count, bytes);
  for (std::size_t row = 1; row <= count; ++row) {
    paths.Add(services.list.RowText(row));
    if (row % kRowsBetweenYields == 0) services.eventLoop.Yield();
  }
  const std::string newExtension = services.newExtension.Text();
  const rename::PlanProgress progress = [&](std::size_t done, std::size_t total) {
    services.progressBar.SetValue(static_cast<double>(done) / static_cast<double>(total) * 100.0);
    services.eventLoop.Yield();
  };
  // Start Renaming takes the rows one by one: of two rows that clash, the
  // first is renamed and the later one then fails.
  rename::RenamePlan plan =
      rename::PlanRenames(services.files, services.renamer, std::move(paths), newExtension,
                          progress, rename::ClashRule::FirstInListOrder);
  services.progressBar.SetValue(0);
  services.progressBar.SetText(std::string(rename::kProgressBarRestText));
  services.pointer.Set(platform::kPointerDefault);
  return plan;
}

PreviewModel::PreviewModel(rename::RenamePlan plan, const QPalette& palette, QObject* parent)
    : QAbstractTableModel(parent),
      m_plan(std::move(plan)),
      m_negative(NegativeColour(palette)),
      m_quiet(QuietColour(palette)) {
  m_problems.Build(m_plan.size(),
                   [&](std::size_t i) { return rename::IsRefused(m_plan.Status(i)); });
  if (QApplication::style()) {
    m_problemIcon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
  }
}

std::size_t PreviewModel::PlanRow(int row) const { return m_problems.Row(row); }

int PreviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_problems.Count();
}

int PreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant PreviewModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const std::size_t planRow = PlanRow(index.row());
  const rename::PlannedRename row = m_plan[planRow];
  const bool problem = rename::IsRefused(row.status);
  const bool warned =
      m_warnings && index.column() == ProblemColumn && row.status == rename::RowStatus::Rename;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
      switch (index.column()) {
        case FileColumn:
          return QString::fromUtf8(row.path);
        case NewNameColumn:
          return QString::fromUtf8(row.target.substr(rename::NameStart(row.path)));
        case ProblemColumn:
          if (warned) return m_warnings->For(planRow);
          return QString::fromUtf8(rename::ProblemText(row.status));
      }
      return {};
    case Qt::DecorationRole:
      if (problem && index.column() == ProblemColumn) return m_problemIcon;
      if (warned && !m_warnings->For(planRow).isEmpty()) return m_problemIcon;
      return {};
    case Qt::ForegroundRole:
      if (problem) return m_negative;
      if (row.status == rename::RowStatus::Unchanged) return m_quiet;
      return {};
  }
  return {};
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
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
  if (only == m_problems.OnlyKept()) return;
  beginResetModel();
  m_problems.ShowOnlyKept(only);
  endResetModel();
}

QString PreviewModel::AsText() const { return TableAsText(*this); }

void PreviewModel::SetContentWarnings(ContentWarnings* warnings) {
  m_warnings = warnings;
  connect(warnings, &ContentWarnings::learnt, this, [this] {
    if (rowCount() > 0)
      emit dataChanged(index(0, ProblemColumn), index(rowCount() - 1, ProblemColumn));
  });
}

PreviewDialog::PreviewDialog(rename::RenamePlan plan, QWidget* parent,
                             platform::FileContent* content)
    : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(kPreviewTitle));
  setObjectName(QStringLiteral("PreviewDialog"));
  const PreviewCounts counts = CountPlan(plan);
  m_model = new PreviewModel(std::move(plan), palette(), this);
  if (content) m_model->SetContentWarnings(new ContentWarnings(m_model->Plan(), *content, this));

  m_counts = new QLabel(CountsLine(counts), this);
  m_counts->setAccessibleName(m_counts->text());
  m_counts->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* stillAsks = new QLabel(QString::fromUtf8(kStillAsks), this);
  stillAsks->setWordWrap(true);

  m_table = new QTableView(this);
  m_table->setModel(m_model);
  SetUpResultTable(*m_table, QString::fromUtf8(kPreviewTitle),
                   {QString::fromUtf8(kFileColumn), QString::fromUtf8(kNewNameColumn),
                    QString::fromUtf8(kProblemColumn)},
                   {360, 200});

  m_onlyProblems = new QCheckBox(QString::fromUtf8(kOnlyProblems), this);
  m_onlyProblems->setEnabled(counts.failing > 0);
  connect(m_onlyProblems, &QCheckBox::toggled, m_model, &PreviewModel::ShowOnlyProblems);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  m_copy = buttons->addButton(QString::fromUtf8(kCopyAsText), QDialogButtonBox::ActionRole);
  connect(m_copy, &QPushButton::clicked, this,
          [this] { QApplication::clipboard()->setText(m_model->AsText()); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_counts);
  layout->addWidget(m_table, 1);
  layout->addWidget(stillAsks);
  layout->addWidget(m_onlyProblems);
  layout->addWidget(buttons);
  resize(820, 480);

  m_table->setFocus();
  if (m_model->rowCount() > 0) m_table->selectRow(0);
}

}  // namespace tessaline::app
