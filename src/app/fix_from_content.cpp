#include "app/fix_from_content.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QVBoxLayout>
#include <chrono>

#include "rename/new_name.h"
#include "rename/rename_run.h"

namespace tessaline::app {

namespace {

using Clock = std::chrono::steady_clock;

// How long the files are read between two turns of the event loop: well
// inside a frame, so that the table scrolls and the dialog answers while the
// files of a long list are read.
constexpr std::chrono::milliseconds kReadingSlice{12};

// As many rows as are read from the list between two turns of the event loop.
constexpr std::size_t kRowsBetweenYields = 256;

// Thrown through the plan's checks when the dialog is closed meanwhile.
struct Closed {};

}  // namespace

QString ReadingLine(std::size_t done, std::size_t total) {
  return QStringLiteral("Reading what the files hold: %1 of %2").arg(done).arg(total);
}

platform::PackedStrings ListedPaths(platform::Services& services) {
  // Busy while the rows are read: no row can be removed during a yield.
  services.pointer.Set(platform::kPointerWait);
  // The rows' lengths first, then the rows into a buffer that holds them
  // all, which then never moves while it fills.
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
  services.pointer.Set(platform::kPointerDefault);
  return paths;
}

ContentFixModel::ContentFixModel(platform::PackedStrings paths, const QPalette& palette,
                                 QObject* parent)
    : QAbstractTableModel(parent),
      m_paths(std::move(paths)),
      m_negative(NegativeColour(palette)),
      m_quiet(QuietColour(palette)),
      m_problemIcon(ProblemIcon()) {
  m_misfits.Build(m_paths.Count(), [](std::size_t) { return false; });
}

int ContentFixModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_misfits.Count();
}

int ContentFixModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

void ContentFixModel::ShowRead(std::size_t first, std::size_t end) {
  if (end <= first) return;
  emit dataChanged(index(static_cast<int>(first), ContentColumn),
                   index(static_cast<int>(end - 1), ProblemColumn));
}

bool ContentFixModel::Failing(std::size_t row) const {
  if (row >= Read()) return false;
  if (m_findings[row].fit == rename::ContentFit::Unreadable) return true;
  return m_plan && rename::IsRefused(m_plan->Status(row));
}

std::string ContentFixModel::NewNameBytes(std::size_t row) const {
  const std::string_view path = m_paths.At(row);
  const std::size_t nameStart = rename::NameStart(path);
  if (m_plan) return std::string((*m_plan)[row].target.substr(nameStart));
  std::string name;
  if (row >= Read()) return name;
  if (const std::optional<std::string_view> extension = m_findings.NewExtension(row)) {
    rename::AppendReplacedExtension(name, path.substr(nameStart), *extension);
  } else {
    name = path.substr(nameStart);
  }
  return name;
}

QString ContentFixModel::Problem(std::size_t row) const {
  if (row >= Read()) return {};
  const std::string_view reason = m_findings.Reason(row);
  if (!reason.empty()) return QString::fromUtf8(reason);
  if (m_plan) return QString::fromUtf8(rename::ProblemText(m_plan->Status(row)));
  if (m_findings[row].fit == rename::ContentFit::Fits) {
    return QString::fromUtf8(rename::kUnchangedText);
  }
  return {};
}

QVariant ContentFixModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const std::size_t row = m_misfits.Row(index.row());
  const bool read = row < Read();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
      switch (index.column()) {
        case FileColumn:
          return QString::fromUtf8(m_paths.At(row));
        case ContentColumn:
          if (!read || m_findings[row].type == rename::kNoContentType) return QString();
          return QString::fromStdString(m_findings.TypeOf(row).description);
        case NewNameColumn:
          return QString::fromStdString(NewNameBytes(row));
        case ProblemColumn:
          return Problem(row);
      }
      return {};
    case kNameBytesRole:
      switch (index.column()) {
        case FileColumn: {
          const std::string_view path = m_paths.At(row);
          return QByteArray(path.data(), static_cast<qsizetype>(path.size()));
        }
        case NewNameColumn:
          return QByteArray::fromStdString(NewNameBytes(row));
      }
      return {};
    case Qt::DecorationRole:
      if (index.column() == ProblemColumn && Failing(row)) return m_problemIcon;
      return {};
    case Qt::ForegroundRole:
      if (Failing(row)) return m_negative;
      if (read && !m_findings.NewExtension(row)) return m_quiet;
      return {};
  }
  return {};
}

