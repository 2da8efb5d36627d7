// The program's start-up, loop and handlers over the scripted backend, with
// the real core (files, dates, shortcut tables) underneath.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "scripted_kit.h"
#include "shared/ids.h"
#include "tests/temp_folder.h"

namespace {

using scripted::closeRequest;
using scripted::editorChanged;
using scripted::menu;
using scripted::systemMessage;
using namespace ruvo;

// Runs the whole program against a backend that plays a script and logs each call as a line of
// text, then compares those lines. A test gives run() the events and the answers to dialogs; run()
// cuts the log after as many lines as this list has, so that tests look only at what came later.
// The list must therefore match the start-up call for call: one call more or less would shift
// every later comparison. Tests of documents use real files in a temporary folder. Save takes one
// further event itself, which is why scripts put a system message after it.
const std::vector<std::string> START_UP = {
    "initKit",
    "makeWindow 0 100 100 900 700 \"Ruvo - a simple notepad\" 0xcf0000",
    "setBackgroundColor 0 0xe8c917",
    "beginMenuBar 1 window0",
    "addMenuHeading \"File\"",
    "addMenuCommand 1 \"Open...\"",
    "addMenuCommand 2 \"Save\"",
    "addMenuSeparator",
    "addMenuCommand 3 \"Quit\"",
    "addMenuHeading \"Edit\"",
    "addMenuCommand 5 \"Copy All\"",
    "addMenuCommand 6 \"Paste\"",
    "addMenuCommand 7 \"Date\"",
    "addMenuHeading \"Help\"",
    "addMenuCommand 8 \"About\"",
    "addMenuSeparator",
    "addMenuCommand 4 \"Info\"",
    "attachStatusBar 0 window0",
    "addStatusField 100",
    "setStatusFieldText 0 0 \"Welcome!\"",
    "openFont 20 \"Comic Sans MS\" 15",
    "makeEditor 14 10 10 880 647",
    "setControlFont 14 font20",
};

// Has to agree with the program's text character for character, odd spacing included. The space
// before the closing quote belongs to the text.
const std::string HELP_BOX =
    "showMessage \"Help\" \"File: by use file menu you can save and open file. and quit notepad. "
    "Edit: This tab include copy and paste.if you want to use date so please use date before "
    "writing. about: help and ownership \" 0";
const std::string OPEN_DIALOG =
    "askOpenPath \"Choose the movie to play\" \"\" \"All files (*.*)|*.*\" 0";
const std::string SAVE_DIALOG =
    "askSavePath \"Please choose file to save\" \"desktop:\\nonamed.txt\" \"All files (*.*)|*.*\" "
    "0";
// Shown alike for a cancelled dialog, a missing file and a text the editor refuses, so the tests
// tell these apart by the lines logged before it.
const std::string OPEN_FAILED = "showMessage \"Ruvo\" \"Couldn't open the file!\" 0";
const std::string SAVE_FAILED = "showMessage \"Ruvo\" \"Error: can't Save the file\" 0";

// What one run leaves behind. The exit code starts at -1, a value that no test expects, and
// startUp never holds more lines than START_UP.
struct ProgramRun {
  int exitCode = -1;
  std::vector<std::string> startUp;
  std::vector<std::string> commands;  // every call after start-up
};

ProgramRun run(scripted::Script script) {
  std::vector<std::string> log;
  ProgramRun result;
  result.exitCode = scripted::runProgram(script, log);
  // A run that ends early may log fewer lines than START_UP has, or none; the smaller size keeps
  // the iterators inside the log, and commands is then empty. With the 23 start-up lines and one
  // more, startUp gets 23 and commands one.
  const std::size_t split = std::min(log.size(), START_UP.size());
  result.startUp.assign(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(split));
  result.commands.assign(log.begin() + static_cast<std::ptrdiff_t>(split), log.end());
  return result;
}

using ruvo_tests::TempFolder;

// Widens byte by byte, which is right for ASCII only; the texts and paths given to it must keep to
// that.
kit::Text wide(const std::string& text) { return kit::Text(text.begin(), text.end()); }

// Reads in binary mode, so that line breaks come back as the bytes on disk. A file that cannot be
// opened gives an empty string, so comparing with a text that is not empty also shows that the
// file exists.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ProgramStartUp, BuildsTheWindowInOrderThenWaits) {
  const ProgramRun result = run({.steps = {closeRequest()}});
  EXPECT_EQ(result.startUp, START_UP);
  // The close request must lead straight to the release, with no other call in between.
  EXPECT_EQ(result.commands, std::vector<std::string>{"releaseKit"});
  EXPECT_EQ(result.exitCode, 0);
}

