// showMessage, and the modality that message boxes and file dialogs share.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>

#include "kit/qt/qt_kit.h"

namespace kit::qt {

QWidget* dialogOwner() {
  QWidget* active = QApplication::activeWindow();
  QWidget* owner = nullptr;
  state().windows.forEach([&](int, const WindowRecord& record) {
    if (record.window && record.window.data() == active) owner = record.window.data();
  });
  return owner;
}

int runModal(QDialog& dialog) {
  // NOTE: Qt drops the close request of a window that a modal dialog blocks.
  // HACK: the dialog is not modal to Qt; the contents of the program's
  // windows are disabled instead, which keeps their input away and lets
  // close requests through.
  std::vector<QPointer<KitWindow>> disabled;
  state().windows.forEach([&](int, const WindowRecord& record) {
    KitWindow* window = record.window.data();
    if (!window || !window->isVisible() || !window->inputEnabled()) return;
    window->rememberFocus();
    disabled.emplace_back(window);
  });
  for (const QPointer<KitWindow>& window : disabled) window->setInputEnabled(false);
  dialog.setWindowModality(Qt::NonModal);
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
  qt::runModal(box);
  return 1;  // the OK button's code, IDOK
}

}  // namespace kit
