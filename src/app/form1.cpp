/*
 * Builds the main window and drives its commands. The constructor runs in a fixed order: controls
 * first, then the shared services bundle that refers to them, then the rename, content-fix and
 * undo runs built on that bundle, then the list and shortcut wiring, and last the start-up steps.
 * Each command (preview, content fix, rename, undo) first checks that no run is active and that
 * the window pointer is not the wait pointer; the content-fix command takes a Rename result from
 * its dialog and hands the plan and rows to the content-fix run. An event filter keeps the window
 * pointer's shape matched to the control under it.
 */
#include "app/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <cstdio>
#include <cstdlib>

#include "app/application_icon.h"
#include "app/application_title.h"
#include "app/exact_bar_dialogs.h"
#include "app/fix_from_content.h"
#include "app/layout.h"
#include "app/preview_new_names.h"
#include "app/visual_theme.h"
#include "filelist/add_files_command.h"
#include "filelist/clear_list_command.h"
#include "filelist/list_handlers.h"
#include "filelist/new_extension.h"
#include "platform/qt/modal_over_owner.h"
#include "platform/qt/picture_file.h"
#include "platform/qt/push_button_control.h"
#include "platform/steps.h"
#include "rename/content_fix_run.h"
#include "rename/rename_run.h"
#include "rename/undo_last_run.h"
#include "samples/sample_files.h"
#include "scan/add_all_command.h"
#include "scan/drop_on_list.h"

