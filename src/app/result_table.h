#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <cstddef>
#include <vector>

namespace tessaline::app {

// What the dialogs that show a plan row by row (Preview New Names, Fix
// Extensions From Content) share: their table, its colours and icons, its
// filter, its counts line, its buttons and its text for the clipboard.

// Qt's palettes have no colour for bad news: a red that reads on the
// palette's own background, dark on light ones and light on dark ones.
QColor NegativeColour(const QPalette& palette);
// Between the text and its background, for rows that need no attention;
// a palette's placeholder colour is not always set to match the others.
QColor QuietColour(const QPalette& palette);
// The style's icons for a row that will fail and for a row that warns; null
// without a style.
QIcon ProblemIcon();
QIcon WarningIcon();

// Where a model gives the very bytes of a file's path or name (a
// QByteArray), for the columns that show one: the clipboard's text is made
// from them, since a name need not be UTF-8.
inline constexpr int kNameBytesRole = Qt::UserRole + 1;

// A read-only table of up to millions of rows, one selected at a time, named
// for assistive technology: the table by `name`, its header by the column
// titles. `widths` are the first columns' widths; the last one stretches.
void SetUpResultTable(QTableView& table, const QString& name, const QStringList& columns,
                      const std::vector<int>& widths);

// The counts line above the table, reachable with Tab so that a screen
// reader can come back to it; ShowCounts keeps what it says aloud the same
// as what it shows.
void SetUpCountsLine(QLabel& counts);
void ShowCounts(QLabel& counts, const QString& text);

// A dialog's button, reachable with Tab and named for assistive technology
// by its caption. Enter presses the default button, which is never one that
// changes anything.
void SetUpButton(QPushButton& button);

// The rows the model shows, one line each, the columns parted by tabs. A
// name (kNameBytesRole) that holds a tab, a line break or anything else a
// line cannot show is quoted as the batch mode's lines quote it, so that
// each row stays one line of as many columns as the table has.
QString TableAsText(const QAbstractItemModel& model);

// Which rows of a list a table shows: all of them, or only those a filter
// keeps, in list order.
class RowFilter {
 public:
  // Keeps the rows below `count` for which `keep(row)` holds.
  template <class Keep>
  void Build(std::size_t count, Keep keep) {
    m_all = count;
    m_kept.clear();
    for (std::size_t row = 0; row < count; ++row) {
      if (keep(row)) m_kept.push_back(row);
    }
  }

  bool OnlyKept() const { return m_onlyKept; }
  // Whether the table shows only the rows kept; a model resets around it.
  void ShowOnlyKept(bool only) { m_onlyKept = only; }
  std::size_t KeptCount() const { return m_kept.size(); }

  int Count() const { return static_cast<int>(m_onlyKept ? m_kept.size() : m_all); }
  // The list's row that the table's row `shown` is.
  std::size_t Row(int shown) const {
    return m_onlyKept ? m_kept[static_cast<std::size_t>(shown)] : static_cast<std::size_t>(shown);
  }

 private:
  std::size_t m_all = 0;
  std::vector<std::size_t> m_kept;
  bool m_onlyKept = false;
};

}  // namespace tessaline::app
