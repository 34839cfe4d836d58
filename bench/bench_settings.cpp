// One keystroke's save: the new extension written to a shared Quenlark.ini
// of about 1 MB, most of it other programs' sections. Reference, measured in
// the same run: replacing the same file whole with QSaveFile, bytes already
// in hand, which is the least any safe save of such a file costs.
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "bench/bench_common.h"
#include "platform/qt/qt_settings_store.h"

using namespace tessaline;

namespace {

constexpr int kOtherPrograms = 221;
constexpr int kKeysEach = 50;
constexpr int kKeystrokes = 40;

// Other programs' sections as QSettings writes them: texts, numbers, lists.
void FillShared(const QString& file) {
  QSettings settings(file, QSettings::IniFormat);
  for (int program = 0; program < kOtherPrograms; ++program) {
    settings.beginGroup(QStringLiteral("Program %1").arg(program));
    for (int key = 0; key < kKeysEach; ++key) {
      const QString name = QStringLiteral("Recent File %1").arg(key);
      if (key % 10 == 0) {
        settings.setValue(name, key * 1000 + program);
      } else if (key % 10 == 1) {
        settings.setValue(name, QStringList{QStringLiteral("left, side"), QStringLiteral("right")});
      } else {
        settings.setValue(name, QString::fromStdString(bench::RealisticPath(
                                    static_cast<std::size_t>(program * kKeysEach + key))) +
                                    QStringLiteral(" = \"kept\"; as written"));
      }
    }
    settings.endGroup();
  }
  settings.setValue(QStringLiteral("Tessaline Works/Snapshot"), QString(4000, QLatin1Char('q')));
  settings.setValue(QStringLiteral("Tessaline Works/LastFolder"),
                    QStringLiteral("/home/ana.silva/Pictures"));
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTemporaryDir config;
  const QString file = config.filePath(QStringLiteral("Quenlark.ini"));
  FillShared(file);
  const qint64 size = QFileInfo(file).size();

  platform::qt::QtSettingsStore store(file, QStringLiteral("Tessaline Works"));
  const char* const kTyped[] = {"j", "jp", "jpe", "jpeg", "jpe", "jp", "j", "", "t", "tx"};
  std::vector<double> saves;
  double cpuSeconds = 0;
  for (int i = 0; i < kKeystrokes; ++i) {
    const double cpuStart = bench::ThreadCpuSeconds();
    const auto start = bench::Clock::now();
    store.Write("New Extension", kTyped[i % 10]);
    saves.push_back(bench::SecondsSince(start) * 1e3);
    cpuSeconds += bench::ThreadCpuSeconds() - cpuStart;
  }
  const bool kept = store.Read("New Extension") == std::optional<std::string>("tx") &&
                    QSettings(file, QSettings::IniFormat)
                        .value(QStringLiteral("Program 220/Recent File 49"))
                        .toString()
                        .endsWith(QStringLiteral("as written"));

  QFile current(file);
  current.open(QIODevice::ReadOnly);
  const QByteArray bytes = current.readAll();
  std::vector<double> replacements;
  for (int i = 0; i < kKeystrokes; ++i) {
    const auto start = bench::Clock::now();
    QSaveFile replacement(file);
    replacement.open(QIODevice::WriteOnly);
    replacement.write(bytes);
    replacement.commit();
    replacements.push_back(bench::SecondsSince(start) * 1e3);
  }

  const double median = Median(saves);
  const double worst = *std::max_element(saves.begin(), saves.end());
  std::printf("settings: one keystroke saved to a shared ini of %lld bytes\n",
              static_cast<long long>(size));
  std::printf("  save:    median %.1f ms, worst %.1f ms, CPU %.1f ms a save%s%s\n", median, worst,
              cpuSeconds * 1e3 / kKeystrokes, worst <= 50 ? "" : "  OVER 50 ms",
              kept ? "" : "  VALUES LOST");
  const double reference = Median(replacements);
  std::printf("  QSaveFile of the same bytes: median %.1f ms   ratio %.1f\n", reference,
              median / reference);
  return 0;
}
