// Message boxes and file dialogs: modal to the user, not to close requests.
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "shared/ids.h"
#include "tests/kit/qt/qt_fixture.h"
#include "tests/kit/qt/x11_helpers.h"

namespace kit::qt::testing {
namespace {

using Modal = MainWindowTest;

template <typename Dialog>
Dialog* openDialog() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<Dialog*>(top); dialog && dialog->isVisible()) return dialog;
  return nullptr;
}

// Runs `inside` once the dialog that `show` opens is up; `show` returns
// after the dialog has been closed by `inside`.
template <typename Dialog>
void whileShown(const std::function<void(Dialog&)>& inside, const std::function<void()>& show) {
  bool ran = false;
  std::function<void()> poll;
  poll = [&] {
    Dialog* dialog = openDialog<Dialog>();
    if (!dialog || !QTest::qWaitForWindowExposed(dialog, WAIT_LIMIT_MILLISECONDS)) {
      QTimer::singleShot(20, poll);
      return;
    }
    ran = true;
    inside(*dialog);
  };
  QTimer::singleShot(20, poll);
  // A failed check inside must not leave the dialog up for ever.
  QTimer rescue;
  rescue.setSingleShot(true);
  QObject::connect(&rescue, &QTimer::timeout, [] {
    if (Dialog* dialog = openDialog<Dialog>()) dialog->reject();
  });
  rescue.start(WAIT_LIMIT_MILLISECONDS);
  show();
  EXPECT_TRUE(ran) << "the dialog did not show within " << WAIT_LIMIT_MILLISECONDS / 1000 << " s";
}

TEST_F(Modal, MessageBoxShowsTitleTextAndOneOkButton) {
  whileShown<QMessageBox>(
      [&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Help"));
        EXPECT_EQ(box.text(), QStringLiteral("File: by use & more "));
        EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box.buttons().size(), 1);
        EXPECT_EQ(box.parentWidget(), &window());
        // Copying the box puts its title and text on the clipboard.
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        const Text copied = clipboardContents();
        EXPECT_NE(copied.find(u"Help"), Text::npos);
        EXPECT_NE(copied.find(u"File: by use & more"), Text::npos);
        box.button(QMessageBox::Ok)->click();
      },
      [] { showMessage(u"Help", u"File: by use & more ", MESSAGE_OK); });
}

// As on Windows, a message box can be moved and closed from its title bar,
// not minimised or maximised. The box asks X11 window managers for that
// through the Motif hints they read (weston's does in full; openbox offers
// to iconify any dialog).
TEST_F(Modal, MessageBoxAsksForACloseButtonOnly) {
  whileShown<QMessageBox>(
      [&](QMessageBox& box) {
        const Qt::WindowFlags flags = box.windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        // _MOTIF_WM_HINTS: which fields count, functions, decorations, ...
        constexpr long HAS_FUNCTIONS = 1, HAS_DECORATIONS = 2;
        constexpr long ALL_BUT_LISTED = 1, MINIMIZE = 8, MAXIMIZE = 16, CLOSE = 32;
        constexpr long DECOR_MINIMIZE = 32, DECOR_MAXIMIZE = 64;
        const std::vector<long> hints = windowProperty(box.winId(), "_MOTIF_WM_HINTS");
        ASSERT_GE(hints.size(), 3u) << "the box has no Motif hints";
        EXPECT_EQ(hints[0] & (HAS_FUNCTIONS | HAS_DECORATIONS), HAS_FUNCTIONS | HAS_DECORATIONS);
        EXPECT_EQ(hints[1] & (ALL_BUT_LISTED | MINIMIZE | MAXIMIZE | CLOSE), CLOSE);
        EXPECT_EQ(hints[2] & (ALL_BUT_LISTED | DECOR_MINIMIZE | DECOR_MAXIMIZE), 0);
        box.accept();
      },
      [] { showMessage(u"Info", u"A Brantiver Inc. Software."); });
}

