// initKit and the release steps: the QApplication (once a display is known
// to answer; no settings, Qt's translations) and the kit's object tables.
#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QSettings>
#include <QTranslator>
#include <cstdio>
#include <memory>
#include <string>

#include "kit/backend.h"
#include "kit/core/utf16.h"
#include "kit/qt/display_check.h"
#include "kit/qt/editor_widget.h"
#include "kit/qt/font_substitutes.h"
#include "kit/qt/qt_kit.h"

namespace kit::qt {
namespace {

// QApplication keeps references to argc and argv for its whole life.
int applicationArgc = 1;
char applicationName[] = "ruvo";
char* applicationArgv[] = {applicationName, nullptr};

// The application and the kit's tables are let go of by the release steps,
// never by the destruction of statics at exit.
// NOTE: when the display goes away, Qt (and Xlib) report it and call exit()
// from inside the event loop; widgets destroyed then would talk to a
// connection that is gone and crash the program on its way out.
std::unique_ptr<QApplication>& application() {
  static auto* app = new std::unique_ptr<QApplication>;
  return *app;
}

// The program reads no settings and keeps none between runs.
// NOTE: Qt's own file dialog reads a settings file of its history, places
// and last folder when it is made, and writes it back when it goes, with
// whichever dialog it shows.
// HACK: the toolkit's settings live below a device instead of a folder,
// where no file can be read or made.
void keepNoSettings() {
  const QString nowhere = QStringLiteral("/dev/null");
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
      QSettings::setPath(format, scope, nowhere);
}

// The system's parts in the user's language: Qt's own translations give the
// file dialog's and the message boxes' buttons the words of the locale, as
// the system does for its common dialogs on Windows. The program's own texts
// (menus, titles, messages) reach Qt as they are and are never translated.
void installSystemTranslations(QApplication& app) {
  auto* translator = new QTranslator(&app);  // goes with the application
  if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  else
    delete translator;
  // A right-to-left language would mirror the window, whose controls stand
  // at fixed positions from its left edge; its texts are English anyway.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace

KitState& state() {
  static auto* kitState = new KitState;  // see application()
  return *kitState;
}

QString toQString(const Text& text) {
  const std::u16string_view units = core::upToFirstZero(text);
  return QString(reinterpret_cast<const QChar*>(units.data()),
                 static_cast<qsizetype>(units.size()));
}

Text fromQString(const QString& text) {
  return Text(core::upToFirstZero(
      {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())}));
}

KitWindow* findWindow(int number) {
  WindowRecord* record = state().windows.find(number);
  return record ? record->window.data() : nullptr;
}

KitWindow* windowOfHandle(NativeHandle handle) {
  KitWindow* found = nullptr;
  state().windows.forEach([&](int, const WindowRecord& record) {
    if (record.window && static_cast<void*>(record.window.data()) == handle)
      found = record.window.data();
  });
  return found;
}

KitWindow* activeKitWindow() { return windowOfHandle(QApplication::activeWindow()); }

KitEditor* findEditor(int control) {
  EditorRecord* record = state().editors.find(control);
  return record ? record->editor.data() : nullptr;
}

EditorRecord::~EditorRecord() { delete editor.data(); }

}  // namespace kit::qt

namespace kit {

int initKit() {
  auto& app = qt::application();
  if (app) return 1;
  // NOTE: Qt ends the process (a fatal message about reinstalling, then
  // abort and a core dump) when no platform plugin reaches a display.
  if (const std::string missing = qt::missingDisplay(qt::DisplayEnvironment::ofProcess());
      !missing.empty()) {
    std::fprintf(stderr, "ruvo: %s\n", missing.c_str());
    return 0;
  }
  qt::keepNoSettings();
  QGuiApplication::setApplicationName(QStringLiteral("ruvo"));
  // The desktop entry's name, which Wayland compositors take as the window's
  // app id to find its icon and its place in the desktop's menus.
  QGuiApplication::setDesktopFileName(QStringLiteral(RUVO_APP_ID));
  app = std::make_unique<QApplication>(qt::applicationArgc, qt::applicationArgv);
  // NOTE: a kit window's close request never closes it, so Qt must not end
  // anything when no window is visible.
  QApplication::setQuitOnLastWindowClosed(false);
  qt::installSystemTranslations(*app);
  qt::substituteMissingFaces();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    qt::state().logicalDpiY = qRound(screen->logicalDotsPerInchY());
  qt::installShortcutTranslation();
  return 1;
}

}  // namespace kit

namespace kit::backend {

void releaseSharedResources() {
  qt::removeShortcutTranslation();
  // The controls' shared resources: the editors' accessibility interface.
  qt::releaseEditorResources();
}

void releaseWindows() {
  qt::releaseSpentDialog();
  qt::state().releaseWindows();
}

void releaseFonts() { qt::state().releaseFonts(); }

void releaseState() {
  qt::state() = qt::KitState{};
  qt::application().reset();
}

}  // namespace kit::backend
