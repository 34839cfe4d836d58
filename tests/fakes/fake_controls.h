#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls.h"

namespace tessaline::fakes {

// The file list as a plain vector; HitTest maps y to rows of fixed height.
class FakeFileList : public platform::FileListControl {
 public:
  // y from 0 to 19 is row 1, and 20 to 39 is row 2.
  static constexpr int kRowHeight = 20;

  std::vector<std::string> rows;
  std::size_t selected = 0;
  // Each EnsureVisible position, in call order.
  std::vector<std::size_t> madeVisible;
  int pointer = platform::kPointerArrow;
  std::string pointerPicture;

  void AddRow(const std::string& text) override { rows.push_back(text); }
  std::size_t RowCount() const override { return rows.size(); }
  // Positions outside 1..RowCount give an empty string; SetRowText ignores them.
  std::string RowText(std::size_t position) const override {
    return position >= 1 && position <= rows.size() ? rows[position - 1] : std::string();
  }
  void SetRowText(std::size_t position, const std::string& text) override {
    if (position >= 1 && position <= rows.size()) rows[position - 1] = text;
  }
  // The selection follows its row: with row 3 selected, removing row 1 leaves row 2 selected.
  // Removing the selected row clears the selection to 0.
  void RemoveRow(std::size_t position) override {
    if (position < 1 || position > rows.size()) return;
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(position - 1));
    if (selected == position) selected = 0;
    if (selected > position) --selected;
  }
  void Clear() override {
    rows.clear();
    selected = 0;
  }
  std::size_t SelectedRow() const override { return selected; }
  void SelectRow(std::size_t position) override { selected = position; }
  void EnsureVisible(std::size_t position) override { madeVisible.push_back(position); }
  // x is ignored; y = 45 gives 45 / 20 + 1 = 3, or 0 when fewer than 3 rows exist or y is
  // negative.
  std::size_t HitTest(int, int y) const override {
    if (y < 0) return 0;
    const std::size_t row = static_cast<std::size_t>(y / kRowHeight) + 1;
    return row <= rows.size() ? row : 0;
  }
  void SetPointerArrow() override {
    pointer = platform::kPointerArrow;
    pointerPicture.clear();
  }
  void SetPointerPicture(const std::string& iconFile) override {
    pointer = platform::kPointerCustom;
    pointerPicture = iconFile;
  }
};

// Keeps every state the bar was given, in order.
class FakeProgressBar : public platform::ProgressBar {
 public:
  double value = 0;
  // What Text returns before any SetText.
  std::string text = "Progress Bar";
  std::vector<double> values;
  std::vector<std::string> texts;

  void SetValue(double newValue) override {
    value = newValue;
    values.push_back(newValue);
  }
  void SetText(const std::string& newText) override {
    text = newText;
    texts.push_back(newText);
  }
  double Value() const override { return value; }
  std::string Text() const override { return text; }
};

// Setting the text raises the change event, like typing.
class FakeTextBox : public platform::TextBox {
 public:
  std::string text;
  std::function<void(const std::string&)> onChange;

  std::string Text() const override { return text; }
  // onChange fires even when the new text equals the old.
  void SetText(const std::string& newText) override {
    text = newText;
    if (onChange) onChange(text);
  }
};

class FakeWindowPointer : public platform::WindowPointer {
 public:
  int value = platform::kPointerDefault;
  std::vector<int> history;

  int Get() const override { return value; }
  void Set(int newValue) override {
    value = newValue;
    history.push_back(newValue);
  }
};

}  // namespace tessaline::fakes
