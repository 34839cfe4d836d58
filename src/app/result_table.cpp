/*
 * Helpers shared by the dialogs that list a plan row by row. They work out colours from the
 * palette, fetch the style's icons, and set up a table of many fixed-height rows. They also make
 * the counts line and the buttons reachable for keyboard and assistive use, and copy a model's
 * shown rows as tab-separated text.
 */
#include "app/result_table.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <string>

#include "console/shell_quote.h"

namespace tessaline::app {

QColor NegativeColour(const QPalette& palette) {
  // Lightness above 128 counts as a light background and gets the dark red; a darker one gets the
  // light red.
  return palette.color(QPalette::Base).lightness() > 128 ? QColor(0xb0, 0x1c, 0x1c)
                                                         : QColor(0xff, 0x8a, 0x80);
}

QColor QuietColour(const QPalette& palette) {
  // Three fifths text and two fifths base per channel. Black text on a white base gives 102 in
  // each channel, a grey nearer the text.
  const QColor text = palette.color(QPalette::Text);
  const QColor base = palette.color(QPalette::Base);
  return QColor((text.red() * 3 + base.red() * 2) / 5, (text.green() * 3 + base.green() * 2) / 5,
                (text.blue() * 3 + base.blue() * 2) / 5);
}

QIcon ProblemIcon() {
  if (!QApplication::style()) return {};
  return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
}

QIcon WarningIcon() {
  if (!QApplication::style()) return {};
  return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
}

void SetUpResultTable(QTableView& table, const QString& name, const QStringList& columns,
                      const std::vector<int>& widths) {
  table.setAccessibleName(name);
  table.setTextElideMode(Qt::ElideMiddle);
  table.setWordWrap(false);
  table.setSelectionBehavior(QAbstractItemView::SelectRows);
  table.setSelectionMode(QAbstractItemView::SingleSelection);
  table.setEditTriggers(QAbstractItemView::NoEditTriggers);
  table.setTabKeyNavigation(false);
  table.setAlternatingRowColors(true);
  table.setShowGrid(false);
  // A fixed row height: a million rows are laid out without measuring one.
  table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Six pixels of padding over the font's line height.
  table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
  table.verticalHeader()->hide();
  QHeaderView* header = table.horizontalHeader();
  header->setAccessibleName(columns.join(QStringLiteral(", ")));
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setStretchLastSection(true);
  // Columns beyond the given widths keep their default width.
  for (std::size_t column = 0; column < widths.size(); ++column) {
    header->resizeSection(static_cast<int>(column), widths[column]);
  }
}

void SetUpCountsLine(QLabel& counts) {
  counts.setAccessibleName(counts.text());
  counts.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  counts.setFocusPolicy(Qt::StrongFocus);
}

void ShowCounts(QLabel& counts, const QString& text) {
  counts.setText(text);
  counts.setAccessibleName(text);
}

void SetUpButton(QPushButton& button) {
  button.setFocusPolicy(Qt::StrongFocus);
  // text() returns a copy, so only the accessible name loses the '&' mnemonic markers; the caption
  // keeps them.
  button.setAccessibleName(button.text().remove(QLatin1Char('&')));
}

QString TableAsText(const QAbstractItemModel& model) {
  QString text;
  for (int row = 0; row < model.rowCount(); ++row) {
    for (int column = 0; column < model.columnCount(); ++column) {
      if (column > 0) text += QLatin1Char('\t');
      const QModelIndex index = model.index(row, column);
      const QVariant bytes = index.data(kNameBytesRole);
      // Columns with raw bytes go through Printable; the others, such as Problem, use their
      // display text.
      if (bytes.isValid()) {
        text += QString::fromStdString(console::Printable(bytes.toByteArray().toStdString()));
      } else {
        text += index.data().toString();
      }
    }
    // Every row ends in a newline, the last one included.
    text += QLatin1Char('\n');
  }
  return text;
}

}  // namespace tessaline::app
