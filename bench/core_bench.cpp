// Reading and writing 100 MB documents through the kit's file operations,
// beside memcpy and QString::fromUtf8 of the same bytes, in MB/s; and the
// peak memory of one read, measured in a fresh process.
//
//   cmake --preset bench && cmake --build --preset bench && build/bench/bench/core_bench
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/core/utf8_codec.h"
#include "kit/kit.h"

namespace {

namespace fs = std::filesystem;

// A lower bound: the builders append whole lines until they reach it. The ASCII line has 70 bytes,
// so 1,428,572 of them make 100,000,040 bytes.
constexpr std::size_t DOCUMENT_SIZE = 100 * 1000 * 1000;
constexpr int READ_SLOT = 16;
constexpr int WRITE_SLOT = 9;

// Lines of prose in the shape of a long text file.
std::string asciiDocument() {
  const std::string line =
      "The quick brown fox jumps over the lazy dog, 0123456789 times a day.\r\n";
  std::string document;
  // Room for one line more covers the last append running over, so the string doesn't reallocate
  // while growing.
  document.reserve(DOCUMENT_SIZE + line.size());
  while (document.size() < DOCUMENT_SIZE) document += line;
  return document;
}

// Mostly ASCII with accents, Cyrillic, CJK and emoji: one to four bytes.
std::string mixedDocument() {
  // Some literals are split before an e because a hex escape takes in all hex digits after it:
  // \x9F followed directly by e would read as the single value 0x9Fe.
  const char* lines[] = {
      "Gr\xC3\xBC\xC3\x9F"
      "e aus K\xC3\xB6ln, caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
      "e.\r\n",
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80! Plain words "
      "too.\r\n",
      "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C \xE2\x82\xAC 42 \xE2\x80\x94 ok\r\n",
      "Emoji \xF0\x9F\x98\x80 and \xF0\x9F\x9A\x80 in a line of text.\r\n",
  };
  std::string document;
  document.reserve(DOCUMENT_SIZE + 100);
  for (std::size_t i = 0; document.size() < DOCUMENT_SIZE; ++i) document += lines[i % 4];
  return document;
}

// Keeps both documents as bytes, as files and as decoded text. The benchmarks fetch it before
// their timed loops, so building it isn't measured. The process id in the folder name keeps
// simultaneous runs apart.
struct Fixture {
  fs::path folder;
  std::string ascii;
  std::string mixed;
  kit::Text asciiText;
  kit::Text mixedText;

