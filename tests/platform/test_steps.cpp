#include <QTest>
#include <stdexcept>

#include "fakes/fake_dialogs.h"
#include "platform/steps.h"

using namespace tessaline;

class TestSteps : public QObject {
  Q_OBJECT

 private slots:
  void reportTextIsExact() {
    const std::string text = platform::ErrorReport::Text(
        "File exists", "in Brackwater2021/08/31.Form1.PushButton2_Click ", 124, "a@b.example");
    QCOMPARE(text,
             std::string("File exists\r\nin Brackwater2021/08/31.Form1.PushButton2_Click at line "
                         "124\r\rPlease email screenshot of this message to a@b.example"));
  }

  void failingStepIsReportedAndTheHandlerGoesOn() {
    fakes::FakeDialogs dialogs;
    platform::ErrorReport report(dialogs, "a@b.example");
    platform::Steps steps(report, "in Here ");
    std::vector<int> ran;
    steps.Do(10, [&] { ran.push_back(10); });
    steps.Do(12, [&] { throw platform::Failure(platform::kErrPathNotFound, "Path not found"); });
    steps.Do(14, [&] { throw std::runtime_error("Overflow"); });
    steps.Do(16, [&] { ran.push_back(16); });
    steps.Do(18, [&] { throw 18; });

    QCOMPARE(ran, (std::vector<int>{10, 16}));
    QCOMPARE(dialogs.messages.size(), std::size_t{3});
    QCOMPARE(dialogs.messages[0].text,
             platform::ErrorReport::Text("Path not found", "in Here ", 12, "a@b.example"));
    QCOMPARE(dialogs.messages[1].text,
             platform::ErrorReport::Text("Overflow", "in Here ", 14, "a@b.example"));
    QCOMPARE(dialogs.messages[2].text,
             platform::ErrorReport::Text("Unknown error", "in Here ", 18, "a@b.example"));
    QCOMPARE(dialogs.messages[0].title, std::string("Application Error"));
    QVERIFY(dialogs.messages[0].icon == platform::MessageIcon::Exclamation);
    QVERIFY(dialogs.messages[0].buttons == platform::MessageButtons::Ok);
  }

  void failingTestEntersTheBlockItGuards() {
    fakes::FakeDialogs dialogs;
    platform::ErrorReport report(dialogs, "a@b.example");
    platform::Steps steps(report, "in Here ");
    QVERIFY(steps.Test(20, [] { return true; }));
    QVERIFY(!steps.Test(22, [] { return false; }));
    QVERIFY(steps.Test(24, []() -> bool { throw platform::Failure(platform::kErrOther, "Boom"); }));
    QCOMPARE(dialogs.ErrorReports(), (std::vector<std::string>{platform::ErrorReport::Text(
                                         "Boom", "in Here ", 24, "a@b.example")}));
  }

  void untrappedStepsPassFailuresOn() {
    platform::Steps steps = platform::Steps::Untrapped();
    QVERIFY(!steps.Trapped());
    QVERIFY_THROWS_EXCEPTION(
        platform::Failure, steps.Do(1, [] { throw platform::Failure(platform::kErrOther, "x"); }));
    QVERIFY_THROWS_EXCEPTION(platform::Failure, steps.Test(2, []() -> bool {
      throw platform::Failure(platform::kErrOther, "x");
    }));
  }
};

QTEST_GUILESS_MAIN(TestSteps)
#include "test_steps.moc"
