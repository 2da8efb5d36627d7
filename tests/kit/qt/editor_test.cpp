// The editor's whole-text operations and what they report.
#include <sys/wait.h>
#include <unistd.h>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include "kit/core/line_breaks.h"
#include "kit/core/utf8_codec.h"
#include "shared/ids.h"
#include "tests/kit/editor_contract.h"
#include "tests/kit/qt/address_space_cap.h"
#include "tests/kit/qt/qt_fixture.h"

namespace kit::qt::testing {
namespace {

using EditorText = MainWindowTest;

TEST_F(EditorText, EveryLineBreakComesBackAsCrLf) {
  std::vector<editor_contract::LineBreakCase> cases = editor_contract::lineBreakCases();
  cases.insert(
      cases.end(),
      {
          // The widget's UTF-8 has no unpaired surrogates.
          {"an unpaired high surrogate", Text(u"a") + char16_t(0xD800) + u"b", u"a\uFFFDb"},
          // The text goes into the widget in pieces of 65,536 units; a pair on
          // the edge stays whole.
          {"a pair across a piece's edge", Text(65535, u'a') + u"\U0001F600b",
           Text(65535, u'a') + u"\U0001F600b"},
          {"CR LF across a piece's edge", Text(65535, u'a') + u"\r\nb",
           Text(65535, u'a') + u"\r\nb"},
          {"a lone LF after a piece's edge", Text(65536, u'a') + u"\nb",
           Text(65536, u'a') + u"\r\nb"},
          {"a zero unit after a piece's edge", Text(70000, u'a') + Text(u"\r\0b", 3),
           Text(70000, u'a') + u"\r\n"},
      });
  for (const auto& row : cases) {
    setControlText(ruvo::EDITOR_GADGET, u"old text");
    setControlText(ruvo::EDITOR_GADGET, row.set);
    EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), row.read) << row.what;
  }
}

using editor_contract::repeated;

// A large text's UTF-8 is made in the text's own memory while its bytes
// stay behind the units still to be read; three-byte characters can catch
// up with them, and the rest then goes the plain way.
TEST_F(EditorText, LargeTextsComeBackWholeWhateverTheirCharacters) {
  const struct {
    const char* what;
    Text set;
  } cases[] = {
      {"Latin, Cyrillic and pairs, LF breaks",
       repeated(u"caf\u00E9 \u043C\u0438\u0440 \U0001F600 plain words\n", 40000)},
      {"three-byte characters from the start", repeated(u"\u4E2D\u6587\u5B57\r\n", 100000)},
      {"a run of them longer than the room ASCII made", repeated(u"ascii line\r\n", 100) +
                                                            repeated(u"\u4E2D", 150000) + u"\r\n" +
                                                            repeated(u"tail line\r", 1000)},
      {"lone breaks deep inside long lines",
       repeated(Text(100, u'a') + u"\n" + Text(70, u'b') + u"\r" + Text(90, u'c') + u"\r\n", 3000)},
      {"pairs across pieces, lone CR breaks",
       u"x" + repeated(u"\U0001F600", 70000) + u"\r" + repeated(u"\U0001F600\r", 30000)},
  };
  for (const auto& row : cases) {
    setControlText(ruvo::EDITOR_GADGET, row.set);
    const Text read = controlText(ruvo::EDITOR_GADGET).value_or(u"(no text)");
    const Text expected = core::withCrLfBreaks(row.set);
    EXPECT_EQ(read.size(), expected.size()) << row.what;
    EXPECT_TRUE(read == expected) << row.what;
    // Reading back turns any break into CR LF; the widget must hold them so.
    EXPECT_EQ(editor().SendScintilla(SCI_GETLENGTH), static_cast<long>(core::toUtf8(read).size()))
        << row.what;
  }
}

TEST_F(EditorText, TakesTextsFarPastTheOldFieldLimit) {
  Text text;
  for (int line = 0; line < 5000; ++line) text += u"0123456789abcdef\n";  // 85,000 units
  setControlText(ruvo::EDITOR_GADGET, text);
  const Text read = controlText(ruvo::EDITOR_GADGET).value_or(u"(no text)");
  EXPECT_EQ(read.size(), text.size() + 5000);
  EXPECT_EQ(read.substr(0, 18), u"0123456789abcdef\r\n");

  // Typed at the end of it, too.
  focusEditor();
  QTest::keyClick(&editor(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&editor(), "xyz");
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), read + u"xyz");
}

