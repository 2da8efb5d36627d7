// The Qt editor with texts that are large in two ways: a 10 MB single line
// (and a 1 MB one of CJK) and a 64 MB text of short lines, and single lines
// of 1 and 10 MB that mix Latin with Hebrew and Arabic. Prints how long the
// text takes to be shown, how long typed keys take to be shown, and the
// processor time the idle window uses per second while the caret blinks.
// Runs on a display of its own:
//
//   cmake --preset bench && cmake --build --preset bench --target qt_editor_bench
//   xvfb-run -a build/bench/bench/qt_editor_bench
//   [single|cjk|many|idle|bidi|file=PATH|end|reader|pause=S|keys=N]...
//
// file=PATH reads PATH as the program's Open does and shows it, timing the
// read and the rest apart, with the page faults each took and the process's
// peak memory after. pause=S waits S seconds: memory given back a few
// seconds earlier may by then be the host's again (see docs/performance.md),
// so `file=P pause=5 file=P` times an open on memory that must be made anew.
// end types keys at the end of the text the run before it left, as after
// file=PATH. reader waits until a screen reader is there for the runs after
// it, as on a display started with an accessibility bus that has one
// (scripts/display/x_display.py --screen-reader -- qt_editor_bench reader ...);
// with one there, file=PATH also times the first question about the text's
// offsets, which makes the document's line index.
#include <sys/resource.h>
#include <time.h>
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/qt/editor_widget.h"
#include "kit/qt/qt_kit.h"
#include "shared/ids.h"
#include "ui/main_window.h"

namespace {

using kit::qt::KitEditor;

constexpr std::size_t SINGLE_LINE_UNITS = 10 * 1000 * 1000;
constexpr std::size_t MANY_LINES_UNITS = 64 * 1000 * 1000;
constexpr std::size_t CJK_LINE_UNITS = 1000 * 1000 / 3;
// Keys typed in each place; keys=N changes it for the runs after it.
int keyCount = 5;
constexpr int IDLE_MILLISECONDS = 4000;
constexpr int READER_WAIT_MILLISECONDS = 30000;

// Prose without line breaks: words of a few letters between spaces.
kit::Text singleLine() {
  const char16_t* words = u"the quick brown fox jumps over the lazy dog 0123456789 ";
  const std::size_t length = std::char_traits<char16_t>::length(words);
  kit::Text text;
  text.reserve(SINGLE_LINE_UNITS + length);
  while (text.size() < SINGLE_LINE_UNITS) text.append(words, length);
  return text;
}

// Prose of both directions without line breaks: Latin words among Hebrew and
// Arabic ones.
kit::Text bothWaysLine(std::size_t units) {
  const char16_t* words =
      u"the quick \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd brown fox "
      u"\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 jumps 0123 ";
  const std::size_t length = std::char_traits<char16_t>::length(words);
  kit::Text text;
  text.reserve(units + length);
  while (text.size() < units) text.append(words, length);
  return text;
}

// A line of Japanese and Chinese, as the end-to-end bench's CJK line.
kit::Text cjkLine() {
  const char16_t* sentence =
      u"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3068\u4E2D\u6587\u7684\u6587\u5B57"
      u"\u304C\u6DF7\u5728\u3057\u3066\u8868\u793A\u3055\u308C\u308B\u4E00\u884C\u3067\u3059"
      u"\u3002";
  const std::size_t length = std::char_traits<char16_t>::length(sentence);
  kit::Text text;
  while (text.size() < CJK_LINE_UNITS) text.append(sentence, length);
  return text;
}

kit::Text manyLines() {
  const char16_t* line =
      u"The quick brown fox jumps over the lazy dog, 0123456789 times a day.\r\n";
  const std::size_t length = std::char_traits<char16_t>::length(line);
  kit::Text text;
  text.reserve(MANY_LINES_UNITS + length);
  while (text.size() < MANY_LINES_UNITS) text.append(line, length);
  return text;
}

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The process's peak resident memory so far, in MB.
double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1000.0;
}

double processorMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Handles what is pending and paints the editor now, as a shown window would.
void show(KitEditor& editor) {
  QCoreApplication::processEvents();
  editor.viewport()->repaint();
  QCoreApplication::processEvents();
}

