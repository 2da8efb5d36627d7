// What a save over an existing file promises, on real files: a save that
// fails or is cut short leaves the old file byte for byte and nothing beside
// it, and a save that succeeds leaves the same file, with the new text.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kit/core/files.h"
#include "kit/kit.h"
#include "tests/core/files_support.h"

namespace files_test {
namespace {

using kit::Text;

constexpr int WRITE_SLOT = 9;
constexpr const char* NOT_HERE = "(not here)";
constexpr const char* SAVED = "create 1, write 2, release 1";

// Saves the text as the Save command does, and says what each step returned.
std::string save(const fs::path& path, const Text& text) {
  const int created = kit::createForWriting(WRITE_SLOT, textOf(path));
  const int written = kit::writeLine(WRITE_SLOT, text);
  const int released = kit::releaseFile(WRITE_SLOT);
  return "create " + std::to_string(created) + ", write " + std::to_string(written) + ", release " +
         std::to_string(released);
}

// A 192 KB file, and a longer text that fails to replace it.
std::string oldBytes() {
  std::string bytes;
  for (int line = 0; bytes.size() < 192 * 1024; ++line) {
    bytes += "old line " + std::to_string(line) + "\r\n";
  }
  return bytes;
}

const Text NEW_TEXT(300 * 1024, u'n');

// What became of the old file: its bytes kept, or what it holds instead.
std::string fate(const fs::path& file, const std::string& old) {
  if (!fs::exists(file)) return "the old file is gone";
  const std::string bytes = readBytes(file);
  if (bytes == old) return "old bytes kept";
  return "the old file holds " + std::to_string(bytes.size()) + " bytes starting \"" +
         bytes.substr(0, 12) + "\"";
}

class Saves : public ::testing::Test {
 protected:
  void TearDown() override { kit::core::releaseAllFiles(); }

  // A fresh folder for each row of a table.
  fs::path place(std::size_t row) {
    const fs::path path = folder.path() / ("row-" + std::to_string(row));
    fs::create_directory(path);
    return path;
  }

