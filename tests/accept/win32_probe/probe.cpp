// The acceptance probe: a console program that the Wine driver keeps running
// beside Ruvo. It reads one command per line on standard input and answers
// each with one line of JSON on standard output: what a user could see of the
// program (windows, captions, menus, message boxes, file dialogs, the
// editor's text, the focus) and the Windows clipboard. Text arguments come as
// hexadecimal UTF-16LE, so tabs and line breaks pass unharmed.
#include <windows.h>

#include <string>
#include <vector>

#include "json_writer.h"
#include "window_survey.h"

namespace probe {
namespace {

std::wstring fromHex(const std::string& hex) {
  std::wstring text;
  for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
    const unsigned low = std::stoul(hex.substr(i, 2), nullptr, 16);
    const unsigned high = std::stoul(hex.substr(i + 2, 2), nullptr, 16);
    text += static_cast<wchar_t>(low | (high << 8));
  }
  return text;
}

bool readLine(HANDLE input, std::string& line) {
  line.clear();
  char c;
  DWORD got = 0;
  while (ReadFile(input, &c, 1, &got, nullptr) && got == 1) {
    if (c == '\n') return true;
    if (c != '\r') line += c;
  }
  return !line.empty();
}

void writeLine(HANDLE output, const std::string& text) {
  const std::string line = text + "\n";
  DWORD written = 0;
  WriteFile(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  FlushFileBuffers(output);
}

std::string error(const char* what) {
  Json json;
  json.begin().key("error").text(what).end();
  return json.str();
}

std::string answer(const std::string& command, const std::string& argument) {
  if (command == "main") return describeMain();
  if (command == "windows") return describeWindows();
  if (command == "menus") return describeMenus();
  if (command == "text") return editorText();
  if (command == "text_length") return editorTextLength();
  if (command == "unicode") return typeUnicode(fromHex(argument));
  if (command == "clip_get") return clipboardText();
  if (command == "clip_set") return setClipboardText(fromHex(argument));
  if (command == "clip_picture") return setClipboardPicture();
  if (command == "post_close") return postClose();
  if (command == "input_taken") return inputTaken(std::stoul(argument));
  if (command == "ping") return "{}";
  return error("unknown command");
}

}  // namespace
}  // namespace probe

int main() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  std::string line;
  while (probe::readLine(input, line)) {
    if (line == "quit") break;
    const std::size_t tab = line.find('\t');
    const std::string command = line.substr(0, tab);
    const std::string argument = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    probe::writeLine(output, probe::answer(command, argument));
  }
  return 0;
}