QVariant ContentFixModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
    case FileColumn:
      return QString::fromUtf8(kFileColumn);
    case ContentColumn:
      return QString::fromUtf8(kContentColumn);
    case NewNameColumn:
      return QString::fromUtf8(kNewNameColumn);
    case ProblemColumn:
      return QString::fromUtf8(kProblemColumn);
  }
  return {};
}

void ContentFixModel::SetPlan(rename::RenamePlan plan) {
  m_plan = std::move(plan);
  m_misfits.Build(m_paths.Count(),
                  [&](std::size_t row) { return m_findings[row].fit != rename::ContentFit::Fits; });
  if (rowCount() > 0) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
  }
}

PreviewCounts ContentFixModel::Counts() const {
  PreviewCounts counts;
  for (std::size_t row = 0; row < Read(); ++row) {
    if (Failing(row)) {
      ++counts.failing;
    } else if (m_plan && m_plan->Status(row) == rename::RowStatus::Rename) {
      ++counts.renamed;
    } else {
      ++counts.unchanged;
    }
  }
  return counts;
}

void ContentFixModel::ShowOnlyMisfits(bool only) {
  if (!m_plan || only == m_misfits.OnlyKept()) return;
  beginResetModel();
  m_misfits.ShowOnlyKept(only);
  endResetModel();
}

std::vector<std::size_t> ContentFixModel::ShownRows() const {
  std::vector<std::size_t> rows;
  rows.reserve(static_cast<std::size_t>(rowCount()));
  for (int shown = 0; shown < rowCount(); ++shown) rows.push_back(m_misfits.Row(shown));
  return rows;
}

