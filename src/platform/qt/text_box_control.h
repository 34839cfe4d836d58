#pragma once

#include <QLineEdit>
#include <functional>
#include <string>
#include <utility>

#include "platform/controls.h"

namespace tessaline::platform::qt {

// A one-line text box. Its change handler runs when the user types and also
// whenever the program sets the text, even to the text it already has:
// start-up relies on that to write the stored value back. QLineEdit itself
// stays silent when the text does not change, so that case calls the handler
// directly instead of raising QLineEdit's signal by hand.
//
// The text is kept converted as well: the rename run reads it once per file,
// and the box changes only when someone types.
class TextBoxControl : public QLineEdit, public TextBox {
 public:
  explicit TextBoxControl(QWidget* parent = nullptr) : QLineEdit(parent) {
    // The converted text is brought up to date before the handler runs, so a
    // handler that reads it finds the new text.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
      m_text = text.toStdString();
      if (m_changed) m_changed();
    });
  }

  void SetChangeHandler(std::function<void()> changed) { m_changed = std::move(changed); }

  std::string Text() const override { return m_text; }
  void SetText(const std::string& value) override {
    const QString newText = QString::fromStdString(value);
    if (newText != text()) {
      setText(newText);
    } else if (m_changed) {
      m_changed();
    }
  }

 private:
  std::function<void()> m_changed;
  std::string m_text;
};

}  // namespace tessaline::platform::qt
