// copyToClipboard, clipboardContents: one plain-text item on the desktop's
// clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>
#include <new>

#include "kit/core/utf16.h"
#include "kit/qt/qt_kit.h"

namespace kit {

int copyToClipboard(const Text& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return 0;
  // The item is made whole before the clipboard hears of it, so that when
  // memory runs out on the way the clipboard keeps what it held.
  // NOTE: an item given a QString turns it into UTF-8 each time another
  // program asks for it, inside the event loop, where running out of memory
  // aborts. The bytes are made here instead, once, and readers are handed
  // them as they are.
  std::unique_ptr<QMimeData> item;
  try {
    item = std::make_unique<QMimeData>();
    const std::u16string_view units = core::upToFirstZero(text);
    item->setData(QStringLiteral("text/plain"),  // and nothing else
                  QStringView(units.data(), static_cast<qsizetype>(units.size())).toUtf8());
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
  const QMimeData* item = clipboard->mimeData(QClipboard::Clipboard);
  // NOTE: Qt asks the clipboard's owner for its formats once for every
  // format it tries, and waits about 5 s for each answer; an owner that
  // never answers holds the window three times that long.
  // HACK: ask for the formats once, and give up when none come; the formats
  // are kept then, so the text is asked for without asking again.
  if (!item) return Text();
  const QStringList formats = item->formats();
  if (formats.isEmpty()) return Text();
  // NOTE: QMimeData::text() asks for the UTF-8 form and, when that brings
  // nothing, for plain text again: a second wait from an owner that names
  // its forms and never sends them. One form is asked for instead.
  const QString utf8 = QStringLiteral("text/plain;charset=utf-8");
  if (formats.contains(utf8)) return qt::fromQString(QString::fromUtf8(item->data(utf8)));
  return qt::fromQString(item->text());
}

}  // namespace kit