// What a window manager's title bar then offers the box, as it lists it in
// _NET_WM_ALLOWED_ACTIONS. Run on a display that RUVO_WINDOW_MANAGER's
// window manager manages; openbox offers to iconify every dialog.
using UnderAWindowManager = MainWindowTest;

TEST_F(UnderAWindowManager, TheBoxCanBeClosedButNotMaximised) {
  const char* manager = std::getenv("RUVO_WINDOW_MANAGER");
  ASSERT_NE(manager, nullptr) << "RUVO_WINDOW_MANAGER names no window manager";
  const bool iconifies = std::string_view(manager) == "openbox";
  whileShown<QMessageBox>(
      [&](QMessageBox& box) {
        std::vector<std::string> actions;
        const auto offers = [&](std::string_view action) {
          return std::find(actions.begin(), actions.end(), action) != actions.end();
        };
        EXPECT_TRUE(waitUntil(
            [&] {
              actions = windowAtomNames(box.winId(), "_NET_WM_ALLOWED_ACTIONS");
              return offers("_NET_WM_ACTION_CLOSE") && offers("_NET_WM_ACTION_MOVE");
            },
            std::string(manager) + " to offer to move and close the box"));
        std::string listed;
        for (const std::string& action : actions) listed += ' ' + action;
        EXPECT_FALSE(offers("_NET_WM_ACTION_MAXIMIZE_HORZ")) << listed;
        EXPECT_FALSE(offers("_NET_WM_ACTION_MAXIMIZE_VERT")) << listed;
        EXPECT_EQ(offers("_NET_WM_ACTION_MINIMIZE"), iconifies) << listed;
        box.accept();
      },
      [] { showMessage(u"Help", u"File: by use & more "); });
}

TEST_F(Modal, WhileABoxIsUpTheWindowTakesNoInputButQueuesItsCloseRequest) {
  focusEditor();
  setControlText(ruvo::EDITOR_GADGET, u"text");
  std::vector<core::Event> taken;
  whileShown<QMessageBox>(
      [&](QMessageBox& box) {
        EXPECT_FALSE(window().inputEnabled());
        EXPECT_TRUE(box.isEnabled());
        // Nothing is disabled, so nothing paints greyed.
        EXPECT_TRUE(window().menuBar()->isEnabled());
        EXPECT_TRUE(editor().isEnabled());
        QTest::mouseClick(editor().viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(window().menuBar(), Qt::LeftButton, {}, QPoint(10, 5));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu dropped down";
        QTest::keyClicks(&editor(), "typed");
        window().shortcuts.bind(ruvo::CTRL_C, ruvo::CMD_COPY_ALL);
        QTest::keyClick(&editor(), Qt::Key_C, Qt::ControlModifier);
        // The close request comes through the X server after the input
        // above was delivered: once it is queued, the input had its chance.
        sendCloseRequest(window().winId());
        EXPECT_TRUE(takeEventsUntil(EVENT_CLOSE_WINDOW, taken));
        QTest::keyClick(&box, Qt::Key_Return);
      },
      [] { showMessage(u"Ruvo", u"Couldn't open the file!"); });
  for (const core::Event& event : events()) taken.push_back(event);
  // The editor's focus changes are queued too; no command is.
  int closes = 0;
  for (const core::Event& event : taken) {
    EXPECT_NE(event.code, EVENT_MENU);
    if (event.code == EVENT_CLOSE_WINDOW) {
      ++closes;
      EXPECT_EQ(event.object, ruvo::MAIN_WINDOW);
    }
  }
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), u"text");
  EXPECT_TRUE(window().inputEnabled());
  EXPECT_TRUE(window().isVisible());
  // Typing continues in the editor.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  EXPECT_EQ(QApplication::focusWidget(), &editor());
}