TEST_F(EditorText, SettingShowsTheStartAtTheLeftEdge) {
  Text text(3000, u'w');
  for (int line = 0; line < 400; ++line) text += u"\nline";
  setControlText(ruvo::EDITOR_GADGET, text);
  focusEditor();
  QTest::keyClick(&editor(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(&editor(), Qt::Key_Up);
  settle();
  ASSERT_GT(editor().SendScintilla(SCI_GETFIRSTVISIBLELINE), 0);

  setControlText(ruvo::EDITOR_GADGET, text);
  settle();
  EXPECT_EQ(editor().SendScintilla(SCI_GETFIRSTVISIBLELINE), 0);
  EXPECT_EQ(editor().SendScintilla(SCI_GETXOFFSET), 0);
  EXPECT_EQ(editor().SendScintilla(SCI_GETCURRENTPOS), 0);
}

// Memory runs out inside the widget (the new text is made before the cap,
// the widget's copy of it does not fit under it): the old text, its caret
// and the view stay, and the result says the text was not taken.
TEST_F(EditorText, ATextTheWidgetCannotTakeLeavesTheOldOne) {
  Text old;
  for (int line = 0; line < 200; ++line) old += u"an old line\n";
  ASSERT_NE(setControlText(ruvo::EDITOR_GADGET, old), 0);
  editor().SendScintilla(SCI_SETSEL, 30L, 25L);
  editor().SendScintilla(SCI_SETFIRSTVISIBLELINE, 50L);
  settle();
  Text large(std::size_t{256} << 20, u'a');
  AddressSpaceCap cap(std::size_t{64} << 20);
  ASSERT_TRUE(cap.capped());
  const int taken = setControlText(ruvo::EDITOR_GADGET, std::move(large));
  cap.lift();
  EXPECT_EQ(taken, 0);
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), core::withCrLfBreaks(old));
  EXPECT_EQ(editor().SendScintilla(SCI_GETANCHOR), 30);
  EXPECT_EQ(editor().SendScintilla(SCI_GETCURRENTPOS), 25);
  EXPECT_EQ(editor().SendScintilla(SCI_GETFIRSTVISIBLELINE), 50);
  // And it goes on taking texts that fit.
  EXPECT_NE(setControlText(ruvo::EDITOR_GADGET, u"after"), 0);
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), u"after");
}

// Runs `body` in a forked child under an AddressSpaceCap of `room`, and
// returns what it returned, or how the child ended when it did not return.
// The body may use the widget's memory only: the child shares the parent's
// connection to the display, and Qt's other threads are not in it.
std::string inCappedChild(std::size_t room,
                          const std::function<std::string(AddressSpaceCap&)>& body) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "(no pipe)";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::string said = "(no cap)";
    // Nothing may leave the child but through the pipe: an exception would
    // go on to run the parent's tests in it.
    try {
      AddressSpaceCap cap(room);
      if (cap.capped()) said = body(cap);
    } catch (const std::exception& thrown) {
      said = std::string("(the body threw ") + thrown.what() + ")";
    }
    (void)!write(pipeEnds[1], said.data(), said.size());
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string said;
  char piece[256];
  ssize_t got;
  while ((got = read(pipeEnds[0], piece, sizeof piece)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) said.append(piece, static_cast<std::size_t>(got));
  close(pipeEnds[0]);
  int how = 0;
  if (child < 0) return "(no child)";
  waitpid(child, &how, 0);
  if (WIFSIGNALED(how)) said += "(the child ended by signal " + std::to_string(WTERMSIG(how)) + ")";
  return said;
}

// Memory for the copy of a text runs out: the result is no text, told apart
// from an empty one, rather than the process ending, and the widget keeps
// the text for a copy once there is room again.
TEST_F(EditorText, ATextThatCannotBeCopiedOutIsNoTextAndStays) {
  const std::size_t units = std::size_t{64} << 20;  // 64 MB in the widget, twice that as a copy
  ASSERT_NE(setControlText(ruvo::EDITOR_GADGET, Text(units, u'a') + u"\nend"), 0);
  const std::string said = inCappedChild(std::size_t{32} << 20, [&](AddressSpaceCap& cap) {
    const std::optional<Text> capped = controlText(ruvo::EDITOR_GADGET);
    if (capped) return "copied " + std::to_string(capped->size()) + " units under the cap";
    cap.lift();
    const std::optional<Text> after = controlText(ruvo::EDITOR_GADGET);
    if (!after) return std::string("no text after the cap");
    return std::string(*after == Text(units, u'a') + u"\r\nend" ? "the same text" : "another text");
  });
  EXPECT_EQ(said, "the same text");
}

TEST_F(EditorText, UnknownControlsAreIgnored) {
  setControlText(99, u"nothing");
  EXPECT_EQ(controlText(99), u"");
}

