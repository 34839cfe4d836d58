// Saves into a settings file as the program does, for the tests that need a
// second process.
//
//   settings_writer FILE SECTION KEY COUNT
//     Once a line arrives on standard input, saves KEY COUNT times in a row
//     (the values "1" to COUNT), each time first checking that the value it
//     saved last is still there. Says "done" and exits 0; on a failure or a
//     lost value, says why on standard error and exits 1.
//   settings_writer --stall FILE SECTION KEY VALUE
//     Saves once, but stops when the new file is written and has not yet
//     taken the old one's place: says "written" and waits to be killed.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/failure.h"
#include "platform/qt/qt_settings_store.h"

using tessaline::platform::Failure;
using tessaline::platform::qt::QtSettingsStore;

namespace {

class StallingSaveFile : public QSaveFile {
 public:
  using QSaveFile::QSaveFile;

 protected:
  qint64 writeData(const char* data, qint64 length) override {
    const qint64 written = QSaveFile::writeData(data, length);
    flush();
    std::fputs("written\n", stdout);
    std::fflush(stdout);
    for (;;) ::pause();
    return written;
  }
};

int Loop(QtSettingsStore& store, const std::string& key, int count) {
  std::string go;
  std::getline(std::cin, go);
  for (int i = 1; i <= count; ++i) {
    if (i > 1) {
      const std::optional<std::string> last = store.Read(key);
      if (last != std::to_string(i - 1)) {
        std::fprintf(stderr, "%s: saved %d, found %s\n", key.c_str(), i - 1,
                     last ? last->c_str() : "nothing");
        return 1;
      }
    }
    store.Write(key, std::to_string(i));
  }
  std::puts("done");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const bool stall = argc == 6 && std::string(argv[1]) == "--stall";
  if (argc != 5 && !stall) {
    std::fprintf(stderr,
                 "usage: %s FILE SECTION KEY COUNT\n"
                 "       %s --stall FILE SECTION KEY VALUE\n",
                 argv[0], argv[0]);
    return 2;
  }
  char** const args = argv + (stall ? 2 : 1);
  const QString file = QFile::decodeName(args[0]);
  const QString section = QString::fromUtf8(args[1]);
  const std::string key = args[2];
  try {
    if (stall) {
      QtSettingsStore store(file, section, [](const QString& path) {
        return std::make_unique<StallingSaveFile>(path);
      });
      store.Write(key, args[3]);
      return 1;
    }
    QtSettingsStore store(file, section);
    return Loop(store, key, std::stoi(args[3]));
  } catch (const Failure& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
}
