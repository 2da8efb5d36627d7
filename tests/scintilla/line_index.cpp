// Fills Scintilla documents, set up as the kit's editor sets them up, with
// texts cut into pieces at every awkward place, and writes for each document
// its line count, every line start, every line's start in the UTF-16 line
// index and its bytes. Built twice, against upstream Scintilla and against
// our patched one; compare_line_index.py runs both and checks that they
// write the same.
//
//   line_index > OUTPUT
//
// The texts put line ends where an insertion's edges fall: a CR LF split
// between two pieces, a lone CR or LF, CR CR LF, empty lines, a text ending
// in CR before a piece starting in LF, multi-byte UTF-8, a zero byte, and
// lines of every length up to a few vector widths, more than a block of line
// starts in one piece. Large insertions, whose line ends our Scintilla finds
// in slices on several threads, have a CR LF, a lone CR and a lone LF at
// every place where a slice may start, and go in as the kit puts them: made
// in the room of SCI_ALLOCATE, then appended from where they lie. Every other
// document has its UTF-16 line index from the start, kept through each
// insertion, as a screen reader's does across a paste; the others have it
// made whole once they are filled, as after an open, which our Scintilla
// counts where the text lies (on both sides of the gap the last insertion
// left, inside a character too) and, in a large document, on several
// threads.
#include <ScintillaEditBase.h>

#include <QApplication>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kit_document.h"

namespace {

struct Sample {
  const char* name;
  std::string text;
};

// Lines of every length from 0 to 40, ended in turn by CR LF, LF and CR, so
// that a line end falls at every place of a 16-byte block; repeated past the
// 128 line starts Scintilla adds to its index at a time.
std::string linesOfEveryLength() {
  const char* ends[] = {"\r\n", "\n", "\r"};
  std::string text;
  for (int round = 0; round < 4; ++round) {
    for (int length = 0; length <= 40; ++length) {
      text.append(static_cast<std::size_t>(length), static_cast<char>('a' + length % 26));
      text += ends[(length + round) % 3];
    }
  }
  return text;
}

// A text of some megabytes whose slices, however many from one to ten (more
// than the threads that take them), start right after `before` and at `at`;
// lines of every length elsewhere.
std::string largeText(char before, char at) {
  std::string text;
  while (text.size() < (std::size_t{10} << 20)) text += linesOfEveryLength();
  const std::size_t size = text.size();
  for (std::size_t slices = 2; slices <= 10; ++slices) {
    for (std::size_t slice = 1; slice < slices; ++slice) {
      const std::size_t start = size * slice / slices;
      text[start - 1] = before;
      text[start] = at;
    }
  }
  return text;
}

std::vector<Sample> largeSamples() {
  return {{"large, CR LF across slices", largeText('\r', '\n')},
          {"large, lone CR before slices", largeText('\r', 'x')},
          {"large, lone LF starting slices", largeText('x', '\n')}};
}

std::vector<Sample> samples() {
  using namespace std::string_literals;
  return {
      {"mixed ends", "a\r\nb\rc\nd\r\r\ne\n\nf\r\n"s},
      {"only ends", "\r\r\n\r\n\n\r\n\r\r\n\n"s},
      {"ends in CR", "one\r\ntwo\rthree\r"s},
      {"starts with LF", "\nx\r\n\ry"s},
      {"no line end", "just one line of text"s},
      {"UTF-8", "\xc3\xa9t\xc3\xa9\r\n\xe6\x97\xa5\xe6\x9c\xac\r\xf0\x9f\x98\x80\n\xc2\x85\r\n"s},
      {"zero bytes", "a\0\r\n\0b\r\0\n\0"s},
      {"long lines", std::string(70, 'x') + "\r\n" + std::string(33, 'y') + "\r" +
                         std::string(17, 'z') + "\n" + std::string(48, 'w')},
      {"every length", linesOfEveryLength()},
  };
}

// Where a text is cut: everywhere in a short one, and in a long one at its
// edges, around every line end and at a stride in between.
std::vector<std::size_t> cutPlaces(const std::string& text) {
  std::vector<std::size_t> places;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i <= n; ++i) {
    const bool nearEnd = (i < n && (text[i] == '\r' || text[i] == '\n')) ||
                         (i > 0 && (text[i - 1] == '\r' || text[i - 1] == '\n'));
    if (n <= 48 || i < 3 || i + 3 > n || (nearEnd && i % 11 == 0) || i % 97 == 0)
      places.push_back(i);
  }
  return places;
}

