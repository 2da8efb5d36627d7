// The desktop clipboard: one plain-text item in, plain text out.
#include <QClipboard>
#include <QMimeData>

#include "tests/kit/qt/qt_fixture.h"

namespace kit::qt::testing {
namespace {

using Clipboard = MainWindowTest;

TEST_F(Clipboard, RoundTripLeavesOnePlainTextItem) {
  QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
  const Text text = u"line one\r\nline \u00E9 \U0001F600\t";
  ASSERT_NE(copyToClipboard(text), 0);
  EXPECT_EQ(clipboardContents(), text);
  const QMimeData* item = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->formats(), QStringList{QStringLiteral("text/plain")});
  EXPECT_FALSE(item->hasImage());
}

TEST_F(Clipboard, AZeroUnitEndsTheTextBothWays) {
  copyToClipboard(Text(u"ab\0cd", 5));
  EXPECT_EQ(clipboardContents(), u"ab");
  QGuiApplication::clipboard()->setText(QString::fromUtf16(u"xy\0z", 4));
  EXPECT_EQ(clipboardContents(), u"xy");
}

TEST_F(Clipboard, NoTextGivesEmptyText) {
  copyToClipboard(u"");
  EXPECT_EQ(clipboardContents(), u"");
  QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
  EXPECT_EQ(clipboardContents(), u"");
}

}  // namespace
}  // namespace kit::qt::testing
