#pragma once

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTimer>

#include "platform/qt/row_store.h"

namespace tessaline::platform::qt {

// The rows of the file list, one column. Appending is cheap and immediate for
// the program's logic, but the view hears of new rows in batches, at most
// about once per screen frame: an item view does work for every batch it is
// told of, and a scan that appends a few rows between two yields would
// otherwise pay that work at every yield. The view always sees a consistent
// prefix of the rows; anything that touches a row it has not seen yet first
// publishes the pending ones.
class FileListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit FileListModel(QObject* parent = nullptr);

  // Positions here are 0-based.
  std::size_t Count() const { return m_rows.Size(); }
  std::string_view Text(std::size_t index) const { return m_rows.At(index); }
  void Append(std::string_view text);
  void SetText(std::size_t index, std::string_view text);
  void Remove(std::size_t index);
  void Clear();
  void SetHeader(const QString& header);

  // Tells the view about every row appended so far.
  void Publish();
  std::size_t Published() const { return m_published; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void SchedulePublish();

  RowStore m_rows;
  std::size_t m_published = 0;
  QString m_header;
  QTimer m_publishTimer;
  QElapsedTimer m_sinceLastPublish;
};

}  // namespace tessaline::platform::qt