class Documents {
 public:
  long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) {
    return static_cast<long>(editor_.send(message, wParam, lParam));
  }

  void fresh(std::size_t allocate) {
    useKitDocument(editor_);
    send(SCI_SETUNDOCOLLECTION, 0);
    if (allocate > 0) send(SCI_ALLOCATE, static_cast<unsigned long>(allocate));
    indexFirst_ = !indexFirst_;
    if (indexFirst_) send(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);
  }

  void append(const std::string& bytes) {
    editor_.sends(SCI_APPENDTEXT, bytes.size(), bytes.data());
  }

  // As the kit fills a document: the bytes written into the room that
  // SCI_ALLOCATE made, after the (empty) text, and appended from there.
  void appendInPlace(const std::string& bytes) {
    send(SCI_ALLOCATE, static_cast<unsigned long>(bytes.size() + 1));
    auto* room = reinterpret_cast<char*>(editor_.send(SCI_GETCHARACTERPOINTER, 0, 0));
    std::memcpy(room, bytes.data(), bytes.size());
    editor_.sends(SCI_APPENDTEXT, bytes.size(), room);
  }

  // SCI_INSERTTEXT takes a terminated string, so a piece goes in as the
  // replacement of an empty target instead, which is the same insertion
  // with a length.
  void insert(std::size_t position, const std::string& bytes) {
    send(SCI_SETTARGETRANGE, position, static_cast<long>(position));
    editor_.sends(SCI_REPLACETARGET, bytes.size(), bytes.data());
  }

  // One line of output: the document's name, its line count, every line
  // start, every line's start in the UTF-16 index, and its bytes in hex (a
  // large document's as a hash), with a mark if the widget's pointer to them
  // is not terminated.
  void record(const std::string& name) {
    if (!indexFirst_) send(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);
    const long lines = send(SCI_GETLINECOUNT);
    std::printf("%s | lines %ld | starts", name.c_str(), lines);
    for (long line = 0; line <= lines; ++line)
      std::printf(" %ld", send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
    std::printf(" | UTF-16 starts");
    for (long line = 0; line <= lines; ++line)
      std::printf(" %ld", send(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                               SC_LINECHARACTERINDEX_UTF16));
    const long length = send(SCI_GETLENGTH);
    const auto* bytes =
        reinterpret_cast<const unsigned char*>(editor_.send(SCI_GETCHARACTERPOINTER, 0, 0));
    std::printf(" | text ");
    if (length > 65536) {
      std::uint64_t hash = 14695981039346656037u;  // FNV-1a
      for (long i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 1099511628211u;
      std::printf("%ld bytes hashed %016llx", length, static_cast<unsigned long long>(hash));
    } else {
      for (long i = 0; i < length; ++i) std::printf("%02x", bytes[i]);
    }
    if (bytes[length] != 0) std::printf(" unterminated");
    std::printf("\n");
  }

 private:
  ScintillaEditBase editor_;
  bool indexFirst_ = false;
};

void fill(Documents& documents, const Sample& sample) {
  const std::string& text = sample.text;
  const std::vector<std::size_t> places = cutPlaces(text);
  const std::string name = sample.name;
  // Two pieces appended, every other document after an allocation of the
  // whole size as the kit does.
  for (std::size_t cut : places) {
    documents.fresh(cut % 2 ? text.size() + 1 : 0);
    documents.append(text.substr(0, cut));
    documents.append(text.substr(cut));
    documents.record(name + " cut at " + std::to_string(cut));
  }
  // Pieces of one size appended one after the other: every edge falls on a
  // line end somewhere, one-byte and two-byte pieces included.
  for (std::size_t size : {1, 2, 3, 5, 16, 17}) {
    documents.fresh(0);
    for (std::size_t at = 0; at < text.size(); at += size) documents.append(text.substr(at, size));
    documents.record(name + " in pieces of " + std::to_string(size));
  }
  // A slice inserted where it belongs, into the rest of the text: into the
  // middle of lines, between a CR and an LF, before an LF after a CR.
  for (std::size_t from : places) {
    for (std::size_t to : places) {
      if (to <= from) continue;
      documents.fresh(0);
      documents.append(text.substr(0, from) + text.substr(to));
      documents.insert(from, text.substr(from, to - from));
      documents.record(name + " slice " + std::to_string(from) + "-" + std::to_string(to));
    }
  }
}

// A large text appended whole, made in place, and after a CR it starts
// with an LF for, in a document that goes on with an LF after it.
void fillLarge(Documents& documents, const Sample& sample) {
  const std::string name = sample.name;
  documents.fresh(0);
  documents.append(sample.text);
  documents.record(name + " appended");
  documents.fresh(0);
  documents.appendInPlace(sample.text);
  documents.record(name + " made in place");
  documents.fresh(0);
  documents.append("a\r");
  documents.append("\n" + sample.text + "\r");
  documents.append("\nz");
  documents.record(name + " between CR LF pairs");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  Documents documents;
  const std::vector<Sample> all = samples();
  for (const Sample& sample : all) fill(documents, sample);
  for (const Sample& sample : largeSamples()) fillLarge(documents, sample);
  // Each text into each other one, after its first line end (or at its
  // start when it has none).
  for (const Sample& into : all) {
    const std::size_t at = std::min(into.text.size(), into.text.find_first_of("\r\n") + 1);
    for (const Sample& piece : all) {
      documents.fresh(0);
      documents.append(into.text);
      documents.insert(at, piece.text);
      documents.record(std::string(piece.name) + " into " + into.name);
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
