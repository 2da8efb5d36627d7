// The Win32 kit's editor with large texts: the time setControlText takes on
// ASCII lines (10 MB by default, as the end-to-end benchmark's file), the
// longest time meanwhile that the main window takes to answer a message sent
// from another thread (as the window manager's ping waits for it), the time
// to read the text back, and the process's peak memory, in the main window
// that the program builds. Every size after the first replaces the text
// before it, as a second File > Open does. Built by hand against a Windows
// build's libraries:
//   i686-w64-mingw32-g++-posix -O2 -std=c++20 -I. -Ikit/include
//     -DUNICODE bench/win32_editor_bench.cpp build/windows/app/libruvo_program.a
//     build/windows/kit/win32/libkit_win32.a build/windows/kit/core/libkit_core.a
//     -lcomctl32 -lcomdlg32 -lgdi32 -luser32 -lpsapi -static -fstack-protector-strong
//     -Wl,--large-address-aware -o win32_editor_bench.exe
// and run under Wine, in the prefix the tests use:
//   cmake/wine-run.sh win32_editor_bench.exe [megabytes...]
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "kit/kit.h"
#include "shared/ids.h"
#include "ui/main_window.h"

namespace {

using ruvo::EDITOR_GADGET;
using ruvo::MAIN_WINDOW;

// Lines of six to fourteen words ending in CR LF, as the end-to-end files.
kit::Text asciiLines(std::size_t bytes) {
  const char* words[] = {"the", "quick",  "brown", "fox",  "jumps",   "over",    "a",     "lazy",
                         "dog", "while",  "seven", "bold", "wizards", "quietly", "pack",  "boxes",
                         "of",  "liquor", "jugs",  "for",  "an",      "old",     "market"};
  constexpr int WORDS = sizeof(words) / sizeof(words[0]);
  kit::Text text;
  text.reserve(bytes + 128);
  for (int i = 0; text.size() < bytes; ++i) {
    const int n = 6 + (i * 7) % 9;
    for (int k = 0; k < n; ++k) {
      if (k) text += u' ';
      for (const char* c = words[(i + k * 3) % WORDS]; *c; ++c) text += static_cast<char16_t>(*c);
    }
    text += u"\r\n";
  }
  return text;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peakMegabytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return static_cast<double>(counters.PeakWorkingSetSize) / 1e6;
}

// Sends the window one message after another from a thread of its own, and
// keeps the longest wait for an answer, until stopped.
class AnswerWatch {
 public:
  explicit AnswerWatch(HWND window) : thread_([this, window] { watch(window); }) {}
  // The longest wait; the window's thread keeps answering until the last
  // message is answered.
  double stop() {
    stopping_ = true;
    while (!done_) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    thread_.join();
    return longest_;
  }

 private:
  void watch(HWND window) {
    while (!stopping_) {
      const auto start = std::chrono::steady_clock::now();
      DWORD_PTR result = 0;
      SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &result);
      longest_ = std::max(longest_, secondsSince(start));
    }
    done_ = true;
  }

  std::atomic<bool> stopping_{false};
  std::atomic<bool> done_{false};
  double longest_ = 0;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!kit::initKit()) return 1;
  ruvo::buildMainWindow();
  for (int i = 1; i < argc || i == 1; ++i) {
    const double megabytes = argc > 1 ? std::atof(argv[i]) : 10.0;
    const kit::Text text = asciiLines(static_cast<std::size_t>(megabytes * 1e6));
    HWND window = static_cast<HWND>(kit::nativeWindowHandle(MAIN_WINDOW));
    AnswerWatch watch(window);
    auto start = std::chrono::steady_clock::now();
    kit::setControlText(EDITOR_GADGET, text);
    const double set = secondsSince(start);
    // Until the first paint is done, as a user would see it.
    start = std::chrono::steady_clock::now();
    UpdateWindow(window);
    const double paint = secondsSince(start);
    const double unanswered = watch.stop();
    start = std::chrono::steady_clock::now();
    const std::optional<kit::Text> back = kit::controlText(EDITOR_GADGET);
    const double read = secondsSince(start);
    std::printf(
        "%.1f MB: %s %.2f s (longest unanswered %.2f s), paint %.2f s, read %.2f s, %s, peak %.0f "
        "MB\n",
        megabytes, i == 1 ? "set" : "replace", set, unanswered, paint, read,
        back == text ? "same text" : "TEXT DIFFERS", peakMegabytes());
    std::fflush(stdout);
  }
  kit::releaseKit();
  return 0;
}
