#include <QApplication>
#include <QTest>
#include <stdexcept>

#include "app/guarded_application.h"
#include "fakes/fake_dialogs.h"
#include "platform/error_report.h"
#include "platform/failure.h"

using namespace tessaline;

namespace {

app::GuardedApplication* Application() { return static_cast<app::GuardedApplication*>(qApp); }

void Throw(const QString& kind) {
  if (kind == QStringLiteral("failure")) throw platform::Failure(platform::kErrOther, "Disk full");
  if (kind == QStringLiteral("standard")) throw std::runtime_error("vector too long");
  throw 42;
}

}  // namespace

class TestGuardedApplication : public QObject {
  Q_OBJECT

  fakes::FakeDialogs m_dialogs;

 private slots:
  void init() {
    m_dialogs = fakes::FakeDialogs();
    Application()->SetDialogs(&m_dialogs);
  }

  // A failure no handler caught is shown, and the program goes on: the same
  // object handles its next event, and that failure is shown too. (Thrown
  // from an object's own event handler: Qt's widget code that a click passes
  // through is not built to be unwound and would leak its event objects.)
  void anUncaughtFailureIsShownAndTheProgramGoesOn_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("description");
    QTest::newRow("thrown/failure") << "failure"
                                    << "Disk full";
    QTest::newRow("thrown/standard-exception") << "standard"
                                               << "vector too long";
    QTest::newRow("thrown/anything-else") << "other"
                                          << "Unknown error";
  }
  void anUncaughtFailureIsShownAndTheProgramGoesOn() {
    QFETCH(QString, kind);
    QFETCH(QString, description);
    struct Thrower : QObject {
      QString kind;
      int handled = 0;
      bool event(QEvent*) override {
        ++handled;
        Throw(kind);
        return true;
      }
    } thrower;
    thrower.kind = kind;

    for (int i = 0; i < 2; ++i) {
      QEvent event(QEvent::User);
      QCOMPARE(QCoreApplication::sendEvent(&thrower, &event), false);
    }

    QCOMPARE(thrower.handled, 2);
    QCOMPARE(m_dialogs.messages.size(), std::size_t{2});
    const auto& message = m_dialogs.messages.front();
    QVERIFY(message.text.starts_with(description.toStdString() +
                                     "\r\rPlease email screenshot of this message to "));
    QCOMPARE(message.title, std::string(platform::kErrorReportTitle));
    QCOMPARE(message.buttons, platform::MessageButtons::Ok);
    QCOMPARE(message.icon, platform::MessageIcon::Exclamation);
  }

  // While the message is up the program keeps handling events; one more
  // failure then does not stack a second message on the first.
  void aFailureWhileShowingIsNotShownAgain() {
    struct Thrower : QObject {
      bool event(QEvent*) override { throw std::runtime_error("broken"); }
    } thrower;
    m_dialogs.onMessage = [&](const fakes::FakeDialogs::Message&) {
      QEvent again(QEvent::User);
      QCoreApplication::sendEvent(&thrower, &again);
    };

    QEvent first(QEvent::User);
    QCOMPARE(QCoreApplication::sendEvent(&thrower, &first), false);

    QCOMPARE(m_dialogs.messages.size(), std::size_t{1});
  }
};

int main(int argc, char** argv) {
  app::GuardedApplication application(argc, argv);
  TestGuardedApplication test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_guarded_application.moc"