TEST(ProgramStartUp, WithoutADisplayEndsWithCodeOneAndMakesNothing) {
  const ProgramRun result = run({.steps = {closeRequest()}, .noDisplay = true});
  EXPECT_EQ(result.exitCode, 1);
  // The log is written at releaseKit: the program made no window, ran no
  // loop and had nothing to release.
  EXPECT_TRUE(result.startUp.empty());
}

// One script and the calls it must cause after start-up. With no entry in saveAnswers the save
// dialog counts as cancelled. The scenario text also becomes the test's name, so it must stay
// unique once its punctuation is replaced.
struct LoopCase {
  const char* scenario;
  std::deque<scripted::Step> steps;
  std::deque<kit::Text> saveAnswers;
  std::vector<std::string> expected;
};

class ProgramLoop : public testing::TestWithParam<LoopCase> {};

TEST_P(ProgramLoop, RunsTheCommandsOfItsEvents) {
  const LoopCase& c = GetParam();
  const ProgramRun result = run({.steps = c.steps, .saveAnswers = c.saveAnswers});
  EXPECT_EQ(result.commands, c.expected) << c.scenario;
  // Also holds for the scenarios in which Open or Save fails: a failure is reported to the user
  // and does not change the exit code.
  EXPECT_EQ(result.exitCode, 0) << c.scenario;
}

