// copyToClipboard, clipboardContents: one plain-text item on the desktop's
// clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>
#include <new>

#include "kit/qt/qt_kit.h"

namespace kit {

int copyToClipboard(const Text& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return 0;
  // The item is made whole before the clipboard hears of it, so that when
  // memory runs out on the way the clipboard keeps what it held.
  std::unique_ptr<QMimeData> item;
  try {
    item = std::make_unique<QMimeData>();
    item->setText(qt::toQString(text));  // text/plain and nothing else
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // The clipboard owns the item from here on, and drops every earlier one.
  clipboard->setMimeData(item.release(), QClipboard::Clipboard);
  return 1;
}

Text clipboardContents() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return Text();
  return qt::fromQString(clipboard->text(QClipboard::Clipboard));
}

}  // namespace kit