ContentFixDialog::ContentFixDialog(platform::Services& services, platform::FileContent& content,
                                   platform::PackedStrings paths, QWidget* parent)
    : QDialog(parent), m_services(services), m_content(content) {
  setWindowTitle(QString::fromUtf8(kFixTitle));
  setObjectName(QStringLiteral("ContentFixDialog"));
  m_model = new ContentFixModel(std::move(paths), palette(), this);

  m_counts = new QLabel(ReadingLine(0, m_model->Listed()), this);
  SetUpCountsLine(*m_counts);
  m_progress = new QProgressBar(this);
  m_progress->setRange(0, 1000);
  m_progress->setValue(0);
  m_progress->setTextVisible(false);
  m_progress->setMaximumHeight(m_counts->sizeHint().height() / 2 + 2);
  m_progress->setAccessibleName(QString::fromUtf8(kFixTitle));

  m_table = new QTableView(this);
  m_table->setModel(m_model);
  SetUpResultTable(*m_table, QString::fromUtf8(kFixTitle),
                   {QString::fromUtf8(kFileColumn), QString::fromUtf8(kContentColumn),
                    QString::fromUtf8(kNewNameColumn), QString::fromUtf8(kProblemColumn)},
                   {320, 150, 180});

  auto* renames = new QLabel(QString::fromUtf8(kFixRenames), this);
  renames->setWordWrap(true);

  m_onlyMisfits = new QCheckBox(QString::fromUtf8(kOnlyMisfits), this);
  m_onlyMisfits->setAccessibleName(m_onlyMisfits->text());
  m_onlyMisfits->setEnabled(false);
  connect(m_onlyMisfits, &QCheckBox::toggled, this, [this](bool only) {
    m_model->ShowOnlyMisfits(only);
    if (m_model->rowCount() > 0) m_table->selectRow(0);
    UpdateButtons();
  });

  // Close is added last: Qt's box then stands before its buttons in the
  // focus chain, as the stand-in for the first of them, and Tab from Copy
  // as Text goes on to Close instead of back to Rename.
  auto* buttons = new QDialogButtonBox(this);
  m_rename = buttons->addButton(QString::fromUtf8(kRenameCaption), QDialogButtonBox::ActionRole);
  m_copy = buttons->addButton(QString::fromUtf8(kCopyAsText), QDialogButtonBox::ActionRole);
  m_close = buttons->addButton(QDialogButtonBox::Close);
  // Enter closes: renaming takes a deliberate press of Rename, and copying
  // replaces what the user had on the clipboard.
  for (QPushButton* button : {m_rename, m_copy}) {
    button->setAutoDefault(false);
    button->setEnabled(false);
  }
  m_close->setDefault(true);
  for (QPushButton* button : {m_rename, m_copy, m_close}) SetUpButton(*button);
  connect(m_copy, &QPushButton::clicked, this,
          [this] { QApplication::clipboard()->setText(m_model->AsText()); });
  connect(m_rename, &QPushButton::clicked, this, [this] {
    if (!Ready()) return;
    m_rowsToRename = m_model->ShownRows();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_counts);
  layout->addWidget(m_progress);
  layout->addWidget(m_table, 1);
  layout->addWidget(renames);
  layout->addWidget(m_onlyMisfits);
  layout->addWidget(buttons);
  resize(900, 520);

  // The order the eye reads in: the counts, the rows, the choice, the buttons.
  setTabOrder(m_counts, m_table);
  setTabOrder(m_table, m_onlyMisfits);
  setTabOrder(m_onlyMisfits, m_rename);
  setTabOrder(m_rename, m_copy);
  setTabOrder(m_copy, m_close);

  m_table->setFocus();
  if (m_model->rowCount() > 0) m_table->selectRow(0);

  m_reader.setInterval(0);
  connect(&m_reader, &QTimer::timeout, this, &ContentFixDialog::ReadSome);
  m_reader.start();
}

void ContentFixDialog::done(int result) {
  m_closed = true;
  m_reader.stop();
  QDialog::done(result);
}

void ContentFixDialog::ReadSome() {
  const Clock::time_point until = Clock::now() + kReadingSlice;
  m_model->ReadMore(m_content, [&] { return Clock::now() < until; });
  const std::size_t listed = m_model->Listed();
  ShowCounts(*m_counts, ReadingLine(m_model->Read(), listed));
  m_progress->setValue(listed == 0 ? 1000 : static_cast<int>(m_model->Read() * 1000 / listed));
  if (m_model->Read() < listed) return;
  m_reader.stop();
  CheckPlan();
}

void ContentFixDialog::CheckPlan() {
  // The window's fix renames the rows one by one, as Start Renaming does:
  // of two rows that clash, the first is renamed and the later one fails.
  const rename::PlanProgress progress = [this](std::size_t, std::size_t) {
    m_services.eventLoop.Yield();
    if (m_closed) throw Closed{};
  };
  try {
    m_model->SetPlan(rename::PlanByContent(m_services.files, m_services.renamer, m_model->Paths(),
                                           m_model->Findings(), progress,
                                           rename::ClashRule::FirstInListOrder));
  } catch (const Closed&) {
    return;
  }
  const PreviewCounts counts = m_model->Counts();
  ShowCounts(*m_counts, CountsLine(counts));
  m_progress->hide();
  m_onlyMisfits->setEnabled(true);
  UpdateButtons();
  emit ready();
}

void ContentFixDialog::UpdateButtons() {
  m_copy->setEnabled(Ready());
  bool changing = false;
  if (const rename::RenamePlan* plan = m_model->Plan()) {
    for (const std::size_t row : m_model->ShownRows()) {
      const rename::PlannedRename planned = (*plan)[row];
      if (planned.target != planned.path) {
        changing = true;
        break;
      }
    }
  }
  m_rename->setEnabled(changing);
}

}  // namespace tessaline::app
