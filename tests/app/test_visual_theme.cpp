/*
 * Tests the window's look, which depends on a skin style sheet at x/o.cjs under the fixture's
 * program folder, together with app::ContrastRatio and app::SkinFramework used on its own. Before
 * every case, init resets the WindowFixture; the case then writes, links or leaves out the skin
 * file, builds a Form1 from the fixture's options, shows it, and checks the palettes, the style
 * sheet, the SkinFramework child, and the reports gathered in the fixture's dialogs. The caption
 * case renders the group box to an image and measures how well its letters stand out against the
 * frame's background. A hand-written main creates a QApplication, set up as the program sets up
 * its own, so the widget tests see the same palette the program sees.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QScopeGuard>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <cmath>

#include "app/application.h"
#include "app/form1.h"
#include "app/skin_framework.h"
#include "app/visual_theme.h"
#include "platform/error_report.h"
#include "platform/qt/file_list_view.h"
#include "support/test_files.h"
#include "support/window_fixture.h"

using namespace tessaline;
using testsupport::kSupportAddress;
using testsupport::WriteFile;

namespace {

// This is a small valid sheet used as the skin's content; a loaded skin hands it back unchanged as
// the form's style sheet.
constexpr char kSheet[] = "QPushButton { border: 2px solid #8a6d3b; border-radius: 4px; }";

// This is the active Button colour of the application palette, which both the window and its frame
// take when a skin is present.
QColor ButtonFace() { return QApplication::palette().color(QPalette::Active, QPalette::Button); }

// A dark desktop, as a dark desktop theme hands it to the program.
QPalette DarkDesktop() {
  QPalette dark;
  const QColor face(53, 53, 53);
  dark.setColor(QPalette::Window, face);
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, QColor(35, 35, 35));
  dark.setColor(QPalette::AlternateBase, face);
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
  dark.setColor(QPalette::Button, face);
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::BrightText, Qt::red);
  // The bevel roles are derived from the face colour, so 3D edges stay matched to it, as a dark
  // theme's would.
  dark.setColor(QPalette::Light, face.lighter(150));
  dark.setColor(QPalette::Midlight, face.lighter(125));
  dark.setColor(QPalette::Mid, face.darker(120));
  dark.setColor(QPalette::Dark, face.darker(150));
  dark.setColor(QPalette::Shadow, Qt::black);
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  dark.setColor(QPalette::HighlightedText, Qt::black);
  dark.setColor(QPalette::ToolTipBase, face);
  dark.setColor(QPalette::ToolTipText, Qt::white);
  // Disabled text roles turn mid-grey, so greyed-out controls still differ from enabled ones.
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    dark.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
  }
  return dark;
}

// The pixel of `area` that stands out most from `background`: on a caption,
// the colour of its letters.
QColor MostContrasting(const QImage& image, const QRect& area, const QColor& background) {
  // The search starts from the background itself, so an area of plain background returns that
  // background, at ratio 1. Because the comparison is strict, the first pixel found in row-major
  // order wins any tie.
  QColor best = background;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (app::ContrastRatio(pixel, background) > app::ContrastRatio(best, background)) {
        best = pixel;
      }
    }
  }
  return best;
}

// This asks the frame's own style for the label rectangle, given an option filled in as a group
// box fills it for painting; the rectangle is in the frame's coordinates.
QRect CaptionArea(QGroupBox& frame) {
  QStyleOptionGroupBox option;
  option.initFrom(&frame);
  option.text = frame.title();
  option.textAlignment = frame.alignment();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  option.lineWidth = 1;
  return frame.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                       &frame);
}

}  // namespace

class TestVisualTheme : public QObject {
  Q_OBJECT

  testsupport::WindowFixture m_fixture;

  // The form looks for its skin at this path.
  QString SkinPath() const { return m_fixture.ProgramFile(QStringLiteral("x/o.cjs")); }

  // Each form is built from the fixture's options; the tests then read its reports back from
  // m_fixture.dialogs.
  std::unique_ptr<app::Form1> MakeForm() {
    return std::make_unique<app::Form1>(m_fixture.Options());
  }

 private slots:
  // Resetting before every row gives each case a fresh program folder, so a skin written by one
  // row is not seen by the next.
  void init() { QVERIFY(m_fixture.Reset()); }

  // Only a regular file named exactly o.cjs, or a link that resolves to one, is treated as a skin;
  // a folder, a link to a folder, a broken link, or a .o.cjs beside it all leave the plain look.
  // An empty file still counts as a skin but yields an empty style sheet.
  void theSkinFileDecidesTheLook_data() {
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<bool>("buttonFace");
    QTest::addColumn<bool>("skinned");
    QTest::newRow("absent/no-file") << QByteArray("none") << false << false;
    QTest::newRow("absent/folder-named-o.cjs") << QByteArray("folder") << false << false;
    QTest::newRow("absent/link-to-a-folder") << QByteArray("link-to-folder") << false << false;
    QTest::newRow("absent/broken-link") << QByteArray("broken-link") << false << false;
    QTest::newRow("absent/only-a-dot-named-file") << QByteArray("dot-named") << false << false;
    QTest::newRow("present/file") << QByteArray("file") << true << true;
    QTest::newRow("present/link-to-a-file") << QByteArray("link-to-file") << true << true;
    QTest::newRow("present/empty-file") << QByteArray("empty-file") << true << true;
  }
  void theSkinFileDecidesTheLook() {
    QFETCH(QByteArray, setup);
    QFETCH(bool, buttonFace);
    QFETCH(bool, skinned);
    // This is the target for the link rows; in "broken-link" it is never created.
    const QString elsewhere = m_fixture.ProgramFile(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(m_fixture.ProgramFile(QStringLiteral("x"))));
    if (setup == "folder") {
      QVERIFY(QDir().mkpath(SkinPath()));
    } else if (setup == "link-to-folder") {
      QVERIFY(QDir().mkpath(elsewhere));
      QVERIFY(QFile::link(elsewhere, SkinPath()));
    } else if (setup == "broken-link") {
      QVERIFY(QFile::link(elsewhere, SkinPath()));
    } else if (setup == "dot-named") {
      QVERIFY(WriteFile(m_fixture.ProgramFile(QStringLiteral("x/.o.cjs")), kSheet));
    } else if (setup == "file") {
      QVERIFY(WriteFile(SkinPath(), kSheet));
    } else if (setup == "link-to-file") {
      QVERIFY(WriteFile(elsewhere, kSheet));
      QVERIFY(QFile::link(elsewhere, SkinPath()));
    } else if (setup == "empty-file") {
      QVERIFY(WriteFile(SkinPath(), QByteArray()));
    }

    auto form = MakeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    // No row reports anything, including the rows with no skin.
    QVERIFY(m_fixture.dialogs.messages.empty());
    // Skinned rows paint the window and frame in the button face; unskinned rows paint them white.
    const QColor background = buttonFace ? ButtonFace() : QColor(Qt::white);
    QCOMPARE(form->palette().color(QPalette::Window), background);
    QCOMPARE(form->Frame1()->palette().color(QPalette::Window), background);
    QCOMPARE(form->styleSheet(),
             skinned && setup != "empty-file" ? QString::fromUtf8(kSheet) : QString());
    auto* skin = form->findChild<app::SkinFramework*>(QStringLiteral("SkinFramework1"));
    // Without a skin, the SkinFramework child may be missing altogether, or present but not
    // loaded.
    QCOMPARE(skin != nullptr && skin->Loaded(), skinned);
    if (skinned) {
      // A loaded skin turns on styled background, background fill and an immediate polish, and the
      // form carries WA_StyledBackground.
      QVERIFY(skin->ApplyOptions() & app::SkinFramework::kOptionStyledBackground);
      QVERIFY(skin->FillBackground());
      QVERIFY(skin->PolishNow());
      QVERIFY(form->testAttribute(Qt::WA_StyledBackground));
    }
    // The rest of start-up ran.
    QCOMPARE(form->windowTitle(), QStringLiteral("Tessaline Works"));
  }

  // Only the window and its frame change colour; the controls that draw
  // their own surfaces keep them.
  void controlsKeepTheirOwnColours() {
    // The plain form is built before the skin file exists and the themed form after it, so the two
    // differ only in the skin.
    auto plain = MakeForm();
    QVERIFY(WriteFile(SkinPath(), "QToolTip { color: #102030; }"));
    auto themed = MakeForm();
    QVERIFY(m_fixture.dialogs.messages.empty());
    // Even a sheet that styles only tooltips turns the window to the button face.
    QCOMPARE(themed->palette().color(QPalette::Window), ButtonFace());

    const auto colour = [](QWidget* widget, QPalette::ColorRole role) {
      return widget->palette().color(role);
    };
    QCOMPARE(colour(themed->Text1(), QPalette::Base), colour(plain->Text1(), QPalette::Base));
    QCOMPARE(colour(themed->Text1(), QPalette::Text), colour(plain->Text1(), QPalette::Text));
    QCOMPARE(colour(themed->ListView1(), QPalette::Base),
             colour(plain->ListView1(), QPalette::Base));
    QCOMPARE(colour(themed->ListView1(), QPalette::Text),
             colour(plain->ListView1(), QPalette::Text));
    // All five buttons are compared against the plain form's first button.
    for (QPushButton* button : {themed->PushButton1(), themed->PushButton2(), themed->PushButton3(),
                                themed->PushButton4(), themed->PushButton5()}) {
      QCOMPARE(colour(button, QPalette::Button), colour(plain->PushButton1(), QPalette::Button));
      QCOMPARE(colour(button, QPalette::ButtonText),
               colour(plain->PushButton1(), QPalette::ButtonText));
    }
    QCOMPARE(colour(themed->ProgressBar1(), QPalette::Highlight),
             colour(plain->ProgressBar1(), QPalette::Highlight));
  }

  // Worked values: black on white gives 21, a colour against itself gives 1, and #767676 on white
  // comes to about 4.54, whichever order the two colours are given in.
  void contrastRatio_data() {
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<double>("ratio");
    QTest::newRow("extremes/black-on-white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("extremes/same-colour") << QColor(90, 60, 30) << QColor(90, 60, 30) << 1.0;
    QTest::newRow("grey/767676-on-white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("grey/order-does-not-matter")
        << QColor(Qt::white) << QColor(0x76, 0x76, 0x76) << 4.54;
  }
  void contrastRatio() {
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(double, ratio);
    // The tolerance allows for 4.54 being a rounded value.
    QVERIFY(std::abs(app::ContrastRatio(first, second) - ratio) < 0.01);
  }

  // Where the window fixes a background, its captions stay readable on it
  // whatever colours the desktop has; the list keeps the desktop's colours.
  void captionsReadOnEveryDesktop_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QByteArray>("skin");
    QTest::newRow("plain/light-desktop") << false << QByteArray();
    QTest::newRow("plain/dark-desktop") << true << QByteArray();
    QTest::newRow("button-face/light-desktop") << false << QByteArray(kSheet);
    QTest::newRow("button-face/dark-desktop") << true << QByteArray(kSheet);
    QTest::newRow("linen/light-desktop") << false << QByteArray("linen");
    QTest::newRow("linen/dark-desktop") << true << QByteArray("linen");
  }
  void captionsReadOnEveryDesktop() {
    QFETCH(bool, dark);
    QFETCH(QByteArray, skin);
    if (skin == "linen") {
      QVERIFY(QDir().mkpath(m_fixture.ProgramFile(QStringLiteral("x"))));
      // The linen skin is copied from TESSALINE_SKINS_DIR, a path fixed at build time.
      QVERIFY(QFile::copy(QStringLiteral(TESSALINE_SKINS_DIR "/linen.cjs"), SkinPath()));
    } else if (!skin.isEmpty()) {
      QVERIFY(WriteFile(SkinPath(), skin));
    }
    // The desktop palette is saved first, and the scope guard puts it back even when a QVERIFY
    // leaves early, so every row starts from the same palette.
    const QPalette desktop = QApplication::palette();
    if (dark) QApplication::setPalette(DarkDesktop());
    const auto restore = qScopeGuard([&] { QApplication::setPalette(desktop); });

    auto form = MakeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(m_fixture.dialogs.messages.empty());

    QGroupBox& frame = *form->Frame1();
    const QImage frameImage = frame.grab().toImage();
    // Level with the caption, past the frame's rounded corner.
    const QColor background = frameImage.pixelColor(frame.width() - 3, 1);
    // The sampled pixel must equal the frame's Window role, so the background being measured is
    // the one the palette claims.
    QCOMPARE(background, form->Frame1()->palette().color(QPalette::Window));
    // Clipping to the image keeps the scan within bounds, and an empty result means the caption
    // was not drawn inside the frame.
    const QRect caption = CaptionArea(frame).intersected(frameImage.rect());
    QVERIFY(!caption.isEmpty());
    const QColor letters = MostContrasting(frameImage, caption, background);
    // Letters must reach a ratio of at least 4.5 against the background; on failure, the message
    // names both colours.
    QVERIFY2(app::ContrastRatio(letters, background) >= 4.5,
             qPrintable(letters.name() + QStringLiteral(" on ") + background.name()));

    // The list draws its header as a list drawn anywhere else would.
    platform::qt::FileListView alone;
    // This list view stands by itself, but takes the form's sheet, font, geometry, header text and
    // column width, so any difference in its header comes from being inside the form.
    alone.setStyleSheet(form->styleSheet());
    alone.setFont(form->ListView1()->font());
    alone.setGeometry(form->ListView1()->geometry());
    alone.Model().SetHeader(QStringLiteral("File(s)"));
    alone.setColumnWidth(0, form->ListView1()->columnWidth(0));
    alone.show();
    QVERIFY(QTest::qWaitForWindowExposed(&alone));
    QHeaderView& header = *form->ListView1()->horizontalHeader();
    // The sampled point lies 10 pixels past the first section, at half the header's height, where
    // no text is drawn.
    const QPoint pastTheColumn(header.sectionSize(0) + 10, header.height() / 2);
    QCOMPARE(header.grab().toImage().pixelColor(pastTheColumn),
             alone.horizontalHeader()->grab().toImage().pixelColor(pastTheColumn));
  }

  void aRejectedSkinIsReportedAfterTheColoursSwitched_data() {
    // The rows are sheets that fail to parse, text that is not UTF-8, text with a NUL byte, and a
    // file one byte over kMaxSkinBytes.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("why");
    QTest::newRow("unparsable/unclosed-brace")
        << QByteArray("QPushButton { color: red;") << QByteArray("is not a valid style sheet");
    QTest::newRow("unparsable/stray-brace")
        << QByteArray("} QWidget { color: red; }") << QByteArray("is not a valid style sheet");
    QTest::newRow("unparsable/another-format")
        << QByteArray("[Skin]\nName=Blue\nColor=1\n") << QByteArray("is not a valid style sheet");
    QTest::newRow("binary/not-utf8") << QByteArray("QWidget { color: \xff\xfe; }")
                                     << QByteArray("is not a style sheet (it is not UTF-8 text)");
    // Passing the length 10 keeps the embedded NUL, which would otherwise end the literal at
    // "QWidget".
    QTest::newRow("binary/nul-bytes") << QByteArray("QWidget\0{}", 10)
                                      << QByteArray("is not a style sheet (it is not UTF-8 text)");
    QTest::newRow("size/too-large") << QByteArray(app::SkinFramework::kMaxSkinBytes + 1, ' ')
                                    << QByteArray("is too large to be a skin");
  }
  void aRejectedSkinIsReportedAfterTheColoursSwitched() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, why);
    QVERIFY(WriteFile(SkinPath(), content));

    auto form = MakeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    const std::string description =
        "The skin file " + testsupport::PathBytes(SkinPath()) + " " + why.toStdString();
    // Exactly one error report is expected, and its text is built by platform::ErrorReport::Text
    // from the description, fixed location arguments and kSupportAddress.
    QCOMPARE(m_fixture.dialogs.ErrorReports(),
             std::vector<std::string>{platform::ErrorReport::Text(
                 description, "in Brackwater2021/08/31.Form1.Form_Load ", 102, kSupportAddress)});
    // A rejected skin still leaves the window and frame in the button face, with no sheet, and
    // start-up goes on to set the title and the list header.
    QCOMPARE(form->palette().color(QPalette::Window), ButtonFace());
    QCOMPARE(form->Frame1()->palette().color(QPalette::Window), ButtonFace());
    QCOMPARE(form->styleSheet(), QString());
    QCOMPARE(form->windowTitle(), QStringLiteral("Tessaline Works"));
    QCOMPARE(form->ListView1()->Model().headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("File(s)"));
  }

  void theSkinComponentKeepsOptionsAndRefusesWhatItCannotUse() {
    app::SkinFramework skin;
    QWidget window;
    // Applying to a window before any skin is loaded throws.
    QVERIFY_THROWS_EXCEPTION(platform::Failure, skin.ApplyWindow(window));

    QVERIFY(WriteFile(SkinPath(), kSheet));
    // A named skin is refused and leaves nothing loaded; only an empty name loads a sheet.
    QVERIFY_THROWS_EXCEPTION(platform::Failure, skin.LoadSkin(SkinPath(), QStringLiteral("Blue")));
    QVERIFY(!skin.Loaded());
    skin.LoadSkin(SkinPath(), QString());

    // A failed load leaves the skin loaded before it in place.
    const QString bad = m_fixture.ProgramFile(QStringLiteral("bad.cjs"));
    QVERIFY(WriteFile(bad, "{{"));
    // A file that fails to parse and a missing file both throw, and the sheet loaded before them
    // stays in place.
    QVERIFY_THROWS_EXCEPTION(platform::Failure, skin.LoadSkin(bad, QString()));
    QVERIFY_THROWS_EXCEPTION(
        platform::Failure,
        skin.LoadSkin(m_fixture.ProgramFile(QStringLiteral("missing.cjs")), QString()));
    QCOMPARE(skin.StyleSheet(), QString::fromUtf8(kSheet));

    skin.SetApplyOptions(6);
    skin.SetApplyOptions(skin.ApplyOptions() | app::SkinFramework::kOptionStyledBackground);
    // Or-ing kOptionStyledBackground into 6 gives 7, so the flag supplies the low bit that 6
    // lacks.
    QCOMPARE(skin.ApplyOptions(), 7);
    // With options at 7, applying sets the sheet and WA_StyledBackground and leaves background
    // fill off.
    skin.ApplyWindow(window);
    QCOMPARE(window.styleSheet(), QString::fromUtf8(kSheet));
    QVERIFY(window.testAttribute(Qt::WA_StyledBackground));
    QVERIFY(!window.autoFillBackground());

    // With options at 0 and fill on, a second apply clears WA_StyledBackground and turns
    // autoFillBackground on.
    skin.SetApplyOptions(0);
    skin.SetFillBackground(true);
    skin.ApplyWindow(window);
    QVERIFY(!window.testAttribute(Qt::WA_StyledBackground));
    QVERIFY(window.autoFillBackground());
  }

  // The parse check listens to Qt's messages only while it checks.
  void otherMessagesStillReachTheirHandler() {
    // qInstallMessageHandler takes a plain function pointer, so the lambda cannot capture; a
    // static list gives it somewhere to record, and clearing it empties it for reruns.
    static QStringList seen;
    seen.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { seen << message; });
    QVERIFY(WriteFile(SkinPath(), "{{"));
    app::SkinFramework skin;
    // Parsing "{{" makes Qt emit warnings, and none of them may reach the handler installed here.
    QVERIFY_THROWS_EXCEPTION(platform::Failure, skin.LoadSkin(SkinPath(), QString()));
    qWarning("after the check");
    qInstallMessageHandler(previous);
    // Only the later warning arrives, which shows the load's own handler let messages through
    // again once its check ended.
    QCOMPARE(seen, QStringList{QStringLiteral("after the check")});
  }
};

// A full QApplication is needed because widgets are shown, and ConfigureApplication gives it the
// program's setup before any test reads the palette.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tessaline::app::ConfigureApplication(application);
  TestVisualTheme test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_visual_theme.moc"