TEST_F(Modal, CloseRequestFromTheWindowSystemIsQueued) {
  sendCloseRequest(window().winId());
  std::vector<core::Event> queued;
  ASSERT_TRUE(takeEventsUntil(EVENT_CLOSE_WINDOW, queued));
  for (const core::Event& event : events()) queued.push_back(event);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].code, EVENT_CLOSE_WINDOW);
  EXPECT_TRUE(window().isVisible());
}

TEST_F(Modal, OpenDialogAcceptsATypedNameThatDoesNotExist) {
  QTemporaryDir folder;
  const QString missing = folder.filePath(QStringLiteral("not here.txt"));
  Text chosen;
  whileShown<QFileDialog>(
      [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose the movie to play"));
        // The desktop's own dialog may stand in; a bare display has none.
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog.nameFilters().size(), 1);
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->text().isEmpty());
        name->setText(missing);
        QTest::keyClick(name, Qt::Key_Return);
      },
      [&] { chosen = askOpenPath(u"Choose the movie to play", u"", u"All files (*.*)|*.*", 0); });
  EXPECT_EQ(chosen, fromQString(missing));
}

TEST_F(Modal, AllFilesMatchesNamesWithoutADot) {
  QTemporaryDir folder;
  QFile(folder.filePath(QStringLiteral("README"))).open(QIODevice::WriteOnly);
  QFile(folder.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
  whileShown<QFileDialog>(
      [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("All files (*.*)"));
        dialog.setDirectory(folder.path());
        auto* files = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(files, nullptr);
        const QModelIndex listed = files->index(folder.path());
        EXPECT_TRUE(waitUntil([&] { return files->rowCount(listed) >= 2; },
                              "the dialog to list both files"));
        EXPECT_EQ(files->rowCount(listed), 2);  // README too, not only notes.txt
        dialog.reject();
      },
      [] { askOpenPath(u"Open", u"", u"All files (*.*)|*.*", 0); });
}

// A file whose first read never returns (/proc/kmsg waits for the next
// kernel message, and only root may read it) is listed by name alone, and
// the dialog closes.
TEST_F(Modal, AFileThatNeverAnswersAReadIsListedAndTheDialogCloses) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may read /proc/kmsg";
  QTemporaryDir folder;
  ASSERT_TRUE(QFile::link(QStringLiteral("/proc/kmsg"), folder.filePath(QStringLiteral("kmsg"))));
  whileShown<QFileDialog>(
      [&](QFileDialog& dialog) {
        dialog.setDirectory(folder.path());
        auto* files = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(files, nullptr);
        const QModelIndex listed = files->index(folder.filePath(QStringLiteral("kmsg")));
        EXPECT_TRUE(waitUntil([&] { return !files->type(listed).isEmpty(); },
                              "the dialog to tell the file's type"));
        dialog.reject();
      },
      [] { askOpenPath(u"Open", u"", u"All files (*.*)|*.*", 0); });
}

TEST_F(Modal, SaveDialogProposesTheNameAndCancelGivesEmptyText) {
  Text chosen = u"unchanged";
  whileShown<QFileDialog>(
      [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("nonamed.txt"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
      },
      [&] {
        chosen = askSavePath(u"Please choose file to save", u"desktop:\\nonamed.txt",
                             u"All files (*.*)|*.*", 0);
      });
  EXPECT_EQ(chosen, u"");
}

TEST_F(Modal, APathPastTheBufferCountsAsACancel) {
  QTemporaryDir folder;
  // Each name within the system's limit, the whole path past 259 units.
  const QString deep = folder.filePath(QString(200, QLatin1Char('d')));
  ASSERT_TRUE(QDir().mkpath(deep));
  const QString longName = deep + QLatin1Char('/') + QString(100, QLatin1Char('n'));
  Text chosen = u"unchanged";
  whileShown<QFileDialog>(
      [&](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(longName);
        QTest::keyClick(name, Qt::Key_Return);
      },
      [&] { chosen = askSavePath(u"Save", u"", u"All files (*.*)|*.*", 0); });
  EXPECT_EQ(chosen, u"");
}

}  // namespace
}  // namespace kit::qt::testing
