// Shortcut translation: the window's table takes keys before the editor.
#include <QClipboard>
#include <QTest>

#include "shared/ids.h"
#include "tests/kit/qt/qt_fixture.h"

namespace kit::qt::testing {
namespace {

using Shortcuts = MainWindowTest;

std::vector<int> menuCommands(const std::vector<core::Event>& events) {
  std::vector<int> commands;
  for (const core::Event& event : events)
    if (event.code == EVENT_MENU) commands.push_back(event.object);
  return commands;
}

TEST_F(Shortcuts, CtrlCIsTheEditorsCopyUntilBoundThenTheCommand) {
  focusEditor();
  setControlText(ruvo::EDITOR_GADGET, u"whole text");
  editor().SendScintilla(SCI_SETSEL, 0UL, 5L);  // "whole"
  QTest::keyClick(&editor(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(menuCommands(events()).empty());
  EXPECT_EQ(clipboardContents(), u"whole");

  ASSERT_NE(bindShortcut(ruvo::MAIN_WINDOW, ruvo::CTRL_C, ruvo::CMD_COPY_ALL), 0);
  copyToClipboard(u"untouched");
  QTest::keyClick(&editor(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(menuCommands(events()), std::vector<int>{ruvo::CMD_COPY_ALL});
  EXPECT_EQ(clipboardContents(), u"untouched");  // the editor never saw it

  // Modifiers must match exactly.
  QTest::keyClick(&editor(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(menuCommands(events()).empty());
}

TEST_F(Shortcuts, BoundCtrlVReplacesNothingInTheEditor) {
  focusEditor();
  setControlText(ruvo::EDITOR_GADGET, u"kept");
  copyToClipboard(u"pasted");
  bindShortcut(ruvo::MAIN_WINDOW, ruvo::CTRL_V, ruvo::CMD_PASTE);
  bindShortcut(ruvo::MAIN_WINDOW, ruvo::CTRL_V, ruvo::CMD_PASTE);
  QTest::keyClick(&editor(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(menuCommands(events()), std::vector<int>{ruvo::CMD_PASTE});
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), u"kept");
}

TEST_F(Shortcuts, F10TakesTheKeyboardToTheMenuBarAndGivesItBack) {
  focusEditor();
  QMenuBar* bar = window().menuBar();
  ASSERT_NE(bar, nullptr);
  QTest::keyClick(&editor(), Qt::Key_F10);
  EXPECT_TRUE(bar->hasFocus());
  EXPECT_EQ(bar->activeAction(), bar->actions().value(0));  // "File", not yet dropped open
  QTest::keyClick(bar, Qt::Key_F10);
  EXPECT_EQ(QApplication::focusWidget(), &editor());
  EXPECT_EQ(bar->activeAction(), nullptr);
  // With a modifier it is no menu key; bound, it is the binding's.
  QTest::keyClick(&editor(), Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), &editor());
  ASSERT_NE(bindShortcut(ruvo::MAIN_WINDOW, 0x79, ruvo::CMD_ABOUT), 0);  // VK_F10
  QTest::keyClick(&editor(), Qt::Key_F10);
  EXPECT_EQ(QApplication::focusWidget(), &editor());
  EXPECT_EQ(menuCommands(events()), std::vector<int>{ruvo::CMD_ABOUT});
}

TEST_F(Shortcuts, BindingAnUnknownWindowFails) {
  EXPECT_EQ(bindShortcut(7, ruvo::CTRL_C, ruvo::CMD_COPY_ALL), 0);
}

TEST_F(Shortcuts, TabInTheEditorTypesOneTabEvenOverASelection) {
  focusEditor();
  setControlText(ruvo::EDITOR_GADGET, u"ab");
  editor().SendScintilla(SCI_GOTOPOS, 1L);
  QTest::keyClick(&editor(), Qt::Key_Tab);
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), u"a\tb");

  // Across lines the widget would indent them; the field replaces them.
  setControlText(ruvo::EDITOR_GADGET, u"one\ntwo\nthree");
  editor().SendScintilla(SCI_SETSEL, 1UL, 10L);  // "ne\r\ntwo\r\n"
  QTest::keyClick(&editor(), Qt::Key_Tab);
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), u"o\tthree");
  EXPECT_TRUE(menuCommands(events()).empty());
  EXPECT_EQ(QApplication::focusWidget(), &editor());
}

TEST_F(Shortcuts, ShiftTabKeepsTheFocusInTheOnlyTabStopAndTypesNothing) {
  focusEditor();
  setControlText(ruvo::EDITOR_GADGET, u"ab");
  // NOTE: X11 delivers Shift+Tab as Backtab with Shift held.
  QTest::keyClick(&editor(), Qt::Key_Backtab, Qt::ShiftModifier);
  QTest::keyClick(&editor(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), u"ab");
  EXPECT_EQ(QApplication::focusWidget(), &editor());
  EXPECT_TRUE(menuCommands(events()).empty());
}

TEST_F(Shortcuts, TabWithNoFocusedControlMovesTheFocusToTheEditor) {
  // No control has the focus when the window first shows.
  EXPECT_NE(QApplication::focusWidget(), &editor());
  QWidget* receiver = QApplication::focusWidget() ? QApplication::focusWidget() : &window();
  QTest::keyClick(receiver, Qt::Key_Tab);
  EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == &editor(); },
                        "the editor to take the focus"));
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), u"");
}

TEST_F(Shortcuts, TheRealKeyboardPathGoesThroughTheTable) {
  // Through the window system: the key event goes to the window first.
  focusEditor();
  bindShortcut(ruvo::MAIN_WINDOW, 0x20000 | 0x70, 42);  // Ctrl+F1
  QTest::keyClick(window().windowHandle(), Qt::Key_F1, Qt::ControlModifier);
  EXPECT_EQ(menuCommands(events()), std::vector<int>{42});
}

}  // namespace
}  // namespace kit::qt::testing