  Fixture() {
    folder = fs::temp_directory_path() / ("ruvo-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ascii = asciiDocument();
    mixed = mixedDocument();
    write("ascii.txt", ascii);
    write("mixed.txt", mixed);
    asciiText = kit::core::decodeDocument(ascii);
    mixedText = kit::core::decodeDocument(mixed);
  }
  // The error_code overload reports failure without throwing; an exception leaving a destructor
  // would end the process.
  ~Fixture() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  void write(const char* name, const std::string& bytes) const {
    std::ofstream(folder / name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string& bytes(bool isMixed) const { return isMixed ? mixed : ascii; }
  const kit::Text& text(bool isMixed) const { return isMixed ? mixedText : asciiText; }
  kit::Text path(bool isMixed) const {
    return (folder / (isMixed ? "mixed.txt" : "ascii.txt")).u16string();
  }
};

// Built on the first call and destroyed at normal exit, which removes the folder. The --read-peak
// process doesn't call this, so the documents don't raise its memory figures.
Fixture& fixture() {
  static Fixture shared;
  return shared;
}

// Call it after the timed loop, when iterations() is final. Callers pass the size of the UTF-8
// document even where they handle UTF-16 text, so that the rates compare.
void setBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}

void readAllText(benchmark::State& state) {
  const bool isMixed = state.range(0) != 0;
  const kit::Text path = fixture().path(isMixed);
  for (auto _ : state) {
    kit::openForReading(READ_SLOT, path);
    kit::Text text = kit::readAllText(READ_SLOT, kit::READ_TO_END);
    benchmark::DoNotOptimize(text.data());
    kit::releaseFile(READ_SLOT);
  }
  setBytes(state, fixture().bytes(isMixed).size());
}

// Allocates a new text in each round; compare decodeIntoReusedText, which leaves that cost out.
void decodeDocument(benchmark::State& state) {
  const std::string& bytes = fixture().bytes(state.range(0) != 0);
  for (auto _ : state) {
    kit::Text text = kit::core::decodeDocument(bytes);
    benchmark::DoNotOptimize(text.data());
  }
  setBytes(state, bytes.size());
}

// The decoding loop alone: the text's pages are already faulted in.
void decodeIntoReusedText(benchmark::State& state) {
  const std::string& bytes = fixture().bytes(state.range(0) != 0);
  kit::Text text;
  // One unit per byte is enough: UTF-8 sequences of one to three bytes become one UTF-16 unit, and
  // those of four bytes become two.
  text.reserve(bytes.size());
  for (auto _ : state) {
    text.clear();
    kit::core::DocumentDecoder decoder(text);
    decoder.feed(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(text.data());
  }
  setBytes(state, bytes.size());
}

void qtFromUtf8(benchmark::State& state) {
  const std::string& bytes = fixture().bytes(state.range(0) != 0);
  for (auto _ : state) {
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    benchmark::DoNotOptimize(text.data_ptr().data());
  }
  setBytes(state, bytes.size());
}

void copyBytes(benchmark::State& state) {
  const std::string& bytes = fixture().bytes(state.range(0) != 0);
  // Filling the copy touches its pages before timing starts, so the loop measures copying alone.
  std::string copy(bytes.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  setBytes(state, bytes.size());
}

void writeLine(benchmark::State& state) {
  const bool isMixed = state.range(0) != 0;
  const kit::Text& text = fixture().text(isMixed);
  const kit::Text path = (fixture().folder / "written.txt").u16string();
  for (auto _ : state) {
    kit::createForWriting(WRITE_SLOT, path);
    kit::writeLine(WRITE_SLOT, text);
    kit::releaseFile(WRITE_SLOT);
  }
  setBytes(state, fixture().bytes(isMixed).size());
}

// Expects the field name without its colon, which the + 1 skips; atol then passes the blanks and
// stops at the unit. "VmHWM:   5120 kB" gives 5120. Returns -1 if no line starts with the name.
long statusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length + 1);
  }
  return -1;
}

// A fresh process reads the file once; VmHWM before and after tells what
// the read itself held at its peak.
int measureReadPeak(const char* path) {
  // VmHWM is a high-water mark that doesn't fall when memory is freed, so the difference shows
  // growth beyond the earlier peak, temporary buffers included.
  const long before = statusKilobytes("VmHWM");
  kit::openForReading(READ_SLOT, fs::path(path).u16string());
  const kit::Text read = kit::readAllText(READ_SLOT, kit::READ_TO_END);
  kit::releaseFile(READ_SLOT);
  const long after = statusKilobytes("VmHWM");
  // readPeak parses exactly these two numbers, kilobytes and then UTF-16 units; change both
  // together.
  std::printf("%ld %zu\n", after - before, read.size());
  return 0;
}

void readPeak(benchmark::State& state) {
  const bool isMixed = state.range(0) != 0;
  const fs::path file = fixture().folder / (isMixed ? "mixed.txt" : "ascii.txt");
  // The link is resolved here because popen starts a shell, and there /proc/self would mean
  // another process.
  const std::string command =
      fs::read_symlink("/proc/self/exe").string() + " --read-peak '" + file.string() + "'";
  long peakKilobytes = 0;
  std::size_t units = 0;
  for (auto _ : state) {
    FILE* child = ::popen(command.c_str(), "r");
    if (!child || std::fscanf(child, "%ld %zu", &peakKilobytes, &units) != 2) {
      state.SkipWithError("the measuring process failed");
    }
    // Also runs after a failed parse, so the pipe is closed and the child waited for.
    if (child) ::pclose(child);
  }
  const double megabyte = 1000.0 * 1000.0;
  state.counters["file_MB"] = static_cast<double>(fixture().bytes(isMixed).size()) / megabyte;
  state.counters["text_MB"] = static_cast<double>(units * 2) / megabyte;
  // The kernel's kB is 1024 bytes while the counters use decimal megabytes: 200,000 kB becomes
  // 204.8 MB.
  state.counters["peak_MB"] = static_cast<double>(peakKilobytes) * 1024.0 / megabyte;
}

// Argument 0 selects the ASCII document and 1 the mixed one. Wall-clock time also covers waiting
// for files and for the child process, which this process's CPU time would miss.
void asciiAndMixed(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("mixed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(readAllText)->Apply(asciiAndMixed);
BENCHMARK(decodeDocument)->Apply(asciiAndMixed);
BENCHMARK(decodeIntoReusedText)->Apply(asciiAndMixed);
BENCHMARK(qtFromUtf8)->Apply(asciiAndMixed);
BENCHMARK(copyBytes)->Apply(asciiAndMixed);
BENCHMARK(writeLine)->Apply(asciiAndMixed);
// Each round overwrites the figures of the one before, so a single child run suffices.
BENCHMARK(readPeak)->Apply(asciiAndMixed)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Handled before the benchmark library starts, which keeps its memory out of the baseline. The
  // arguments must match the command readPeak builds.
  if (argc == 3 && std::strcmp(argv[1], "--read-peak") == 0) return measureReadPeak(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