// Runs the event loop as the program's would, asleep between events.
void pump(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

KitEditor& freshEditor() {
  ruvo::buildMainWindow();
  kit::qt::KitWindow* window = kit::qt::findWindow(ruvo::MAIN_WINDOW);
  KitEditor* editor = kit::qt::findEditor(ruvo::EDITOR_GADGET);
  if (!window || !editor) {
    std::fprintf(stderr, "no main window\n");
    std::exit(1);
  }
  (void)QTest::qWaitForWindowExposed(window);
  window->activateWindow();
  (void)QTest::qWaitForWindowActive(window);
  editor->setFocus(Qt::OtherFocusReason);
  pump(50);
  return *editor;
}

double setAndShow(KitEditor& editor, const kit::Text& text) {
  QElapsedTimer timer;
  timer.start();
  kit::setControlText(ruvo::EDITOR_GADGET, text);
  show(editor);
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Paints what a key changed, as the program's loop would: the widget asks
// for its own repaint of what it invalidated.
void paintChanges() {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

std::vector<double> typeKeys(KitEditor& editor) {
  std::vector<double> times;
  for (int key = 0; key < keyCount; ++key) {
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(&editor, static_cast<char>('a' + key % 26));
    paintChanges();
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  return times;
}

void printKeys(const char* what, const std::vector<double>& times) {
  std::printf("%s keys (ms):", what);
  for (double time : times) std::printf(" %.1f", time);
  std::printf("\n");
}

void single() {
  KitEditor& editor = freshEditor();
  const kit::Text text = singleLine();
  std::printf("10 MB single line: shown in %.0f ms\n", setAndShow(editor, text));
  printKeys("10 MB single line, at the start:", typeKeys(editor));
  QElapsedTimer timer;
  timer.start();
  // The whole line is laid out to find the end's x.
  QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
  show(editor);
  std::printf("10 MB single line: Ctrl+End in %.1f ms\n",
              static_cast<double>(timer.nsecsElapsed()) / 1e6);
  printKeys("10 MB single line, at the end:", typeKeys(editor));
}

// Keys typed at the start, in the middle and at the end of a single line of
// both directions, in the middle of a word.
void bidi() {
  for (const std::size_t units : {std::size_t{1000 * 1000}, SINGLE_LINE_UNITS}) {
    KitEditor& editor = freshEditor();
    const int megabytes = static_cast<int>(units / (1000 * 1000));
    std::printf("%d MB line of both directions: shown in %.0f ms\n", megabytes,
                setAndShow(editor, bothWaysLine(units)));
    char what[80];
    std::snprintf(what, sizeof what, "%d MB line of both directions, at the start:", megabytes);
    printKeys(what, typeKeys(editor));
    // Inside a Hebrew word: "the quick " and a letter.
    const long middle =
        editor.SendScintilla(SCI_WORDSTARTPOSITION, editor.SendScintilla(SCI_GETLENGTH) / 2, 1L);
    editor.SendScintilla(SCI_GOTOPOS, editor.SendScintilla(SCI_POSITIONAFTER, middle));
    show(editor);
    std::snprintf(what, sizeof what, "%d MB line of both directions, in the middle:", megabytes);
    printKeys(what, typeKeys(editor));
    QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
    show(editor);
    std::snprintf(what, sizeof what, "%d MB line of both directions, at the end:", megabytes);
    printKeys(what, typeKeys(editor));
  }
}

void cjk() {
  KitEditor& editor = freshEditor();
  const kit::Text text = cjkLine();
  std::printf("1 MB line of CJK: shown in %.0f ms\n", setAndShow(editor, text));
  printKeys("1 MB line of CJK, at the start:", typeKeys(editor));
}

void many() {
  KitEditor& editor = freshEditor();
  const kit::Text text = manyLines();
  std::printf("64 MB of lines: shown in %.0f ms\n", setAndShow(editor, text));
  QElapsedTimer timer;
  timer.start();
  QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
  show(editor);
  std::printf("64 MB of lines: Ctrl+End in %.1f ms\n",
              static_cast<double>(timer.nsecsElapsed()) / 1e6);
  printKeys("64 MB of lines, at the end:", typeKeys(editor));
  QTest::keyClick(&editor, Qt::Key_Home, Qt::ControlModifier);
  show(editor);
  printKeys("64 MB of lines, then at the start:", typeKeys(editor));
}

void idle() {
  KitEditor& editor = freshEditor();
  setAndShow(editor, singleLine());
  // A click wakes the caret, which then blinks for a while.
  QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, QPoint(40, 8));
  pump(200);
  const double before = processorMilliseconds();
  pump(IDLE_MILLISECONDS);
  const double used = processorMilliseconds() - before;
  std::printf("10 MB single line, caret blinking: %.1f ms of processor time per second\n",
              used * 1000.0 / IDLE_MILLISECONDS);
}

void file(const char* path) {
  KitEditor& editor = freshEditor();
  constexpr int SLOT = 1;
  QElapsedTimer timer;
  long faults = minorFaults();
  timer.start();
  kit::Text name;
  for (const char* p = path; *p; ++p) name += static_cast<char16_t>(static_cast<unsigned char>(*p));
  if (kit::openForReading(SLOT, name) == 0) {
    std::fprintf(stderr, "cannot open %s\n", path);
    return;
  }
  kit::Text text = kit::readAllText(SLOT, kit::READ_TO_END);
  kit::releaseFile(SLOT);
  const double read = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  const long readFaults = minorFaults() - faults;
  faults = minorFaults();
  timer.restart();
  kit::setControlText(ruvo::EDITOR_GADGET, std::move(text));
  const double set = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  const long setFaults = minorFaults() - faults;
  timer.restart();
  show(editor);
  std::printf(
      "%s: read in %.0f ms (%ld faults), set in %.0f ms (%ld faults), shown in %.0f ms, "
      "peak %.0f MB\n",
      path, read, readFaults, set, setFaults, static_cast<double>(timer.nsecsElapsed()) / 1e6,
      peakMegabytes());
  if (QAccessible::isActive()) {
    // The first offset past the first line makes the document's line index.
    timer.restart();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&editor);
    const int count = accessible->textInterface()->characterCount();
    std::printf("%s: %d characters counted in %.1f ms, peak %.0f MB\n", path, count,
                static_cast<double>(timer.nsecsElapsed()) / 1e6, peakMegabytes());
  }
}

// Ctrl+End, then keys, in the editor as the run before left it.
void end() {
  KitEditor* editor = kit::qt::findEditor(ruvo::EDITOR_GADGET);
  if (!editor) return;
  QElapsedTimer timer;
  timer.start();
  QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
  show(*editor);
  std::printf("Ctrl+End in %.1f ms\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
  printKeys("At the end:", typeKeys(*editor));
}

void reader() {
  if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, READER_WAIT_MILLISECONDS)) {
    std::fprintf(stderr, "no screen reader came: run on a display with one\n");
    std::exit(1);
  }
  std::printf("A screen reader is there\n");
}

void run(const char* name) {
  if (std::strncmp(name, "file=", 5) == 0)
    file(name + 5);
  else if (std::strncmp(name, "pause=", 6) == 0)
    pump(std::atoi(name + 6) * 1000);
  else if (std::strncmp(name, "keys=", 5) == 0)
    keyCount = std::max(1, std::atoi(name + 5));
  else if (std::strcmp(name, "single") == 0)
    single();
  else if (std::strcmp(name, "many") == 0)
    many();
  else if (std::strcmp(name, "cjk") == 0)
    cjk();
  else if (std::strcmp(name, "idle") == 0)
    idle();
  else if (std::strcmp(name, "bidi") == 0)
    bidi();
  else if (std::strcmp(name, "end") == 0)
    end();
  else if (std::strcmp(name, "reader") == 0)
    reader();
  else
    std::fprintf(stderr, "unknown run: %s\n", name);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (!kit::initKit()) return 1;
  if (argc < 2) {
    for (const char* name : {"single", "cjk", "many", "idle"}) run(name);
  }
  for (int i = 1; i < argc; ++i) run(argv[i]);
  kit::releaseKit();
  return 0;
}