using EditorEvents = MainWindowTest;

TEST_F(EditorEvents, SettingTextQueuesNothingButTypingDoes) {
  focusEditor();
  setControlText(ruvo::EDITOR_GADGET, u"set by the program\nsecond line");
  EXPECT_TRUE(events().empty());

  QTest::keyClick(&editor(), Qt::Key_End, Qt::ControlModifier);
  core::clearEvents();
  QTest::keyClicks(&editor(), "!");
  const std::vector<core::Event> typed = events();
  ASSERT_FALSE(typed.empty());
  EXPECT_EQ(typed.front().code, EVENT_GADGET);
  EXPECT_EQ(typed.front().object, ruvo::EDITOR_GADGET);
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), u"set by the program\r\nsecond line!");
}

// The caret blinks after input however long its line is.
TEST_F(EditorEvents, TheCaretBlinksOnLinesOfAnyLength) {
  focusEditor();
  for (const std::size_t length : {std::size_t{10}, std::size_t{1} << 20}) {
    setControlText(ruvo::EDITOR_GADGET, Text(length, u'w'));
    QTest::keyClick(&editor(), Qt::Key_End);
    settle();
    EXPECT_EQ(editor().SendScintilla(SCI_GETCARETPERIOD), QApplication::cursorFlashTime() / 2)
        << length << " units";
  }
}

TEST_F(EditorEvents, FocusChangesAreReported) {
  editor().setFocus(Qt::MouseFocusReason);
  std::vector<core::Event> gained = events();
  ASSERT_EQ(gained.size(), 1u);
  EXPECT_EQ(gained[0].code, EVENT_GADGET);
  EXPECT_EQ(gained[0].object, ruvo::EDITOR_GADGET);
  editor().clearFocus();
  EXPECT_EQ(events().size(), 1u);
}

// A keyboard layout chosen while the program runs is the one it types
// with: the same key, through the X server, gives a Cyrillic letter once the
// Russian layout is set.
TEST_F(EditorEvents, AKeyboardLayoutChosenAtRunTimeIsFollowed) {
  const auto run = [](const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(WAIT_LIMIT_MILLISECONDS) &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  };
  focusEditor();
  setControlText(ruvo::EDITOR_GADGET, u"");
  ASSERT_TRUE(run(QStringLiteral("setxkbmap"), {QStringLiteral("ru")}))
      << "setxkbmap (Debian package x11-xkb-utils) could not set the layout";
  // The key at F's place, by its key code: xdotool would map a key name
  // onto a spare key of the layout in force.
  const bool typed = run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("41")});
  const bool arrived =
      typed && waitUntil([] { return controlText(ruvo::EDITOR_GADGET) == u"\u0430"; },
                         "the Cyrillic letter to be typed");
  run(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
  EXPECT_TRUE(typed);
  EXPECT_TRUE(arrived) << "typed: " << core::toUtf8(controlText(ruvo::EDITOR_GADGET).value_or(u""));
}

TEST_F(EditorEvents, EnterAndTheEditorsOwnPasteKeepCrLf) {
  focusEditor();
  setControlText(ruvo::EDITOR_GADGET, u"");
  QTest::keyClicks(&editor(), "a");
  QTest::keyClick(&editor(), Qt::Key_Return);
  QTest::keyClicks(&editor(), "b");
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), u"a\r\nb");

  copyToClipboard(u"1\n2\r3");
  QTest::keyClick(&editor(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), u"a\r\nb1\r\n2\r\n3");
}

TEST_F(EditorEvents, KeysAFieldDoesNotHaveDoNothing) {
  focusEditor();
  setControlText(ruvo::EDITOR_GADGET, u"one\r\ntwo");
  // Duplicate line, cut line, transpose, lower case, zoom, Alt+letter.
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
      {Qt::Key_D, Qt::ControlModifier},    {Qt::Key_L, Qt::ControlModifier},
      {Qt::Key_T, Qt::ControlModifier},    {Qt::Key_U, Qt::ControlModifier},
      {Qt::Key_Plus, Qt::ControlModifier}, {Qt::Key_K, Qt::AltModifier}};
  for (const auto& [key, modifiers] : keys) QTest::keyClick(&editor(), key, modifiers);
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), u"one\r\ntwo");
  EXPECT_EQ(editor().SendScintilla(SCI_GETZOOM), 0);

  // Undo and redo are the field's own.
  QTest::keyClick(&editor(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&editor(), "s");
  QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), u"one\r\ntwo");
  QTest::keyClick(&editor(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), u"one\r\ntwos");
}

}  // namespace
}  // namespace kit::qt::testing
