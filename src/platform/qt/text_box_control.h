#pragma once

#include <QLineEdit>

#include "platform/controls.h"

namespace tessaline::platform::qt {

// A one-line text box. Setting its text from the program raises the same
// change signal (textChanged) that typing does, even when the text stays the
// same: start-up relies on that to write the stored value back.
class TextBoxControl : public QLineEdit, public TextBox {
 public:
  explicit TextBoxControl(QWidget* parent = nullptr) : QLineEdit(parent) {}

  std::string Text() const override { return text().toStdString(); }
  void SetText(const std::string& value) override {
    const QString newText = QString::fromStdString(value);
    if (newText == text()) {
      emit textChanged(newText);
    } else {
      setText(newText);
    }
  }
};

}  // namespace tessaline::platform::qt