// Several scripts put About after the event that should end the program. It is a tripwire: if the
// loop ran on, the help box would appear in the log. In the Save scenarios the event right after
// Save is the one it takes itself. A close request taken there still ends the program, while an
// About taken there is dropped, so no help box is expected and a close request has to follow.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, ProgramLoop,
    testing::Values(LoopCase{"a close request ends the loop in its own pass",
                             {closeRequest(), menu(CMD_ABOUT)},
                             {},
                             {"releaseKit"}},
                    LoopCase{"Quit shuts down without returning to the loop",
                             {menu(CMD_QUIT), menu(CMD_ABOUT)},
                             {},
                             {"releaseKit"}},
                    LoopCase{"unknown commands, editor events and system messages run nothing",
                             {menu(99), menu(0), editorChanged(), systemMessage(), closeRequest()},
                             {},
                             {"releaseKit"}},
                    LoopCase{"About shows the help text",
                             {menu(CMD_ABOUT), closeRequest()},
                             {},
                             {HELP_BOX, "releaseKit"}},
                    LoopCase{"a cancelled Open says it could not open the file",
                             {menu(CMD_OPEN), closeRequest()},
                             {},
                             {OPEN_DIALOG, OPEN_FAILED, "releaseKit"}},
                    LoopCase{"a cancelled Save sets the caption to -Ruvo and reports the failure",
                             {menu(CMD_SAVE), systemMessage(), closeRequest()},
                             {},
                             {SAVE_DIALOG, "setCaption 0 \"-Ruvo\"", SAVE_FAILED, "releaseKit"}},
                    LoopCase{"a close request taken by Save ends the program",
                             {menu(CMD_SAVE), closeRequest(), menu(CMD_ABOUT)},
                             {},
                             {SAVE_DIALOG, "setCaption 0 \"-Ruvo\"", SAVE_FAILED, "releaseKit"}},
                    LoopCase{"a command taken by Save is not run",
                             {menu(CMD_SAVE), menu(CMD_ABOUT), closeRequest()},
                             {},
                             {SAVE_DIALOG, "setCaption 0 \"-Ruvo\"", SAVE_FAILED, "releaseKit"}},
                    LoopCase{"a save to a device is refused and reported",
                             {menu(CMD_SAVE), systemMessage(), closeRequest()},
                             {u"/dev/full"},
                             {SAVE_DIALOG, "setCaption 0 \"/dev/full-Ruvo\"", SAVE_FAILED,
                              "releaseKit"}}),
    // Each case is named after its scenario, so that ctest -R can pick it.
    [](const testing::TestParamInfo<LoopCase>& entry) {
      // GoogleTest accepts only ASCII letters, digits and underscores in a test name. Each other
      // character becomes one underscore, so "to -Ruvo" turns into "to__Ruvo". The cast keeps
      // isalnum from getting a negative value, for which it is undefined.
      std::string name = entry.param.scenario;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(ProgramHelp, AboutShowsTheWholeHelpTextAndInfoTheMaker) {
  const ProgramRun result = run({.steps = {menu(CMD_ABOUT), menu(CMD_INFO), closeRequest()}});
  // Stops here if the count is wrong, since the lines are picked by index below.
  ASSERT_EQ(result.commands.size(), 3u);
  // The help box's text between its quotes: 192 characters, the last a space.
  const std::string about = result.commands[0];
  const std::string opening = "showMessage \"Help\" \"", closing = "\" 0";
  ASSERT_TRUE(about.starts_with(opening) && about.ends_with(closing)) << about;
  // Cuts the title and the closing part off the log line. The check above has made sure that both
  // are there, so what remains is the message alone.
  const std::string text =
      about.substr(opening.size(), about.size() - opening.size() - closing.size());
  EXPECT_EQ(text.size(), 192u);
  EXPECT_EQ(text.back(), ' ');
  EXPECT_EQ(result.commands[1],
            "showMessage \"Ruvo\" \"A Brantiver Inc. Software. "
            "Website:https://www.brantiver.example/\" 0");
}

TEST(ProgramClipboard, CopyAllAndPasteBindTheirKeysOnceEach) {
  // Ten presses of Copy All show that binding its key again and again adds no second entry.
  std::deque<scripted::Step> steps(10, menu(CMD_COPY_ALL));
  steps.push_back(menu(CMD_PASTE));
  steps.push_back(closeRequest());
  const ProgramRun result = run({.steps = steps, .clipboard = u"from elsewhere"});
  // Each Copy All logs two lines, the copy and the binding, which fill indexes 0 to 19. Paste adds
  // three, 20 to 22, and the release is the last: 24 in all.
  ASSERT_EQ(result.commands.size(), 10u * 2 + 3 + 1);
  EXPECT_EQ(result.commands[0], "copyToClipboard \"\"");
  // The tenth binding still reports three entries: the two that are there from the start and this
  // key. Paste's key makes the fourth.
  EXPECT_EQ(result.commands[19], "bindShortcut 0 131139 5 entries=3");
  EXPECT_EQ(result.commands[20], "clipboardContents");
  // Copy All of the empty editor replaced what the clipboard held.
  EXPECT_EQ(result.commands[21], "setControlText 14 \"\"");
  EXPECT_EQ(result.commands[22], "bindShortcut 0 131158 6 entries=4");
}

TEST(ProgramClipboard, CopyAllOfATextThatCannotBeCopiedLeavesTheClipboardAndSaysNothing) {
  // Paste comes first so that the editor has a text whose copying can fail.
  const ProgramRun result = run({.steps = {menu(CMD_PASTE), menu(CMD_COPY_ALL), closeRequest()},
                                 .clipboard = u"from elsewhere",
                                 .editorTextCopies = false});
  // No copyToClipboard line and no message may appear, but Copy All still binds its key, which
  // raises the count from three to four.
  const std::vector<std::string> expected = {
      "clipboardContents", "setControlText 14 \"from elsewhere\"",
      "bindShortcut 0 131158 6 entries=3", "bindShortcut 0 131139 5 entries=4", "releaseKit"};
  EXPECT_EQ(result.commands, expected);
}

// Memory for a copy of the editor's text runs short: Save reports it after
// the caption as usual, and the file keeps its bytes, because the text is
// copied before the file is touched.
TEST(ProgramDocuments, SaveOfATextThatCannotBeCopiedLeavesTheFileAndSaysSo) {
  TempFolder folder;
  // The file must have its bytes before the program starts; the inner block on the next line
  // closes the stream, which writes them out.
  const std::string path = folder.file("kept.txt");
  { std::ofstream(path, std::ios::binary) << "the bytes on disk"; }
  // Paste fills the editor, so that Save has a text to copy when editorTextCopies makes the copy
  // fail.
  const ProgramRun result =
      run({.steps = {menu(CMD_PASTE), menu(CMD_SAVE), systemMessage(), closeRequest()},
           .saveAnswers = {wide(path)},
           .clipboard = u"typed",
           .editorTextCopies = false});
  EXPECT_EQ(contents(path), "the bytes on disk");
  const std::vector<std::string> expected = {"clipboardContents",
                                             "setControlText 14 \"typed\"",
                                             "bindShortcut 0 131158 6 entries=3",
                                             SAVE_DIALOG,
                                             "setCaption 0 \"" + path + "-Ruvo\"",
                                             SAVE_FAILED,
                                             "releaseKit"};
  EXPECT_EQ(result.commands, expected);
  // A failed save ends neither the loop nor the program with an error.
  EXPECT_EQ(result.exitCode, 0);
}

TEST(ProgramDocuments, SaveWritesTheTextAndALineBreakThenOpenReadsItBack) {
  TempFolder folder;
  const std::string path = folder.file("list.txt");
  // Save and Open are answered with the same path, so Open reads what the run itself has just
  // written.
  const ProgramRun result = run(
      {.steps = {menu(CMD_PASTE), menu(CMD_SAVE), systemMessage(), menu(CMD_OPEN), closeRequest()},
       .openAnswers = {wide(path)},
       .saveAnswers = {wide(path)},
       .clipboard = u"a\nb"});
  // Save adds one CR LF at the end and leaves the break inside the text as it was: three
  // characters become five bytes.
  EXPECT_EQ(contents(path), "a\nb\r\n");
  // The log shows line breaks as backslash sequences, whereas the file check above compares real
  // ones. The open dialog follows the caption directly, since a successful save shows no message.
  // The text read back keeps the break that Save added.
  const std::vector<std::string> expected = {"clipboardContents",
                                             "setControlText 14 \"a\\nb\"",
                                             "bindShortcut 0 131158 6 entries=3",
                                             SAVE_DIALOG,
                                             "setCaption 0 \"" + path + "-Ruvo\"",
                                             OPEN_DIALOG,
                                             "setControlText 14 \"a\\nb\\r\\n\"",
                                             "releaseKit"};
  EXPECT_EQ(result.commands, expected);
  EXPECT_EQ(result.exitCode, 0);
}

TEST(ProgramDocuments, OpeningAMissingFileChangesNothing) {
  TempFolder folder;
  const ProgramRun result = run({.steps = {menu(CMD_OPEN), closeRequest()},
                                 .openAnswers = {wide(folder.file("missing.txt"))}});
  // Nothing is set in the editor between the dialog and the message, so its text stays.
  EXPECT_EQ(result.commands, (std::vector<std::string>{OPEN_DIALOG, OPEN_FAILED, "releaseKit"}));
}

TEST(ProgramDocuments, AFileTheEditorCannotTakeLeavesItsTextAndSaysSo) {
  TempFolder folder;
  const std::string large = folder.file("large.txt");
  const std::string saved = folder.file("saved.txt");
  { std::ofstream(large, std::ios::binary) << "more than the editor takes"; }
  // The room of 5 is just enough for "typed", while the file's 26 characters are refused. The save
  // afterwards makes the editor's remaining text visible on disk.
  const ProgramRun result = run(
      {.steps = {menu(CMD_PASTE), menu(CMD_OPEN), menu(CMD_SAVE), systemMessage(), closeRequest()},
       .openAnswers = {wide(large)},
       .saveAnswers = {wide(saved)},
       .clipboard = u"typed",
       .editorRoom = 5});
  // Paste logs three lines and the open dialog one, so the attempt to set the text is at index 4
  // and the message at 5.
  ASSERT_GE(result.commands.size(), 6u);
  // The attempt is logged even though the editor refuses it; only the saved file shows that the
  // old text survived.
  EXPECT_EQ(result.commands[4], "setControlText 14 \"more than the editor takes\"");
  EXPECT_EQ(result.commands[5], OPEN_FAILED);
  EXPECT_EQ(contents(saved), "typed\r\n");
}

TEST(ProgramEditing, PasteAndDateTheEditorCannotTakeLeaveItsText) {
  TempFolder folder;
  const std::string saved = folder.file("saved.txt");
  // With room for 4 characters, both the clipboard's 20 and the date's 10 are refused, so the
  // editor is as empty at the save as it was at the start.
  const ProgramRun result = run(
      {.steps = {menu(CMD_PASTE), menu(CMD_DATE), menu(CMD_SAVE), systemMessage(), closeRequest()},
       .saveAnswers = {wide(saved)},
       .clipboard = u"much too long for it",
       .editorRoom = 4});
  EXPECT_EQ(contents(saved), "\r\n") << "the empty editor stayed empty";
  // Shows that the line break in the file comes from a save that succeeded.
  EXPECT_EQ(std::count(result.commands.begin(), result.commands.end(), SAVE_FAILED), 0);
}

TEST(ProgramDate, StampsADateInMonthDayYearForm) {
  const ProgramRun result = run({.steps = {menu(CMD_DATE), closeRequest()}});
  // The stamped text and the release, and nothing else.
  ASSERT_EQ(result.commands.size(), 2u);
  // Only the shape is checked, not the day, so a run across midnight cannot fail. regex_match must
  // cover the whole line, which rules out any text around the date.
  EXPECT_TRUE(
      std::regex_match(result.commands[0], std::regex(R"(setControlText 14 "\d\d/\d\d/\d\d\d\d")")))
      << result.commands[0];
}

TEST(ProgramLoopEnd, WaitingPastTheScriptIsAFailureNotAnExit) {
  // Guards the harness itself: a program that never ends must not pass.
  const ProgramRun result = run({.steps = {menu(CMD_ABOUT)}});
  // Set apart from 0 for a normal end and 1 for a missing display, so a script that lacks its
  // closing event cannot be taken for either.
  EXPECT_EQ(result.exitCode, 2);
}

}  // namespace
