#include "console/console_services.h"

#include <utility>
#include <vector>

#include "platform/error_report.h"
#include "platform/failure.h"

namespace tessaline::console {

namespace {

constexpr char kProgramName[] = "tessaline-works";

class UnstoredSettings : public platform::SettingsStore {
 public:
  std::optional<std::string> Read(std::string_view) override { return std::nullopt; }
  void Write(std::string_view, std::string_view) override {}
};

class ReportingDialogs : public platform::Dialogs {
 public:
  explicit ReportingDialogs(std::function<void(const std::string&)> report)
      : m_report(std::move(report)) {}

  platform::MessageAnswer ShowMessage(const std::string& text, const std::string&,
                                      platform::MessageButtons buttons,
                                      platform::MessageIcon) override {
    m_report(text.substr(0, text.find_first_of("\r\n")));
    return buttons == platform::MessageButtons::YesNo ? platform::MessageAnswer::No
                                                      : platform::MessageAnswer::Ok;
  }
  std::string ShowOpen(const platform::OpenFileDialogSettings&) override { return {}; }
  std::string BrowseForFolder(const std::string&, const std::string&) override { return {}; }
  std::string InputBox(const std::string&, const std::string&, const std::string&) override {
    return {};
  }

 private:
  std::function<void(const std::string&)> m_report;
};

class NoShell : public platform::Shell {
 public:
  void OpenFolder(const std::string&) override {}
  platform::ScreenPoint CursorPosition() override { return {}; }
};

// Nothing waits for a turn: there is no window to paint.
class NoEventLoop : public platform::EventLoop {
 public:
  void Yield() override {}
  bool HandedOver() const override { return false; }
};

class RowList : public platform::FileListControl {
 public:
  void AddRow(const std::string& text) override { m_rows.push_back(text); }
  std::size_t RowCount() const override { return m_rows.size(); }
  std::string RowText(std::size_t position) const override { return m_rows.at(position - 1); }
  void SetRowText(std::size_t position, const std::string& text) override {
    m_rows.at(position - 1) = text;
  }
  void RemoveRow(std::size_t position) override {
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(position - 1));
  }
  void Clear() override { m_rows.clear(); }
  std::size_t SelectedRow() const override { return 0; }
  void SelectRow(std::size_t) override {}
  void EnsureVisible(std::size_t) override {}
  std::size_t HitTest(int, int) const override { return 0; }
  void SetPointerArrow() override {}
  void SetPointerPicture(const std::string&) override {}

 private:
  std::vector<std::string> m_rows;
};

class HeldProgress : public platform::ProgressBar {
 public:
  void SetValue(double value) override { m_value = value; }
  void SetText(const std::string& text) override { m_text = text; }
  double Value() const override { return m_value; }
  std::string Text() const override { return m_text; }

 private:
  double m_value = 0;
  std::string m_text;
};

class HeldText : public platform::TextBox {
 public:
  std::string Text() const override { return m_text; }
  void SetText(const std::string& text) override { m_text = text; }

 private:
  std::string m_text;
};

class HeldPointer : public platform::WindowPointer {
 public:
  int Get() const override { return m_value; }
  void Set(int value) override { m_value = value; }

 private:
  int m_value = platform::kPointerDefault;
};

}  // namespace

struct ConsoleServices::Parts {
  explicit Parts(std::function<void(const std::string&)> report) : dialogs(std::move(report)) {}

  UnstoredSettings settings;
  ReportingDialogs dialogs;
  NoShell shell;
  NoEventLoop eventLoop;
  platform::ErrorReport errorReport{dialogs, {}};
  RowList list;
  HeldProgress progressBar;
  HeldText newExtension;
  HeldPointer pointer;
};

ConsoleServices::ConsoleServices(platform::FileSystem& files, platform::Renamer& renamer,
                                 platform::JournalStore& journals,
                                 std::function<void(const std::string&)> report)
    : m_parts(std::make_unique<Parts>(std::move(report))) {
  Parts& p = *m_parts;
  m_services = std::make_unique<platform::Services>(platform::Services{p.settings,
                                                                       files,
                                                                       renamer,
                                                                       journals,
                                                                       p.dialogs,
                                                                       p.shell,
                                                                       p.eventLoop,
                                                                       p.errorReport,
                                                                       p.list,
                                                                       p.progressBar,
                                                                       p.newExtension,
                                                                       p.pointer,
                                                                       {},
                                                                       kProgramName});
}

ConsoleServices::~ConsoleServices() = default;

}  // namespace tessaline::console
