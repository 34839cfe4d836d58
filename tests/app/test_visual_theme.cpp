#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "app/application.h"
#include "app/form1.h"
#include "app/skin_framework.h"
#include "platform/error_report.h"
#include "support/test_files.h"
#include "support/window_fixture.h"

using namespace tessaline;
using testsupport::kSupportAddress;
using testsupport::WriteFile;

namespace {

constexpr char kSheet[] = "QPushButton { border: 2px solid #8a6d3b; border-radius: 4px; }";

QColor ButtonFace() { return QApplication::palette().color(QPalette::Active, QPalette::Button); }

}  // namespace

class TestVisualTheme : public QObject {
  Q_OBJECT

  testsupport::WindowFixture m_fixture;

  QString SkinPath() const { return m_fixture.ProgramFile(QStringLiteral("x/o.cjs")); }

  std::unique_ptr<app::Form1> MakeForm() {
    return std::make_unique<app::Form1>(m_fixture.Options());
  }

 private slots:
  void init() { QVERIFY(m_fixture.Reset()); }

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

    QVERIFY(m_fixture.dialogs.messages.empty());
    const QColor background = buttonFace ? ButtonFace() : QColor(Qt::white);
    QCOMPARE(form->palette().color(QPalette::Window), background);
    QCOMPARE(form->Frame1()->palette().color(QPalette::Window), background);
    QCOMPARE(form->styleSheet(),
             skinned && setup != "empty-file" ? QString::fromUtf8(kSheet) : QString());
    auto* skin = form->findChild<app::SkinFramework*>(QStringLiteral("SkinFramework1"));
    QCOMPARE(skin != nullptr && skin->Loaded(), skinned);
    if (skinned) {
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
    auto plain = MakeForm();
    QVERIFY(WriteFile(SkinPath(), "QToolTip { color: #102030; }"));
    auto themed = MakeForm();
    QVERIFY(m_fixture.dialogs.messages.empty());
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
    for (QPushButton* button : {themed->PushButton1(), themed->PushButton2(), themed->PushButton3(),
                                themed->PushButton4(), themed->PushButton5()}) {
      QCOMPARE(colour(button, QPalette::Button), colour(plain->PushButton1(), QPalette::Button));
      QCOMPARE(colour(button, QPalette::ButtonText),
               colour(plain->PushButton1(), QPalette::ButtonText));
    }
    QCOMPARE(colour(themed->ProgressBar1(), QPalette::Highlight),
             colour(plain->ProgressBar1(), QPalette::Highlight));
  }

  void aRejectedSkinIsReportedAfterTheColoursSwitched_data() {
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
    QCOMPARE(m_fixture.dialogs.ErrorReports(),
             std::vector<std::string>{platform::ErrorReport::Text(
                 description, "in Brackwater2021/08/31.Form1.Form_Load ", 102, kSupportAddress)});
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
    QVERIFY_THROWS_EXCEPTION(platform::Failure, skin.ApplyWindow(window));

    QVERIFY(WriteFile(SkinPath(), kSheet));
    QVERIFY_THROWS_EXCEPTION(platform::Failure, skin.LoadSkin(SkinPath(), QStringLiteral("Blue")));
    QVERIFY(!skin.Loaded());
    skin.LoadSkin(SkinPath(), QString());

    // A failed load leaves the skin loaded before it in place.
    const QString bad = m_fixture.ProgramFile(QStringLiteral("bad.cjs"));
    QVERIFY(WriteFile(bad, "{{"));
    QVERIFY_THROWS_EXCEPTION(platform::Failure, skin.LoadSkin(bad, QString()));
    QVERIFY_THROWS_EXCEPTION(
        platform::Failure,
        skin.LoadSkin(m_fixture.ProgramFile(QStringLiteral("missing.cjs")), QString()));
    QCOMPARE(skin.StyleSheet(), QString::fromUtf8(kSheet));

    skin.SetApplyOptions(6);
    skin.SetApplyOptions(skin.ApplyOptions() | app::SkinFramework::kOptionStyledBackground);
    QCOMPARE(skin.ApplyOptions(), 7);
    skin.ApplyWindow(window);
    QCOMPARE(window.styleSheet(), QString::fromUtf8(kSheet));
    QVERIFY(window.testAttribute(Qt::WA_StyledBackground));
    QVERIFY(!window.autoFillBackground());

    skin.SetApplyOptions(0);
    skin.SetFillBackground(true);
    skin.ApplyWindow(window);
    QVERIFY(!window.testAttribute(Qt::WA_StyledBackground));
    QVERIFY(window.autoFillBackground());
  }

  // The parse check listens to Qt's messages only while it checks.
  void otherMessagesStillReachTheirHandler() {
    static QStringList seen;
    seen.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { seen << message; });
    QVERIFY(WriteFile(SkinPath(), "{{"));
    app::SkinFramework skin;
    QVERIFY_THROWS_EXCEPTION(platform::Failure, skin.LoadSkin(SkinPath(), QString()));
    qWarning("after the check");
    qInstallMessageHandler(previous);
    QCOMPARE(seen, QStringList{QStringLiteral("after the check")});
  }
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tessaline::app::ConfigureApplication(application);
  TestVisualTheme test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_visual_theme.moc"
