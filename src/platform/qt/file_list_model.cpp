#include "platform/qt/file_list_model.h"

#include <algorithm>
#include <limits>

namespace tessaline::platform::qt {

namespace {

// Roughly one screen frame: batches closer together than this would not
// show up any sooner on screen.
constexpr qint64 kPublishSpacingMs = 16;

// Item views count rows in int; the rows beyond that limit are kept (the
// logic reads them) but never shown.
constexpr std::size_t kMaxShownRows = static_cast<std::size_t>(std::numeric_limits<int>::max());

}  // namespace

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {
  m_publishTimer.setSingleShot(true);
  connect(&m_publishTimer, &QTimer::timeout, this, &FileListModel::Publish);
}

void FileListModel::Append(std::string_view text) {
  m_rows.Append(text);
  SchedulePublish();
}

void FileListModel::SchedulePublish() {
  if (m_publishTimer.isActive()) return;
  qint64 wait = 0;
  if (m_sinceLastPublish.isValid()) {
    wait = std::max<qint64>(0, kPublishSpacingMs - m_sinceLastPublish.elapsed());
  }
  m_publishTimer.start(static_cast<int>(wait));
}

void FileListModel::Publish() {
  m_publishTimer.stop();
  const std::size_t target = std::min(m_rows.Size(), kMaxShownRows);
  if (target <= m_published) return;
  beginInsertRows(QModelIndex(), static_cast<int>(m_published), static_cast<int>(target - 1));
  m_published = target;
  endInsertRows();
  m_sinceLastPublish.start();
}

void FileListModel::SetText(std::size_t index, std::string_view text) {
  m_rows.Set(index, text);
  if (index < m_published) {
    const QModelIndex changed = this->index(static_cast<int>(index), 0);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::AccessibleTextRole});
  }
}

void FileListModel::Remove(std::size_t index) {
  if (index >= m_published) {
    m_rows.Remove(index);
    return;
  }
  beginRemoveRows(QModelIndex(), static_cast<int>(index), static_cast<int>(index));
  m_rows.Remove(index);
  --m_published;
  endRemoveRows();
}

void FileListModel::Clear() {
  m_publishTimer.stop();
  beginResetModel();
  m_rows.Clear();
  m_published = 0;
  endResetModel();
}

void FileListModel::SetHeader(const QString& header) {
  m_header = header;
  emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int FileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_published);
}

int FileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() != 0 ||
      static_cast<std::size_t>(index.row()) >= m_published) {
    return {};
  }
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    return QString::fromUtf8(m_rows.At(static_cast<std::size_t>(index.row())));
  }
  return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && section == 0 &&
      (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)) {
    return m_header;
  }
  return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace tessaline::platform::qt
