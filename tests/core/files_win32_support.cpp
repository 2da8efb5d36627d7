// The file tests' platform parts on Windows.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "tests/core/files_support.h"

namespace files_test {

HeldFile::HeldFile(const fs::path& path) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  holding_ = handle != INVALID_HANDLE_VALUE;
  process_ = reinterpret_cast<std::intptr_t>(handle);
}

HeldFile::~HeldFile() {
  if (holding_) CloseHandle(reinterpret_cast<HANDLE>(process_));
}

// Windows applies a read-only attribute to every user alike.
std::string asOrdinaryUser(const std::function<std::string()>& body) { return body(); }

// NOTE: Wine keeps the read-only attribute as the Unix mode bits, so when
// Wine runs as root (as CI does) a read-only file opens for writing, where
// Windows refuses it to every user. Probing tells the two apart.
bool modesBind(const fs::path& folder) {
  const fs::path probe = folder / "read-only-probe";
  writeBytes(probe, "probe");
  SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_READONLY);
  HANDLE handle = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool refused = handle == INVALID_HANDLE_VALUE;
  if (!refused) CloseHandle(handle);
  SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(probe.c_str());
  return refused;
}

void openToOrdinaryUser(const fs::path&) {}

// NOTE: std::filesystem on Windows maps a mode without owner_write to the
// read-only attribute and ignores the rest; a write-only file would need an
// access control list, which Wine does not enforce.
bool setMode(const fs::path& path, fs::perms mode) {
  if ((mode & fs::perms::owner_read) == fs::perms::none) return false;
  fs::permissions(path, mode);
  return true;
}

// Windows has no mount namespaces, and its files no POSIX owners, modes or
// extended attributes.
std::optional<std::string> withPrivateMounts(const std::function<std::string()>&) {
  return std::nullopt;
}

bool mountSmallDisk(const fs::path&, std::size_t) { return false; }

bool mountOver(const fs::path&, const fs::path&) { return false; }

bool setAppendOnly(const fs::path&, bool) { return false; }

std::string ownerOf(const fs::path&) { return std::string(); }

bool giveToOrdinaryUser(const fs::path&) { return false; }

bool closeToOrdinaryUser(const fs::path&) { return false; }

bool setUserAttribute(const fs::path&, const std::string&) { return false; }

bool grantOrdinaryUserRead(const fs::path&) { return false; }

std::string attributesOf(const fs::path&) { return std::string(); }

SpecialFiles::SpecialFiles(const fs::path&) {
  const std::wstring pipe = L"\\\\.\\pipe\\ruvo-files-" + std::to_wstring(GetCurrentProcessId());
  HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 4,
                                   4096, 4096, 0, nullptr);
  if (server != INVALID_HANDLE_VALUE) {
    handles_.push_back(reinterpret_cast<std::intptr_t>(server));
    paths.emplace_back("a pipe whose server stays silent", fs::path(pipe));
  }
  paths.emplace_back("the device that swallows every byte", fs::path(L"NUL"));
}

SpecialFiles::~SpecialFiles() {
  for (const std::intptr_t handle : handles_) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

namespace {

constexpr const wchar_t* SAVE_ORDER = L"RUVO_SAVE_AND_WAIT";
constexpr const char* SAVED = "ruvo: saved\n";

// The child that killedWhileSaving starts: the test program again, told by
// its environment ("UNITS PATH") to save and wait instead of running tests.
const bool SAVES_AND_WAITS = [] {
  const wchar_t* order = _wgetenv(SAVE_ORDER);
  if (!order) return false;
  wchar_t* path = nullptr;
  const unsigned long units = std::wcstoul(order, &path, 10);
  if (kit::createForWriting(9, kit::Text(path + 1, path + std::wcslen(path))) != 0) {
    kit::writeLine(9, kit::Text(units, u'n'));
    DWORD put = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), SAVED, std::strlen(SAVED), &put, nullptr);
  }
  Sleep(INFINITE);
  return true;
}();

}  // namespace

std::optional<std::string> killedWhileSaving(const fs::path& file, std::size_t units,
                                             std::uint64_t limit) {
  // No limit on a file's size to stop the child part-way.
  if (limit <= units) return std::nullopt;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  if (!CreatePipe(&reader, &writer, &inherited, 0)) return "(no pipe)";
  SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
  const std::wstring order = std::to_wstring(units) + L" " + file.wstring();
  SetEnvironmentVariableW(SAVE_ORDER, order.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writer;
  startup.hStdError = writer;
  PROCESS_INFORMATION child{};
  const bool started = CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &child);
  SetEnvironmentVariableW(SAVE_ORDER, nullptr);
  CloseHandle(writer);
  std::string said;
  if (started) {
    // Until the child says it has written, or ends, or two minutes pass.
    const ULONGLONG deadline = GetTickCount64() + 120000;
    while (said.find(SAVED) == std::string::npos && GetTickCount64() < deadline) {
      DWORD waiting = 0;
      if (!PeekNamedPipe(reader, nullptr, 0, nullptr, &waiting, nullptr)) break;
      if (waiting == 0) {
        Sleep(10);
        continue;
      }
      std::string piece(waiting, '\0');
      DWORD got = 0;
      if (!ReadFile(reader, piece.data(), waiting, &got, nullptr)) break;
      said.append(piece, 0, got);
    }
    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  CloseHandle(reader);
  if (!started) return "(no child)";
  return said.find(SAVED) != std::string::npos ? "killed before releaseFile"
                                               : "the child said: " + said;
}

// The 32-bit exe has no memory limit of its own to set.
std::optional<std::string> withMemoryLimit(std::size_t, const std::function<std::string()>&) {
  return std::nullopt;
}

std::optional<std::string> onAFileWhoseReadsWait(
    const std::function<std::string(const fs::path&)>&) {
  return std::nullopt;
}

bool makeHidden(const fs::path& path) {
  return SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN) != 0;
}

bool isHidden(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

}  // namespace files_test
