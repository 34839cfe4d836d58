#pragma once

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/error_report.h"
#include "platform/file_content.h"
#include "platform/folder_access.h"
#include "platform/journal_store.h"
#include "platform/qt/file_list_view.h"
#include "platform/qt/progress_bar_control.h"
#include "platform/qt/text_box_control.h"
#include "platform/qt/window_close_request.h"
#include "platform/qt/window_pointer_control.h"
#include "platform/services.h"

namespace tessaline::rename {
class ContentFixRun;
class RenameRun;
class UndoLastRun;
}  // namespace tessaline::rename
namespace tessaline::filelist {
class ListHandlers;
}

namespace tessaline::app {

// What the main window is built from. Every service must be given: the
// program hands in the real ones (RealServices in app/application.h), tests
// hand in fakes and temporary folders.
struct Form1Options {
  platform::SettingsStore* settings = nullptr;
  platform::FileSystem* files = nullptr;
  platform::Renamer* renamer = nullptr;
  platform::Dialogs* dialogs = nullptr;
  platform::Shell* shell = nullptr;
  platform::EventLoop* eventLoop = nullptr;
  // Where the journals of rename runs are kept.
  platform::JournalStore* journal = nullptr;
  // Reads the start of files, for Fix Extensions From Content.
  platform::FileContent* content = nullptr;
  // Asked by the preview whether the user may rename in a row's folder.
  platform::FolderAccess* folderAccess = nullptr;
  std::string programFolder;  // no trailing separator
  std::string samplesFolder;  // empty: the Samples folder beside the program
  std::string supportAddress;
  // Told the window once it exists, before start-up can show anything, so
  // that dialogs stand modal over it.
  std::function<void(QWidget& window)> dialogOwner;
  // Closing the window ends the process at once, even from inside a yield.
  std::function<void()> endProcess;
};

// The main window. It owns the controls and wires their events to the
// commands; what each command does lives with the command.
class Form1 : public QWidget {
  Q_OBJECT

 public:
  explicit Form1(Form1Options options);
  ~Form1() override;

  platform::Services& Services() { return *m_services; }

  platform::qt::FileListView* ListView1() const { return m_listView1; }
  platform::qt::ProgressBarControl* ProgressBar1() const { return m_progressBar1; }
  QGroupBox* Frame1() const { return m_frame1; }
  platform::qt::TextBoxControl* Text1() const { return m_text1; }
  QPushButton* PushButton1() const { return m_pushButton1; }
  QPushButton* PushButton2() const { return m_pushButton2; }
  QPushButton* PushButton3() const { return m_pushButton3; }
  QPushButton* PushButton4() const { return m_pushButton4; }
  QPushButton* PushButton5() const { return m_pushButton5; }
  platform::qt::WindowPointerControl& Pointer() { return *m_pointer; }

  void PushButton1_Click();
  void PushButton2_Click();
  void PushButton3_Click();
  void PushButton4_Click();
  void PushButton5_Click();
  // Ctrl+Z and "Undo Last Run…" in the list's menu. Does nothing during a run
  // or while the window is busy.
  void UndoLastRun();
  // Ctrl+P anywhere in the window and "Preview New Names…" in the list's
  // menu. Does nothing during a run or while the window is busy.
  void PreviewNewNames();
  QAction* PreviewNewNamesAction() const { return m_previewAction; }
  // "Fix Extensions From Content…" in the list's menu: what each listed file
  // holds, and, when asked, the files whose extension lies renamed. Does
  // nothing during a run or while the window is busy.
  void FixExtensionsFromContent();
  QAction* FixExtensionsFromContentAction() const { return m_contentFixAction; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BuildServices();
  void WireListEvents();
  void WireUndo();
  void Form_Load();
  void Text1_Change();
  void CenterOnScreen();

  Form1Options m_options;
  std::unique_ptr<platform::qt::WindowCloseRequest> m_closeRequest;
  std::unique_ptr<platform::Dialogs> m_dialogs;
  std::unique_ptr<platform::ErrorReport> m_errorReport;
  std::unique_ptr<rename::UndoLastRun> m_undoLastRun;
  QAction* m_previewAction = nullptr;
  QAction* m_contentFixAction = nullptr;
  std::unique_ptr<rename::ContentFixRun> m_contentFixRun;
  std::unique_ptr<platform::qt::WindowPointerControl> m_pointer;
  std::unique_ptr<platform::Services> m_services;
  std::unique_ptr<rename::RenameRun> m_renameRun;
  std::unique_ptr<filelist::ListHandlers> m_listHandlers;

  platform::qt::FileListView* m_listView1 = nullptr;
  platform::qt::ProgressBarControl* m_progressBar1 = nullptr;
  QGroupBox* m_frame1 = nullptr;
  platform::qt::TextBoxControl* m_text1 = nullptr;
  QPushButton* m_pushButton1 = nullptr;
  QPushButton* m_pushButton2 = nullptr;
  QPushButton* m_pushButton3 = nullptr;
  QPushButton* m_pushButton4 = nullptr;
  QPushButton* m_pushButton5 = nullptr;

  bool m_newExtensionUnsaved = false;
};

}  // namespace tessaline::app
