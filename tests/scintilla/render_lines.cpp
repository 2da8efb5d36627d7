// Renders a fixed set of texts in Scintilla's Qt widget, set up as the kit's
// editor is, and writes what a comparison needs: the x and y of every
// character shown, and the pixels of each view. Built twice, against
// upstream Scintilla and against our patched one; compare_renderings.py runs
// both on displays of their own and compares what they wrote.
//
//   render_lines OUTDIR
//
// Writes OUTDIR/positions.txt and OUTDIR/VIEW.ppm for each view. Exits with 3
// when the test font would kern or shape the test's Latin, Greek and Cyrillic
// text: upstream lays that text out with kerning, ours without, so the
// comparison only means something where the two agree.
#include <ScintillaEditBase.h>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QTest>
#include <QTextLayout>
#include <QTextStream>
#include <cstdio>
#include <string>
#include <vector>

#include "kit_document.h"

namespace {

constexpr const char* FONT_FAMILY = "DejaVu Serif";
constexpr int FONT_HUNDREDTHS = 1500;
constexpr int VIEW_WIDTH = 800;
constexpr int VIEW_HEIGHT = 240;

// Lines that mix what the platform layer measures by sums of widths (Latin,
// Greek, Cyrillic) with what it hands to QTextLayout (CJK, emoji, combining
// marks, Arabic, characters the font lacks, the soft hyphen), and the
// representations of tabs and control characters.
const char* const MIXED[] = {
    "plain Latin: the quick brown fox jumps over a lazy dog, 0123456789 (sums)",
    "Greek and Cyrillic: \xce\xb5\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac "
    "\xd0\xba\xd0\xb8\xd1\x80\xd0\xb8\xd0\xbb\xd0\xbb\xd0\xb8\xd1\x86\xd0\xb0, d\xc3\xa9j\xc3\xa0 "
    "vu",
    "CJK \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe4\xb8\xad\xe6\x96\x87 and emoji "
    "\xf0\x9f\x98\x80\xf0\x9f\x8e\x89 mixed in",
    "combining e\xcc\x81 a\xcc\x88 o\xcc\x82 and Arabic \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 "
    "\xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85 end",
    "tabs\tbetween\twords\tand a control \x01 one and \x7f too",
    "soft\xc2\xadhyphen, komi \xd4\x80\xd4\x81\xd4\x82 and \xc8\xb8\xc8\xb9 letters",
};

// One block of the long line: mostly simple text, with a CJK character, a
// combining mark and a tab in it, so that every kind of segment recurs.
std::string longBlock() {
  std::string block;
  const char* words[] = {"lorem",
                         "ipsum",
                         "dolor",
                         "sit",
                         "amet",
                         "\xce\xb1\xce\xb2\xce\xb3",
                         "\xd0\xb4\xd0\xbe\xd0\xbc",
                         "quod",
                         "erat"};
  for (int i = 0; block.size() < 990; ++i) {
    block += words[(i * 7) % 9];
    block += ' ';
  }
  block += "\xe4\xb8\xad e\xcc\x81\t";
  return block;
}

class Renderer {
 public:
  explicit Renderer(const QString& folder) : folder_(folder), positions_(&file_) {
    file_.setFileName(folder + QStringLiteral("/positions.txt"));
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Text)) {
      std::fprintf(stderr, "cannot write into %s\n", qPrintable(folder));
      std::exit(2);
    }
    configure();
  }

  ScintillaEditBase& editor() { return editor_; }
  long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) {
    return static_cast<long>(editor_.send(message, wParam, lParam));
  }

  void setText(const std::string& text) {
    editor_.sends(SCI_SETTEXT, 0, text.c_str());
    send(SCI_SETXOFFSET, 0);
  }

  // The picture of the view, unless `picture` is false, and the place of
  // every character from `from` to `to`.
  void record(const char* view, long from, long to, bool picture = true) {
    if (picture) {
      const QImage image =
          editor_.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB888);
      image.save(folder_ + QStringLiteral("/%1.ppm").arg(QLatin1String(view)), "PPM");
    }
    for (long position = from; position <= to;) {
      positions_ << view << ' ' << position << ' ' << send(SCI_POINTXFROMPOSITION, 0, position)
                 << ' ' << send(SCI_POINTYFROMPOSITION, 0, position) << '\n';
      const long next = send(SCI_POSITIONAFTER, position);
      if (next <= position) break;
      position = next;
    }
  }

  // Scrolls so that `position` shows 100 pixels from the view's left edge.
  void showAt(long position) {
    send(SCI_SETXOFFSET, 0);
    const long x = send(SCI_POINTXFROMPOSITION, 0, position);
    send(SCI_SETXOFFSET, std::max(0L, x - 100));
  }

 private:
  void configure() {
    useKitDocument(editor_);
    send(SCI_SETTABWIDTH, 8);
    send(SCI_SETWRAPMODE, SC_WRAP_NONE);
    for (int margin = 0; margin < 5; ++margin) send(SCI_SETMARGINWIDTHN, margin, 0);
    send(SCI_SETSCROLLWIDTH, 1);
    send(SCI_SETSCROLLWIDTHTRACKING, 1);
    send(SCI_SETBUFFEREDDRAW, 0);
    send(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    send(SCI_SETCARETPERIOD, 0);
    editor_.sends(SCI_STYLESETFONT, STYLE_DEFAULT, FONT_FAMILY);
    send(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT, FONT_HUNDREDTHS);
    send(SCI_STYLESETFORE, STYLE_DEFAULT, 0x000000);
    send(SCI_STYLESETBACK, STYLE_DEFAULT, 0xFFFFFF);
    send(SCI_STYLECLEARALL);
    send(SCI_SETSELFORE, 1, 0xFFFFFF);
    send(SCI_SETSELBACK, 1, 0x9C5A2B);
    editor_.resize(VIEW_WIDTH, VIEW_HEIGHT);
    editor_.show();
    (void)QTest::qWaitForWindowExposed(&editor_);
  }

  QString folder_;
  QFile file_;
  QTextStream positions_;
  ScintillaEditBase editor_;
};

