/*
 * Loads a skin, a UTF-8 Qt style sheet of at most kMaxSkinBytes, and lays it over a window on
 * request. The sheet is checked by styling a throw-away widget while a temporary message handler
 * listens for Qt's parse warning. LoadSkin must succeed before ApplyWindow, which throws until
 * then; the sheet and loaded flag are set only as its last steps.
 */
#include "app/skin_framework.h"

#include <QFile>
#include <QStringDecoder>
#include <string>

#include "platform/failure.h"

namespace tessaline::app {

namespace {

// Qt checks a style sheet only when it styles a widget, and says so through
// a warning rather than an answer. The check styles a throw-away widget and
// listens for that warning; other messages go on to the handler before us.
constexpr char kParseWarning[] = "Could not parse stylesheet";

// Cleared at the start of each check and set only by the handler while the probe widget is styled.
bool g_parseFailed = false;
QtMessageHandler g_previousHandler = nullptr;

void ListenForParseWarning(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String(kParseWarning))) {
    g_parseFailed = true;
    return;
  }
  if (g_previousHandler) g_previousHandler(type, context, message);
}

bool StyleSheetParses(const QString& styleSheet) {
  g_parseFailed = false;
  g_previousHandler = qInstallMessageHandler(ListenForParseWarning);
  {
    QWidget probe;
    probe.setStyleSheet(styleSheet);
    // Polishing inside the handler's lifetime forces the sheet to be parsed now, so its warning
    // arrives before the previous handler is put back.
    probe.ensurePolished();
  }
  qInstallMessageHandler(g_previousHandler);
  g_previousHandler = nullptr;
  return !g_parseFailed;
}

platform::Failure SkinFailure(const QString& skinFile, const std::string& what) {
  return platform::Failure(
      platform::kErrOther,
      "The skin file " + QFile::encodeName(skinFile).toStdString() + " " + what);
}

}  // namespace

SkinFramework::SkinFramework(QObject* parent) : QObject(parent) {}

void SkinFramework::LoadSkin(const QString& skinFile, const QString& skinName) {
  if (!skinName.isEmpty()) {
    throw SkinFailure(skinFile, "holds no skin named " + skinName.toStdString());
  }
  QFile file(skinFile);
  if (!file.open(QIODevice::ReadOnly)) {
    throw SkinFailure(skinFile, "cannot be read: " + file.errorString().toStdString());
  }
  if (file.size() > kMaxSkinBytes) throw SkinFailure(skinFile, "is too large to be a skin");
  // Reading one byte past the limit catches a file that grew after the size check: with a limit of
  // 1048576, reading 1048577 bytes means too large.
  const QByteArray bytes = file.read(kMaxSkinBytes + 1);
  if (bytes.size() > kMaxSkinBytes) throw SkinFailure(skinFile, "is too large to be a skin");

  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString styleSheet = decoder.decode(bytes);
  // A NUL character counts as not text, though it is valid UTF-8.
  if (decoder.hasError() || styleSheet.contains(QChar::Null)) {
    throw SkinFailure(skinFile, "is not a style sheet (it is not UTF-8 text)");
  }
  if (!StyleSheetParses(styleSheet)) throw SkinFailure(skinFile, "is not a valid style sheet");

  m_styleSheet = styleSheet;
  m_loaded = true;
}

void SkinFramework::ApplyWindow(QWidget& window) {
  if (!m_loaded) throw platform::Failure(platform::kErrOther, "No skin is loaded");
  // The attribute follows the option bit on each apply, so clearing the bit turns a styled
  // background off again.
  window.setAttribute(Qt::WA_StyledBackground, (m_options & kOptionStyledBackground) != 0);
  window.setAutoFillBackground(m_fillBackground);
  window.setStyleSheet(m_styleSheet);
  if (m_polishNow) {
    window.ensurePolished();
    for (QWidget* control : window.findChildren<QWidget*>()) control->ensurePolished();
  }
}

}  // namespace tessaline::app
