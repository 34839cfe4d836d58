#pragma once

#include <QLineEdit>

#include "platform/controls.h"

namespace tessaline::platform::qt {

// A one-line text box. Setting its text from the program raises the same
// change signal (textChanged) that typing does, even when the text stays the
// same: start-up relies on that to write the stored value back.
//
// The text is kept converted as well: the rename run reads it once per file,
// and the box changes only when someone types.
class TextBoxControl : public QLineEdit, public TextBox {
 public:
  explicit TextBoxControl(QWidget* parent = nullptr) : QLineEdit(parent) {
    // Connected before anyone else can be, so a change handler that reads
    // the text already finds the new one.
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_text = text.toStdString(); });
  }

  std::string Text() const override { return m_text; }
  void SetText(const std::string& value) override {
    const QString newText = QString::fromStdString(value);
    if (newText == text()) {
      emit textChanged(newText);
    } else {
      setText(newText);
    }
  }

 private:
  std::string m_text;
};

}  // namespace tessaline::platform::qt
