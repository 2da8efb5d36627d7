// The desktop clipboard: one plain-text item in, plain text out.
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>

#include <sys/resource.h>
#include <unistd.h>

#include "tests/kit/qt/qt_fixture.h"

namespace kit::qt::testing {
namespace {

using Clipboard = MainWindowTest;

// Holds the process to the address space it uses now and `headroom` bytes
// more, for as long as it lives.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(std::size_t headroom) {
    getrlimit(RLIMIT_AS, &old_);
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limit = old_;
    limit.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + headroom;
    ok_ = setrlimit(RLIMIT_AS, &limit) == 0;
  }
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &old_); }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  bool ok_ = false;
};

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

TEST_F(Clipboard, ACopyWithoutMemoryForTheItemKeepsTheOldContents) {
  ASSERT_NE(copyToClipboard(u"old contents"), 0);
  // The item needs as much again as the text's 256 MB; the limit leaves
  // the toolkit's other threads room, but not that.
  const Text large(std::size_t{1} << 27, u'x');
  int copied = 1;
  {
    AddressSpaceLimit limit(std::size_t{64} << 20);
    ASSERT_TRUE(limit.ok());
    copied = copyToClipboard(large);
  }
  EXPECT_EQ(copied, 0);
  EXPECT_EQ(clipboardContents(), u"old contents");
}

// Another program reads a large item while memory is short: it gets the
// bytes made when the item was copied, and this program goes on.
TEST_F(Clipboard, AReaderIsServedWithoutMemoryToSpare) {
  const Text large(std::size_t{1} << 25, u'x');  // 64 MB as text, 32 MB as UTF-8
  ASSERT_NE(copyToClipboard(large), 0);
  QTemporaryDir folder;
  QProcess reader;
  reader.setStandardOutputFile(folder.filePath(QStringLiteral("read")));
  // Started before the limit, which it would inherit.
  reader.start(QStringLiteral("xclip"),
               {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
  ASSERT_TRUE(reader.waitForStarted()) << "xclip (Debian package xclip) could not start";
  {
    AddressSpaceLimit limit(std::size_t{32} << 20);
    ASSERT_TRUE(limit.ok());
    EXPECT_TRUE(waitUntil([&] { return reader.state() == QProcess::NotRunning; },
                          "xclip to read the clipboard"));
  }
  EXPECT_EQ(reader.exitCode(), 0);
  EXPECT_EQ(QFileInfo(folder.filePath(QStringLiteral("read"))).size(), 1 << 25);
  EXPECT_EQ(clipboardContents().size(), large.size());
}

// Each request that the owner leaves unanswered holds the window for the
// toolkit's whole wait, so a paste asks for one form of text only.
TEST_F(Clipboard, AnOwnerThatNamesItsFormsButSendsNoTextIsAskedOnce) {
  QProcess owner;
  owner.start(QStringLiteral(RUVO_MUTE_OWNER), {QStringLiteral("--answer-targets")});
  ASSERT_TRUE(waitUntil([&] { return owner.canReadLine(); }, "the owner to take the clipboard"));
  ASSERT_EQ(owner.readLine().trimmed(), "ready");
  EXPECT_EQ(clipboardContents(), u"");
  owner.closeWriteChannel();
  ASSERT_TRUE(waitUntil([&] { return owner.state() == QProcess::NotRunning; }, "the owner to end"));
  QList<QByteArray> unanswered;
  for (const QByteArray& line : owner.readAllStandardOutput().split('\n'))
    if (line.startsWith("request ")) unanswered.append(line.split(' ').value(1));
  EXPECT_EQ(unanswered.size(), 1) << "requests left unanswered: "
                                  << QByteArray(unanswered.join(' ')).toStdString();
}

}  // namespace
}  // namespace kit::qt::testing