bool simple(char32_t ch) {
  return ch >= 0x20 && ch <= 0x52F && ch != 0xAD && !QChar::isMark(ch) &&
         QChar::category(ch) != QChar::Other_Control;
}

// Whether Qt lays out each run of simple characters of the texts alike with
// and without kerning and shaping, in the font the test uses.
bool kerningFree(const std::vector<std::string>& texts, QPaintDevice* device) {
  QFont font;
  font.setFamily(QString::fromUtf8(FONT_FAMILY));
  font.setPointSizeF(FONT_HUNDREDTHS / 100.0);
  QFont plain(font);
  plain.setKerning(false);
  plain.setStyleStrategy(
      static_cast<QFont::StyleStrategy>(plain.styleStrategy() | QFont::PreferNoShaping));
  for (const std::string& text : texts) {
    const QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QList<uint> characters = line.toUcs4();
    QString run;
    auto check = [&] {
      if (run.isEmpty()) return true;
      QTextLayout shaped(run, font, device);
      QTextLayout unshaped(run, plain, device);
      for (QTextLayout* layout : {&shaped, &unshaped}) {
        layout->beginLayout();
        layout->createLine();
        layout->endLayout();
      }
      for (int i = 0; i <= run.size(); ++i) {
        if (shaped.lineAt(0).cursorToX(i) != unshaped.lineAt(0).cursorToX(i)) {
          std::fprintf(stderr, "the test font kerns or shapes \"%s\" at %d\n", qPrintable(run), i);
          return false;
        }
      }
      run.clear();
      return true;
    };
    for (const uint ch : characters) {
      if (simple(ch)) {
        run += QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch), 1);
      } else if (!check()) {
        return false;
      }
    }
    if (!check()) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_lines OUTDIR\n");
    return 2;
  }
  Renderer renderer(QString::fromLocal8Bit(argv[1]));

  std::string mixed;
  for (const char* line : MIXED) mixed += std::string(line) + "\r\n";
  std::vector<std::string> texts(std::begin(MIXED), std::end(MIXED));
  const std::string block = longBlock();
  texts.push_back(block);
  if (!kerningFree(texts, renderer.editor().viewport())) return 3;

  // The mixed lines, with a selection from the second into the fourth.
  renderer.setText(mixed);
  const long end = renderer.send(SCI_GETLENGTH);
  const long selectionStart = renderer.send(SCI_POSITIONFROMLINE, 1) + 25;
  const long selectionEnd = renderer.send(SCI_POSITIONFROMLINE, 3) + 12;
  renderer.send(SCI_SETSEL, selectionStart, selectionEnd);
  renderer.record("mixed", 0, end);
  renderer.send(SCI_SETXOFFSET, 150);
  renderer.record("mixed-scrolled", 0, end);

  // A line of more than 2 MB, then a short one: its start, its end, a
  // selection there, and after changes at its end, its start and its middle.
  std::string text;
  while (text.size() < 2200000) text += block;
  const long lineEnd = static_cast<long>(text.size());
  text += "\r\nafter the long line\r\n";
  renderer.setText(text);
  renderer.send(SCI_GOTOPOS, 0);
  renderer.record("long-start", 0, 4000);
  renderer.send(SCI_GOTOPOS, lineEnd);
  renderer.showAt(lineEnd - 600);
  renderer.record("long-end", lineEnd - 3000, lineEnd);
  renderer.send(SCI_SETSEL, lineEnd - 400, lineEnd - 150);
  renderer.record("long-end-selected", lineEnd - 1000, lineEnd);
  renderer.send(SCI_GOTOPOS, lineEnd);
  renderer.editor().sends(SCI_ADDTEXT, 3, "xyz");
  renderer.record("long-typed-at-end", lineEnd - 1000, lineEnd + 3);
  renderer.editor().sends(SCI_INSERTTEXT, 0, "\xce\xb1");
  renderer.record("long-inserted-at-start", lineEnd - 1000, lineEnd + 5);
  renderer.send(SCI_SETXOFFSET, 0);
  renderer.record("long-start-after-insert", 0, 3000);
  const long middle = renderer.send(SCI_POSITIONAFTER, 1100000);
  renderer.send(SCI_DELETERANGE, middle, 37);
  renderer.showAt(middle - 300);
  renderer.record("long-middle-after-delete", middle - 1000, middle + 1500);
  // Positions across the whole line, in order.
  for (long position = 0; position < lineEnd; position += 99991) {
    const long at = renderer.send(SCI_POSITIONAFTER, position);
    renderer.record("long-across", at, at, false);
  }
  return 0;
}
