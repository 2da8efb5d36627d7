/*
 * Runs the program in a forked child against fake kit operations and hands its call log back to
 * the parent. Most fakes append a line to an in-memory list, which reaches the temporary file only
 * through releaseKit, so a child that ends without it leaves an empty log. Events come from core's
 * queue first and from the script once that is empty. Window, control and clipboard state lives in
 * globals that the fakes read back.
 */
#include "scripted_kit.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "app/program.h"
#include "kit/core/events.h"
#include "kit/core/files.h"
#include "kit/core/shortcuts.h"

namespace scripted {
namespace {

std::vector<std::string> calls;
// Keyed by window number, as captions is; controlTexts is keyed by control number.
std::map<int, kit::core::ShortcutTable> shortcutTables;
std::map<int, kit::Text> controlTexts;
// Also the register of known windows: nativeWindowHandle gives null for a number without an entry
// here.
std::map<int, kit::Text> captions;

// Keeps each logged call on one line by escaping CR and LF. Works on UTF-16 units, so é becomes
// one '?' and an emoji, a surrogate pair, becomes two.
std::string narrow(const kit::Text& text) {
  std::string out;
  for (char16_t unit : text) {
    if (unit == u'\r')
      out += "\\r";
    else if (unit == u'\n')
      out += "\\n";
    else
      out += unit < 0x80 ? static_cast<char>(unit) : '?';
  }
  return out;
}

void record(const std::string& call) { calls.push_back(call); }

// Makes a distinct value for each kind and number, as long as numbers stay below 1000: window 0
// gives 1001, font 20 gives 5021. The fakes here only compare these values and never dereference
// them.
kit::NativeHandle fakeHandle(int kind, int number) {
  return reinterpret_cast<kit::NativeHandle>(static_cast<std::uintptr_t>(kind * 1000 + number + 1));
}

}  // namespace

Step menu(int command) { return {kit::EVENT_MENU, command, 0, 0}; }
Step closeRequest() { return {kit::EVENT_CLOSE_WINDOW, 0, 0, 0}; }
Step editorChanged() { return {kit::EVENT_GADGET, 14, 0, 0}; }
Step systemMessage() { return {0x000F, 0, 0, 0}; }

Script& script() {
  static Script current;
  return current;
}

// Returns -1 when the log file cannot be made, and also when the child dies by a signal instead of
// exiting.
int runProgram(const Script& wanted, std::vector<std::string>& log) {
  std::string logTemplate =
      (std::filesystem::temp_directory_path() / "ruvo-program-log-XXXXXX").string();
  // mkstemp writes the chosen name over the X's, so it needs the string's own buffer; logPath
  // stays valid while logTemplate lives.
  char* logPath = logTemplate.data();
  const int fd = mkstemp(logPath);
  if (fd < 0) return -1;
  // Just the name is needed from here on: the child's releaseKit opens the file again by path.
  close(fd);
  const pid_t child = fork();
  if (child == 0) {
    // After the fork this changes the child's copy alone, so steps used up and calls recorded
    // there do not carry over into the parent's next run.
    script() = wanted;
    script().logPath = logPath;
    ruvo::runProgram();
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::ifstream in(logPath);
  log.clear();
  for (std::string line; std::getline(in, line);) log.push_back(line);
  unlink(logPath);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace scripted

// ------------------------------------------------- the backend's operations

namespace kit {

using scripted::record;
using scripted::script;

int initKit() {
  record("initKit");
  return script().noDisplay ? 0 : 1;
}

// A script step is taken only when core's queue is empty, so events the program posted itself come
// before the next step.
int nextEvent() {
  core::Event event;
  if (!core::takeEvent(event)) {
    if (script().steps.empty()) {
      // The program waited for more than the scenario offers.
      record("nextEvent: script exhausted");
      // The log must be written before _Exit, which runs no destructors or exit handlers. Status 2
      // then reaches the caller of runProgram.
      releaseKit();
      std::_Exit(2);
    }
    const core::Event step = script().steps.front();
    script().steps.pop_front();
    // Any other code is a bare system message and is returned directly, without touching core's
    // queue.
    if (step.code != EVENT_GADGET && step.code != EVENT_MENU && step.code != EVENT_CLOSE_WINDOW)
      return step.code;
    // Goes through core's queue, like an event that a real window queued, instead of being
    // returned straight from the script.
    core::postEvent(step);
    core::takeEvent(event);
  }
  return event.code;
}

// The entry count is taken after binding, so the log shows whether a repeated combination added an
// entry.
int bindShortcut(int window, std::int32_t combination, int command) {
  auto& table = scripted::shortcutTables[window];
  table.bind(combination, command);
  record("bindShortcut " + std::to_string(window) + " " + std::to_string(combination) + " " +
         std::to_string(command) + " entries=" + std::to_string(table.entries().size()));
  return 1;
}

int showMessage(const Text& title, const Text& text, int flags) {
  record("showMessage \"" + scripted::narrow(title) + "\" \"" + scripted::narrow(text) + "\" " +
         std::to_string(flags));
  return MESSAGE_OK_CHOSEN;
}

// Records itself first so that it appears in the file too. Opening the file truncates it, so a
// second call rewrites the whole list and duplicates nothing.
void releaseKit() {
  record("releaseKit");
  core::releaseAllFiles();
  core::clearEvents();
  std::ofstream out(script().logPath);
  for (const std::string& call : scripted::calls) out << call << '\n';
}

NativeHandle makeWindow(int window, int x, int y, int innerWidth, int innerHeight,
                        const Text& caption, std::uint32_t flags) {
  std::ostringstream call;
  call << "makeWindow " << window << ' ' << x << ' ' << y << ' ' << innerWidth << ' ' << innerHeight
       << " \"" << scripted::narrow(caption) << "\" 0x" << std::hex << flags;
  record(call.str());
  scripted::captions[window] = caption;
  // emplace keeps a table that is already there, so shortcuts bound before the window was made
  // survive.
  scripted::shortcutTables.emplace(window, core::ShortcutTable{});
  return scripted::fakeHandle(1, window);
}

NativeHandle nativeWindowHandle(int window) {
  return scripted::captions.count(window) ? scripted::fakeHandle(1, window) : nullptr;
}

void setCaption(int window, const Text& caption) {
  record("setCaption " + std::to_string(window) + " \"" + scripted::narrow(caption) + "\"");
  scripted::captions[window] = caption;
}

void setBackgroundColor(int window, std::uint32_t colour) {
  std::ostringstream call;
  call << "setBackgroundColor " << window << " 0x" << std::hex << colour;
  record(call.str());
}

// Logs whether the handle is window 0's in words, since a raw handle value would say little in an
// expected log.
NativeHandle beginMenuBar(int menu, NativeHandle window) {
  record("beginMenuBar " + std::to_string(menu) +
         (window == scripted::fakeHandle(1, 0) ? " window0" : " other"));
  return scripted::fakeHandle(2, menu);
}

// Every heading gets the same handle, 3001.
NativeHandle addMenuHeading(const Text& text) {
  record("addMenuHeading \"" + scripted::narrow(text) + "\"");
  return scripted::fakeHandle(3, 0);
}

int addMenuCommand(int command, const Text& text) {
  record("addMenuCommand " + std::to_string(command) + " \"" + scripted::narrow(text) + "\"");
  return 1;
}

int addMenuSeparator() {
  record("addMenuSeparator");
  return 1;
}

NativeHandle attachStatusBar(int statusBar, NativeHandle window) {
  record("attachStatusBar " + std::to_string(statusBar) +
         (window == scripted::fakeHandle(1, 0) ? " window0" : " other"));
  return scripted::fakeHandle(4, statusBar);
}

int addStatusField(int width) {
  record("addStatusField " + std::to_string(width));
  return 1;
}

void setStatusFieldText(int statusBar, int field, const Text& text) {
  record("setStatusFieldText " + std::to_string(statusBar) + " " + std::to_string(field) + " \"" +
         scripted::narrow(text) + "\"");
}

int openFont(int font, const Text& face, int points) {
  record("openFont " + std::to_string(font) + " \"" + scripted::narrow(face) + "\" " +
         std::to_string(points));
  return 1;
}

NativeHandle nativeFontHandle(int font) { return scripted::fakeHandle(5, font); }

NativeHandle makeEditor(int control, int x, int y, int width, int height) {
  record("makeEditor " + std::to_string(control) + " " + std::to_string(x) + " " +
         std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(height));
  // Indexing creates an empty text for a new control and leaves an existing one as it was.
  scripted::controlTexts[control];
  return scripted::fakeHandle(6, control);
}

void setControlFont(int control, NativeHandle font) {
  record("setControlFont " + std::to_string(control) +
         (font == scripted::fakeHandle(5, 20) ? " font20" : " other"));
}

// Logs the full text, even one it then refuses. Returning 0 leaves the control's former text in
// place.
int setControlText(int control, Text text) {
  record("setControlText " + std::to_string(control) + " \"" + scripted::narrow(text) + "\"");
  // The text ends at its first zero unit, and only that part counts against editorRoom: "ab", a
  // zero and "cd" fit into a room of 2. Without a zero, find gives npos and the whole text is
  // kept.
  Text shown = text.substr(0, text.find(u'\0'));
  if (shown.size() > script().editorRoom) return 0;
  scripted::controlTexts[control] = std::move(shown);
  return 1;
}

// nullopt means the copy failed, which differs from an empty text. This call is not logged.
std::optional<Text> controlText(int control) {
  if (!script().editorTextCopies) return std::nullopt;
  return scripted::controlTexts[control];
}

namespace {

// Uses up one answer per dialog; once they run out, each further dialog returns an empty path.
Text answer(std::deque<Text>& answers) {
  if (answers.empty()) return {};
  Text path = answers.front();
  answers.pop_front();
  return path;
}

std::string dialogCall(const char* name, const Text& title, const Text& defaultFile,
                       const Text& pattern, int patternIndex) {
  return std::string(name) + " \"" + scripted::narrow(title) + "\" \"" +
         scripted::narrow(defaultFile) + "\" \"" + scripted::narrow(pattern) + "\" " +
         std::to_string(patternIndex);
}

}  // namespace

Text askOpenPath(const Text& title, const Text& defaultFile, const Text& pattern,
                 int patternIndex) {
  record(dialogCall("askOpenPath", title, defaultFile, pattern, patternIndex));
  return answer(script().openAnswers);
}

Text askSavePath(const Text& title, const Text& defaultFile, const Text& pattern,
                 int patternIndex) {
  record(dialogCall("askSavePath", title, defaultFile, pattern, patternIndex));
  return answer(script().saveAnswers);
}

int copyToClipboard(const Text& text) {
  record("copyToClipboard \"" + scripted::narrow(text) + "\"");
  // Replaces the scenario's starting clipboard, so a later clipboardContents returns what the
  // program copied.
  script().clipboard = text;
  return 1;
}

Text clipboardContents() {
  record("clipboardContents");
  return script().clipboard;
}

}  // namespace kit