namespace tessaline::app {

namespace {

constexpr std::string_view kFormLoadLocation = "in Brackwater2021/08/31.Form1.Form_Load ";
constexpr std::string_view kHandPointerFile = "/HAND-M.CUR";
constexpr char kListHeader[] = "File(s)";
constexpr char kListToolTip[] =
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of "
    "window to reveal full names.";
constexpr char kFrameCaption[] = "Change All File Extensions To This  Extension";
constexpr char kNewExtensionNotSaved[] = "The new extension could not be saved for the next start.";
constexpr char kUndoLastRunCaption[] = "Undo Last Run…";

QFont ArialBold(double points) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

// Each button is a PushButtonControl placed at a fixed rectangle, with mouse tracking so that
// moves reach the pointer filter even with no button held.
QPushButton* MakeButton(QWidget* parent, const char* caption, const QRect& place) {
  auto* button = new platform::qt::PushButtonControl(QString::fromUtf8(caption), parent);
  button->setGeometry(place);
  button->setFont(ArialBold(11.25));
  button->setMouseTracking(true);
  return button;
}

// Flushes every open C output stream first, because whether std::_Exit flushes them is up to the
// implementation. _Exit then ends the process without destructors or atexit handlers.
void EndProcessNow() {
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace

Form1::Form1(Form1Options options) : m_options(std::move(options)) {
  // An empty endProcess in the options falls back to ending the process at once. Both the close
  // request and closeEvent call it.
  if (!m_options.endProcess) m_options.endProcess = EndProcessNow;
  // A report stands modal over the window and Qt would drop the close
  // request meanwhile; the journal makes ending in the middle of a run safe.
  m_closeRequest =
      std::make_unique<platform::qt::WindowCloseRequest>(*this, [this] { m_options.endProcess(); });
  // BuildServices needs the controls to exist already, and the runs and list wiring below need the
  // services.
  BuildControls();
  BuildServices();
  // Each run is recorded in its journal, for undo; a journal that cannot be
  // kept is said once, in a plain message.
  const auto tell = [this](const std::string& message) {
    // The title is read when a message is shown, not when the lambda is made. Messages shown after
    // Form_Load fills applicationTitle therefore carry that title.
    m_services->dialogs.ShowMessage(message, m_services->applicationTitle,
                                    platform::MessageButtons::Ok, platform::MessageIcon::None);
  };
  m_renameRun = std::make_unique<rename::RenameRun>(*m_services, true, tell);
  m_contentFixRun = std::make_unique<rename::ContentFixRun>(*m_services, true, tell);
  WireListEvents();
  WireUndo();
  // The window's place does not depend on start-up, and a report shown
  // during start-up is placed over the window.
  CenterOnScreen();
  Form_Load();
}

Form1::~Form1() = default;

void Form1::BuildControls() {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The window cannot be resized, so the fixed control rectangles below always fit it.
  setFixedSize(Twips(kClientWidth), Twips(kClientHeight));
  setFont(ArialBold(9));
  setAutoFillBackground(true);
  SetWhiteSurface(*this);
  setMouseTracking(true);

  m_listView1 = new platform::qt::FileListView(this);
  m_listView1->setGeometry(kListView1Rect);
  m_listView1->setFont(ArialBold(9));
  m_listView1->setToolTip(QString::fromUtf8(kListToolTip));
  m_listView1->setAccessibleName(QString::fromUtf8(kListHeader));

  m_pushButton1 = MakeButton(this, "Add File(s)", kPushButton1Rect);
  m_pushButton4 = MakeButton(this, "Add All Files In Folder", kPushButton4Rect);
  m_pushButton3 = MakeButton(this, "Clear List", kPushButton3Rect);
  m_pushButton5 = MakeButton(this, "Load Sample/Example Files", kPushButton5Rect);

  m_frame1 = new QGroupBox(QString::fromUtf8(kFrameCaption), this);
  m_frame1->setGeometry(kFrame1Rect);
  m_frame1->setAutoFillBackground(true);
  SetWhiteSurface(*m_frame1);
  m_frame1->setMouseTracking(true);
  m_text1 = new platform::qt::TextBoxControl(m_frame1);
  m_text1->setGeometry(kText1Rect);
  m_text1->setAccessibleName(QString::fromUtf8(kFrameCaption));

  m_pushButton2 = MakeButton(this, "Start Renaming", kPushButton2Rect);

  m_progressBar1 = new platform::qt::ProgressBarControl(this);
  m_progressBar1->setGeometry(kProgressBar1Rect);
  m_progressBar1->SetText(std::string(rename::kProgressBarRestText));

  for (QWidget* control :
       {static_cast<QWidget*>(m_listView1), static_cast<QWidget*>(m_text1),
        static_cast<QWidget*>(m_pushButton1), static_cast<QWidget*>(m_pushButton2),
        static_cast<QWidget*>(m_pushButton3), static_cast<QWidget*>(m_pushButton4),
        static_cast<QWidget*>(m_pushButton5), static_cast<QWidget*>(m_progressBar1)}) {
    KeepDesktopColours(*control);
  }

  // Tab order as designed; the bar and the frame take no focus of their own.
  setTabOrder(m_listView1, m_text1);
  setTabOrder(m_text1, m_pushButton1);
  setTabOrder(m_pushButton1, m_pushButton4);
  setTabOrder(m_pushButton4, m_pushButton2);
  setTabOrder(m_pushButton2, m_pushButton3);
  setTabOrder(m_pushButton3, m_pushButton5);
  m_listView1->setFocus();

  for (QWidget* watched :
       {static_cast<QWidget*>(this), static_cast<QWidget*>(m_frame1), m_listView1->viewport(),
        static_cast<QWidget*>(m_pushButton1), static_cast<QWidget*>(m_pushButton2),
        static_cast<QWidget*>(m_pushButton3), static_cast<QWidget*>(m_pushButton4),
        static_cast<QWidget*>(m_pushButton5)}) {
    watched->installEventFilter(this);
    // A move that a control ignores would travel on to the window and undo
    // the control's own pointer rule.
    if (watched != this) watched->setAttribute(Qt::WA_NoMousePropagation);
  }
  // The list view sits outside the watched list, but it still must not pass moves its viewport
  // leaves alone up to the window.
  m_listView1->setAttribute(Qt::WA_NoMousePropagation);

  connect(m_pushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
  connect(m_pushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
  connect(m_pushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
  connect(m_pushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
  connect(m_pushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
  m_text1->SetChangeHandler([this] { Text1_Change(); });
}

void Form1::BuildServices() {
  // The optional dialogOwner hook runs before the dialogs are wrapped, so it sees a window whose
  // controls are already built.
  if (m_options.dialogOwner) m_options.dialogOwner(*this);
  // Everything built below, including the error report and the services, uses this wrapper and not
  // the raw dialogs from the options.
  m_dialogs = std::make_unique<ExactBarDialogs>(*m_options.dialogs, *m_progressBar1);
  platform::Dialogs& dialogs = *m_dialogs;
  m_errorReport = std::make_unique<platform::ErrorReport>(dialogs, m_options.supportAddress);

  m_pointer = std::make_unique<platform::qt::WindowPointerControl>(this);
  // With the default window pointer the text box shows its own I-beam; any other shape, such as
  // the wait or hand pointer, covers it too.
  m_pointer->AddControl([text = m_text1](int value, const QCursor& shape) {
    if (value == platform::kPointerDefault) {
      text->setCursor(Qt::IBeamCursor);
    } else {
      text->setCursor(shape);
    }
  });
  m_pointer->AddControl([list = m_listView1](int value, const QCursor& shape) {
    list->ApplyWindowPointer(value, shape);
  });

  // Services is filled field by field in order, so this list must follow its declaration. The
  // application title slot starts empty, and step 104 of Form_Load fills it.
  m_services = std::make_unique<platform::Services>(platform::Services{
      *m_options.settings, *m_options.files, *m_options.renamer, *m_options.journal, dialogs,
      *m_options.shell, *m_options.eventLoop, *m_errorReport, *m_listView1, *m_progressBar1,
      *m_text1, *m_pointer, m_options.programFolder, std::string(), m_options.samplesFolder});
}

void Form1::WireListEvents() {
  m_listHandlers = std::make_unique<filelist::ListHandlers>(*m_services);
  filelist::ListHandlers& handlers = *m_listHandlers;
  platform::qt::FileListHooks hooks;
  // The hooks keep a reference to the handlers, which stay valid because m_listHandlers owns them
  // for the window's life.
  hooks.mouseDown = [&handlers] { handlers.MouseDown(); };
  hooks.itemClick = [&handlers] { handlers.ItemClick(); };
  hooks.mouseMove = [&handlers](int x, int y) { handlers.MouseMove(x, y); };
  hooks.mouseUp = [&handlers] { handlers.MouseUp(); };
  hooks.keyDown = [&handlers](int keyCode) { handlers.KeyDown(keyCode); };
  hooks.doubleClick = [&handlers] { handlers.DoubleClick(); };
  hooks.drop = [this](const std::vector<std::string>& paths) {
    scan::DropOnList(*m_services, paths);
  };
  m_listView1->SetHooks(std::move(hooks));
}

void Form1::WireUndo() {
  m_undoLastRun =
      std::make_unique<rename::UndoLastRun>(*m_services, *m_options.renamer, *m_options.journal);
  auto* undoAction = new QAction(QString::fromUtf8(kUndoLastRunCaption), this);
  undoAction->setShortcut(QKeySequence::Undo);
  // The text box keeps Ctrl+Z for its own typing: it claims the key before
  // a shortcut of the window sees it.
  undoAction->setShortcutContext(Qt::WindowShortcut);
  connect(undoAction, &QAction::triggered, this, &Form1::UndoLastRun);
  m_listView1->addAction(undoAction);
  m_previewAction = new QAction(QString::fromUtf8(kPreviewCaption), this);
  m_previewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  // From anywhere in the window, the extension box included: the preview is
  // most wanted right after typing the extension.
  m_previewAction->setShortcutContext(Qt::WindowShortcut);
  connect(m_previewAction, &QAction::triggered, this, &Form1::PreviewNewNames);
  m_listView1->addAction(m_previewAction);
  // The content fix has no shortcut; it is reached only from the list's menu.
  m_contentFixAction = new QAction(QString::fromUtf8(kFixCaption), this);
  connect(m_contentFixAction, &QAction::triggered, this, &Form1::FixExtensionsFromContent);
  m_listView1->addAction(m_contentFixAction);
  m_listView1->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void Form1::Form_Load() {
  platform::Services& services = *m_services;
  platform::Steps steps(*m_errorReport, kFormLoadLocation);

  steps.Do(102, [&] { ApplyVisualTheme(*this); });
  steps.Do(104, [&] { setWindowTitle(QString::fromUtf8(kProductName)); });
  steps.Do(104, [&] { setWindowIcon(ApplicationIcon()); });
  steps.Do(104, [&] { services.applicationTitle = SetApplicationTitle(kProductName); });

  const std::string handPointer = services.programFolder + std::string(kHandPointerFile);
  // A hand pointer file is optional. When it is absent, the custom pointer is never set.
  if (steps.Test(106, [&] { return services.files.IsExistingFile(handPointer); })) {
    steps.Do(108, [&] {
      std::optional<QCursor> hand =
          platform::qt::LoadCursorPicture(QFile::decodeName(handPointer.c_str()));
      if (!hand) throw platform::Failure(platform::kErrOther, "Invalid picture");
      m_pointer->SetCustomPicture(*hand);
    });
  }

  const auto snapshotEmpty = [&] {
    return platform::ReadSetting(services.settings, samples::kSnapshotKey, "").empty();
  };
  // The second test reads the setting again. Step 126 therefore saves the sample list only if the
  // snapshot is still empty after step 110.
  if (steps.Test(110, snapshotEmpty)) steps.Do(110, [&] { samples::SaveSampleList(services); });
  if (steps.Test(126, snapshotEmpty)) steps.Do(126, [&] { samples::SaveSampleList(services); });

  steps.Do(128, [&] { m_listView1->Model().SetHeader(QString::fromUtf8(kListHeader)); });
  steps.Do(130, [&] { m_listView1->setColumnWidth(0, Twips(kFileColumnWidth)); });
  steps.Do(132, [&] {
    services.newExtension.SetText(
        platform::ReadSetting(services.settings, filelist::kNewExtensionKey));
  });
}

void Form1::CenterOnScreen() {
  // If the window has no screen yet, the primary screen is used. If there is none at all, the
  // window keeps its geometry.
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  setGeometry(
      QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
}

void Form1::Text1_Change() {
  try {
    filelist::StoreNewExtension(m_services->settings, m_text1->Text());
    // A good save clears the flag, so a later failure is reported again. For example, fail, fail,
    // succeed, fail gives two messages.
    m_newExtensionUnsaved = false;
  } catch (const std::exception& error) {
    // The box keeps working; the user hears once that the text is not being
    // remembered, not at every keystroke.
    if (m_newExtensionUnsaved) return;
    m_newExtensionUnsaved = true;
    m_services->dialogs.ShowMessage(std::string(error.what()) + "\r\n" + kNewExtensionNotSaved,
                                    std::string(platform::kErrorReportTitle),
                                    platform::MessageButtons::Ok,
                                    platform::MessageIcon::Exclamation);
  }
}

void Form1::PushButton1_Click() { filelist::AddFilesCommand(*m_services); }
void Form1::PushButton2_Click() {
  // A click during any run is ignored rather than queued, so a second run cannot start over the
  // first.
  if (m_renameRun->Running() || m_undoLastRun->Running() || m_contentFixRun->Running()) return;
  m_renameRun->Start();
}
void Form1::PushButton3_Click() { filelist::ClearFileList(*m_services); }
void Form1::PushButton4_Click() { scan::AddAllFilesInFolder(*m_services); }
void Form1::PushButton5_Click() { samples::LoadSampleFilesCommand(*m_services); }

void Form1::UndoLastRun() {
  // Undo is refused during a rename or content-fix run, or while the wait pointer shows.
  if (m_renameRun->Running() || m_contentFixRun->Running() ||
      m_pointer->Get() == platform::kPointerWait) {
    return;
  }
  m_undoLastRun->Start();
}

void Form1::PreviewNewNames() {
  if (m_renameRun->Running() || m_undoLastRun->Running() || m_contentFixRun->Running() ||
      m_pointer->Get() == platform::kPointerWait) {
    return;
  }
  std::string newExtension;
  // PlanListedRows also writes the extension it planned with into newExtension, which NotePlan
  // needs.
  rename::RenamePlan plan = PlanListedRows(*m_services, &newExtension);
  PreviewNotes notes = NotePlan(plan, newExtension, m_options.folderAccess);
  PreviewDialog dialog(std::move(plan), std::move(notes), this, m_options.content);
  platform::qt::ExecModalOver(dialog, this);
}

void Form1::FixExtensionsFromContent() {
  if (m_renameRun->Running() || m_undoLastRun->Running() || m_contentFixRun->Running() ||
      m_pointer->Get() == platform::kPointerWait) {
    return;
  }
  // An empty list gets the same message a rename of no files gets, and the dialog is not opened.
  if (m_services->list.RowCount() == 0) {
    m_services->dialogs.ShowMessage(std::string(rename::kNoFilesAdded),
                                    m_services->applicationTitle, platform::MessageButtons::Ok,
                                    platform::MessageIcon::None);
    return;
  }
  ContentFixDialog dialog(*m_services, *m_options.content, ListedPaths(*m_services), this);
  // Only Accepted, which the dialog gives through Rename, goes on. The dialog stays alive on the
  // stack through Start, so the plan and rows it hands over remain valid during the call.
  if (platform::qt::ExecModalOver(dialog, this) != QDialog::Accepted) return;
  m_contentFixRun->Start(dialog.Plan(), dialog.RowsToRename());
}

void Form1::closeEvent(QCloseEvent* event) {
  // The event is accepted before endProcess, which with the default never returns, so no other
  // close handling runs afterwards.
  event->accept();
  m_options.endProcess();
}

// The window's pointer follows the pointer's travel: the hand over a command
// button, the default over the background, the frame and the list; a wait
// pointer stays wherever the pointer goes.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
  // Enter is handled as well as MouseMove, so coming onto a control without moving yet still sets
  // its pointer.
  if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
    const bool overButton = watched == m_pushButton1 || watched == m_pushButton2 ||
                            watched == m_pushButton3 || watched == m_pushButton4 ||
                            watched == m_pushButton5;
    // While the wait pointer is set, travel changes nothing; only the code that set the wait
    // pointer replaces it.
    if (m_pointer->Get() != platform::kPointerWait) {
      m_pointer->Set(overButton ? platform::kPointerCustom : platform::kPointerDefault);
    }
  }
  // The event is passed on, never consumed, so the buttons and the list still get their own moves
  // and enters.
  return QWidget::eventFilter(watched, event);
}

}  // namespace tessaline::app
