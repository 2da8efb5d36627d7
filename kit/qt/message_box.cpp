// showMessage, and the modality that message boxes and file dialogs share.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include "kit/qt/qt_kit.h"

namespace kit::qt {

QWidget* dialogOwner() { return activeKitWindow(); }

namespace {

// The kit window that an object belongs to, when that window takes no
// input: a widget inside it, or the system window it is shown in.
KitWindow* blockedWindowOf(QObject* receiver) {
  KitWindow* found = nullptr;
  if (auto* widget = qobject_cast<QWidget*>(receiver)) {
    found = dynamic_cast<KitWindow*>(widget->window());
  } else if (receiver->isWindowType()) {
    state().windows.forEach([&](int, const WindowRecord& record) {
      if (record.window && static_cast<QObject*>(record.window->windowHandle()) == receiver)
        found = record.window;
    });
  }
  return found && !found->inputEnabled() ? found : nullptr;
}

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// While a dialog runs: the windows behind it take no click, key or drop,
// and one that the window manager activates hands the activation on to the
// dialog, as a disabled owner window does on Windows.
class InputBlocker : public QObject {
 public:
  explicit InputBlocker(QDialog& dialog) : dialog_(&dialog) { qApp->installEventFilter(this); }
  ~InputBlocker() override { qApp->removeEventFilter(this); }
  InputBlocker(const InputBlocker&) = delete;
  InputBlocker& operator=(const InputBlocker&) = delete;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::WindowActivate && !isUserInput(type)) return false;
    if (!blockedWindowOf(receiver)) return false;
    if (type == QEvent::WindowActivate) {
      QTimer::singleShot(0, dialog_, [dialog = dialog_] {
        if (dialog && dialog->isVisible()) {
          dialog->raise();
          dialog->activateWindow();
        }
      });
      return false;
    }
    return true;
  }

 private:
  QPointer<QDialog> dialog_;
};

}  // namespace

int runModal(QDialog& dialog) {
  // NOTE: Qt drops the close request of a window that a modal dialog blocks.
  // HACK: the dialog is not modal to Qt; the program's windows take no input
  // from the user instead, which lets close requests through.
  std::vector<QPointer<KitWindow>> disabled;
  state().windows.forEach([&](int, const WindowRecord& record) {
    KitWindow* window = record.window.data();
    if (!window || !window->isVisible() || !window->inputEnabled()) return;
    window->rememberFocus();
    disabled.emplace_back(window);
  });
  for (const QPointer<KitWindow>& window : disabled) window->setInputEnabled(false);
  dialog.setWindowModality(Qt::NonModal);
  const InputBlocker blocker(dialog);
  QEventLoop loop;
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
  loop.exec(QEventLoop::DialogExec);
  const int result = dialog.result();
  dialog.hide();
  QWidget* owner = dialog.parentWidget();
  for (const QPointer<KitWindow>& window : disabled)
    if (window) window->setInputEnabled(true);
  if (auto* window = dynamic_cast<KitWindow*>(owner)) {
    window->activateWindow();
    window->restoreFocus();
  }
  return result;
}

namespace {

// Ctrl+C copies the box, as the system's message box does: its title, text
// and buttons between dashed lines.
class MessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event != QKeySequence::Copy) {
      QMessageBox::keyPressEvent(event);
      return;
    }
    const QString rule = QStringLiteral("---------------------------\n");
    QString buttonTexts;
    for (QAbstractButton* button : buttons()) buttonTexts += button->text().remove('&') + "   ";
    QGuiApplication::clipboard()->setText(rule + windowTitle() + '\n' + rule + text() + '\n' +
                                          rule + buttonTexts + '\n' + rule);
    event->accept();
  }
};

}  // namespace

}  // namespace kit::qt

namespace kit {

int showMessage(const Text& title, const Text& text, int) {
  qt::MessageBox box(qt::dialogOwner());
  box.setWindowTitle(qt::toQString(title));
  box.setText(qt::toQString(text));
  box.setTextFormat(Qt::PlainText);
  box.setIcon(QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  // A title bar with the system menu and a close button only, as the
  // system's message box has on Windows. NOTE: openbox offers to iconify
  // every dialog whatever the window asks (it ignores that part of the Motif
  // hints); window managers that read the hints in full show no minimise or
  // maximise button.
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Where Qt would draw the title bar itself, with all three buttons, the
  // box draws its own.
  if (qt::boxNeedsOwnTitleRow()) qt::addOwnTitleRow(box);
  // Its one button, whichever way the box was closed.
  qt::runModal(box);
  return MESSAGE_OK_CHOSEN;
}

}  // namespace kit