  TempFolder folder;
};

// Clears the append-only flag however a row ends, so that the folder can go.
struct AppendOnlyUndone {
  fs::path path;
  ~AppendOnlyUndone() { setAppendOnly(path, false); }
};

struct FaultCase {
  const char* what;
  bool onSmallDisk;  // in a private mount of a 1 MB file system
  // Makes the fault and saves over old.txt in the folder (or beside it);
  // returns what the save said, or NOT_HERE where the fault cannot be had.
  std::function<std::string(const fs::path& folder)> save;
  std::string said;
  const char* leaves;  // the folder's names afterwards
};

TEST_F(Saves, AFailedSaveLeavesTheOldFileAndNothingBesideIt) {
  const std::string old = oldBytes();
  const std::vector<FaultCase> cases = {
      {"the disk fills up before the text is all written", true,
       [](const fs::path& at) {
         fillUp(at);
         return save(at / "old.txt", NEW_TEXT);
       },
       "create 1, write 0, release 0", "filler old.txt"},
      {"a new file on a full disk, its bytes still waiting in the buffer at the release", true,
       [](const fs::path& at) {
         fillUp(at);
         return save(at / "new.txt", u"short");
       },
       "create 1, write 2, release 0", "filler old.txt"},
      {"the program is killed part-way through writeLine", false,
       [](const fs::path& at) {
         return killedWhileSaving(at / "old.txt", 4 << 20, 1 << 20).value_or(NOT_HERE);
       },
       "killed part-way through writeLine", "old.txt"},
      {"the program is killed after writeLine, before releaseFile", false,
       [](const fs::path& at) {
         return killedWhileSaving(at / "old.txt", NEW_TEXT.size(), 1 << 30).value_or(NOT_HERE);
       },
       "killed before releaseFile", "old.txt"},
      {"the replace fails: the file turned append-only meanwhile, so that it can be neither "
       "replaced nor rewritten",
       false,
       [](const fs::path& at) {
         const fs::path file = at / "old.txt";
         const AppendOnlyUndone undo{file};
         const int created = kit::createForWriting(WRITE_SLOT, textOf(file));
         const int written = kit::writeLine(WRITE_SLOT, NEW_TEXT);
         if (!setAppendOnly(file, true)) {
           kit::releaseFile(WRITE_SLOT);
           return std::string(NOT_HERE);
         }
         return "create " + std::to_string(created) + ", write " + std::to_string(written) +
                ", release " + std::to_string(kit::releaseFile(WRITE_SLOT));
       },
       "create 1, write 2, release 0", "old.txt"},
  };
  for (std::size_t row = 0; row < cases.size(); ++row) {
    const FaultCase& c = cases[row];
    const fs::path at = place(row);
    const auto run = [&] {
      writeBytes(at / "old.txt", old);
      const std::string said = c.save(at);
      if (said == NOT_HERE) return said;
      return said + " | " + fate(at / "old.txt", old) + " | " + namesIn(at);
    };
    const std::string outcome =
        c.onSmallDisk ? withPrivateMounts([&] {
                          return mountSmallDisk(at, 1 << 20) ? run() : std::string(NOT_HERE);
                        }).value_or(NOT_HERE)
                      : run();
    if (outcome == NOT_HERE) {
      std::printf("  not here: %s\n", c.what);
      continue;
    }
    EXPECT_EQ(outcome, c.said + " | old bytes kept | " + c.leaves) << c.what;
  }
}

enum class Saver {
  Here,
  OrdinaryUser,   // only the save, in a child that has dropped its rights
  PrivateMounts,  // the whole row, in a child with a mount namespace of its own
};

struct KeepCase {
  const char* what;
  Saver saver;
  // Makes old.txt and whatever else the row needs in the folder; returns
  // the path that the save goes through, or an empty path where the
  // platform lacks what the row needs.
  std::function<fs::path(const fs::path& folder)> prepare;
  // What the save must not change, as a text.
  std::function<std::string(const fs::path& saved)> kept;
};

std::string modeOf(const fs::path& path) {
  return std::to_string(static_cast<unsigned>(fs::status(path).permissions()));
}

fs::path oldFile(const fs::path& at) {
  writeBytes(at / "old.txt", "old");
  return at / "old.txt";
}

TEST_F(Saves, ASaveKeepsTheFileWhatItIs) {
  const auto nothing = [](const fs::path&) { return std::string(); };
  const std::vector<KeepCase> cases = {
      {"its mode", Saver::Here,
       [](const fs::path& at) {
         const fs::path file = oldFile(at);
         fs::permissions(file,
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
         return file;
       },
       modeOf},
      {"its owner and group, which root may give", Saver::Here,
       [](const fs::path& at) {
         const fs::path file = oldFile(at);
         return giveToOrdinaryUser(file) ? file : fs::path();
       },
       ownerOf},
      {"its owner, whom a saver without rights may not give it to: written in place",
       Saver::OrdinaryUser,
       [](const fs::path& at) {
         openToOrdinaryUser(at);
         const fs::path file = oldFile(at);
         fs::permissions(file, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                   ~fs::perms::others_exec);
         return ownerOf(file).empty() ? fs::path() : file;
       },
       ownerOf},
      {"its extended attributes and access control list", Saver::Here,
       [](const fs::path& at) {
         const fs::path file = oldFile(at);
         return setUserAttribute(file, "kept") && grantOrdinaryUserRead(file) ? file : fs::path();
       },
       [](const fs::path& saved) { return attributesOf(saved) + "mode " + modeOf(saved); }},
      {"a symbolic link stays a link, and the file it names takes the text", Saver::Here,
       [](const fs::path& at) {
         oldFile(at);
         std::error_code failed;
         fs::create_symlink("old.txt", at / "link.txt", failed);
         return fs::is_symlink(at / "link.txt") ? at / "link.txt" : fs::path();
       },
       [](const fs::path& saved) { return fs::read_symlink(saved).string(); }},
      {"a second hard link takes the text too", Saver::Here,
       [](const fs::path& at) {
         const fs::path file = oldFile(at);
         std::error_code failed;
         fs::create_hard_link(file, at / "other.txt", failed);
         return failed ? fs::path() : file;
       },
       [](const fs::path& saved) {
         return readBytes(saved.parent_path() / "other.txt") == readBytes(saved)
                    ? std::string("both names hold one text")
                    : "other.txt holds " + readBytes(saved.parent_path() / "other.txt");
       }},
      {"a file in a folder that its saver may not write in: written in place", Saver::OrdinaryUser,
       [](const fs::path& at) {
         openToOrdinaryUser(at);
         const fs::path file = oldFile(at);
         fs::permissions(file, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
         return closeToOrdinaryUser(at) ? file : fs::path();
       },
       nothing},
      {"a file mounted over another, as a container's /etc/hosts is: written in place",
       Saver::PrivateMounts,
       [](const fs::path& at) {
         const fs::path file = oldFile(at);
         writeBytes(at / "mounted.txt", "old");
         return mountOver(at / "mounted.txt", file) ? file : fs::path();
       },
       nothing},
      {"a hidden file stays hidden", Saver::Here,
       [](const fs::path& at) {
         const fs::path file = oldFile(at);
         return makeHidden(file) ? file : fs::path();
       },
       [](const fs::path& saved) { return isHidden(saved) ? "hidden" : "shown"; }},
  };
  for (std::size_t row = 0; row < cases.size(); ++row) {
    const KeepCase& c = cases[row];
    const fs::path at = place(row);
    // Empty when the save kept everything; otherwise what it did instead.
    const auto run = [&] {
      const fs::path path = c.prepare(at);
      if (path.empty()) return std::string(NOT_HERE);
      const std::string expected =
          std::string(SAVED) + " | new\r\n | " + c.kept(path) + " | " + namesIn(at);
      const auto saveNew = [&] { return save(path, u"new"); };
      const std::string said = c.saver == Saver::OrdinaryUser ? asOrdinaryUser(saveNew) : saveNew();
      const std::string got =
          said + " | " + readBytes(path) + " | " + c.kept(path) + " | " + namesIn(at);
      return got == expected ? std::string() : "got      " + got + "\nexpected " + expected;
    };
    const std::string outcome =
        c.saver == Saver::PrivateMounts ? withPrivateMounts(run).value_or(NOT_HERE) : run();
    if (outcome == NOT_HERE) {
      std::printf("  not here: %s\n", c.what);
      continue;
    }
    EXPECT_EQ(outcome, "") << c.what;
  }
}

}  // namespace
}  // namespace files_test
