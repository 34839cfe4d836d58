/* Linen: an example skin for Tessaline Works, written as a Qt style sheet.
   To wear it, copy it beside the program as x/o.cjs (for example
   build/bin/x/o.cjs) and start the program again. */

QPushButton {
  color: #2f2a24;
  background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #fbf6ec, stop: 1 #e4d7bf);
  border: 1px solid #a8987c;
  border-radius: 5px;
  padding: 2px 8px;
}
QPushButton:hover {
  background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #fffaf1, stop: 1 #ecdfc6);
  border-color: #7d6a4b;
}
QPushButton:pressed {
  background: #d9c9ab;
}
QPushButton:focus {
  border: 1px solid #5e4e33;
}

/* No colour for the frame's caption: the frame's background is the
   desktop's button face, and its caption takes the colour that reads there. */
QGroupBox {
  border: 1px solid #b9aa8e;
  border-radius: 6px;
  margin-top: 7px;
}
QGroupBox::title {
  subcontrol-origin: margin;
  left: 8px;
  padding: 0 4px;
}

QLineEdit {
  color: #2f2a24;
  background: #fffdf8;
  border: 1px solid #a8987c;
  border-radius: 3px;
  padding: 1px 4px;
  selection-background-color: #c9a96e;
}

QTableView {
  color: #2f2a24;
  background: #fffdf8;
  border: 1px solid #a8987c;
  selection-background-color: #c9a96e;
  selection-color: #1f1a14;
}
QHeaderView {
  background: #eadfca;
}
QHeaderView::section {
  color: #3b3226;
  background: #eadfca;
  border: none;
  border-bottom: 1px solid #a8987c;
  padding: 2px 6px;
}

QProgressBar {
  color: #2f2a24;
  background: #fffdf8;
  border: 1px solid #a8987c;
  border-radius: 4px;
  text-align: center;
}
QProgressBar::chunk {
  background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #dcbd7f, stop: 1 #b8914a);
  border-radius: 3px;
}

QToolTip {
  color: #2f2a24;
  background: #fffaf0;
  border: 1px solid #a8987c;
}
