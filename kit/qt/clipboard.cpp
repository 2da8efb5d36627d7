// copyToClipboard, clipboardContents: one plain-text item on the desktop's
// clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "kit/qt/qt_kit.h"

namespace kit {

int copyToClipboard(const Text& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return 0;
  auto* item = new QMimeData;
  item->setText(qt::toQString(text));  // text/plain and nothing else
  // The clipboard owns the item from here on, and drops every earlier one.
  clipboard->setMimeData(item, QClipboard::Clipboard);
  return 1;
}

Text clipboardContents() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return Text();
  return qt::fromQString(clipboard->text(QClipboard::Clipboard));
}

}  // namespace kit
