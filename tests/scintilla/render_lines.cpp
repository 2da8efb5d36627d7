// Renders a fixed set of texts in Scintilla's Qt widget, set up as the kit's
// editor is, and writes what a comparison needs: the x and y of every
// character shown, and the pixels of each view. Built twice, against
// upstream Scintilla and against our patched one; compare_renderings.py runs
// both on displays of their own and compares what they wrote.
//
//   render_lines OUTDIR
//
// Each text is rendered in three faces: the program's own (asked for by name
// and substituted as the kit does), a serif face with ligatures and a
// monospaced one. Views named "rtl-..." hold lines that upstream does not
// show as written (a line that begins with right-to-left text, a long line of
// it, a selection in it); views named "bidi-..." hold lines of both
// directions that begin and end with Latin letters, which upstream lays out
// right. For those two kinds OUTDIR/hits.txt holds, for each character shown,
// its direction and what clicks inside it find; for views with a selection,
// OUTDIR/selections.txt holds its ends and OUTDIR/columns.txt the character
// that each column of its line shows. The view is focused, so that carets
// show; every view is drawn over magenta, so that a pixel left unpainted
// shows.
#include <ScintillaEditBase.h>

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/qt/font_substitutes.h"
#include "kit_document.h"

namespace {

// The program's face, as it asks for it, and the face that stands in for it.
constexpr const char* PROGRAM_FACE = "Comic Sans MS";
constexpr const char* PROGRAM_FACE_INSTEAD = "Comic Neue";

struct Face {
  const char* tag;
  const char* family;
};

const Face FACES[] = {
    {"program", PROGRAM_FACE}, {"serif", "DejaVu Serif"}, {"mono", "DejaVu Sans Mono"}};

constexpr int FONT_HUNDREDTHS = 1500;
constexpr int VIEW_WIDTH = 800;
constexpr int VIEW_HEIGHT = 240;
constexpr QRgb UNPAINTED = 0xFFFF00FF;

// Lines that mix what the platform layer measures a word at a time (Latin,
// Greek, Cyrillic, kerned pairs) with what it hands to QTextLayout whole (CJK,
// emoji, combining marks, characters the font lacks, the soft hyphen), and
// the representations of tabs and control characters.
const char* const MIXED[] = {
    "plain Latin: the quick brown fox jumps over a lazy dog, 0123456789 (words)",
    "Greek and Cyrillic: \xce\xb5\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac "
    "\xd0\xba\xd0\xb8\xd1\x80\xd0\xb8\xd0\xbb\xd0\xbb\xd0\xb8\xd1\x86\xd0\xb0, d\xc3\xa9j\xc3\xa0 "
    "vu",
    "CJK \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe4\xb8\xad\xe6\x96\x87 and emoji "
    "\xf0\x9f\x98\x80\xf0\x9f\x8e\x89 mixed in",
    "combining e\xcc\x81 a\xcc\x88 o\xcc\x82 and a ligature in office end",
    "tabs\tbetween\twords\tand a control \x01 one and \x7f too",
    "soft\xc2\xadhyphen, komi \xd4\x80\xd4\x81\xd4\x82 and \xc8\xb8\xc8\xb9 letters",
};

// Pairs that kerning draws closer, around spaces and punctuation, and digits
// among words.
const char* const KERNING =
    "AVAVAV To Wa Ty Yo P. LT F, Vo We \"Ay\" AWAY 1 AV 10 Ty. L'Y T-y AVA VAV";

// Right-to-left text: a line of only Hebrew, one of only Arabic, and one that
// mixes both with Latin and digits. The Hebrew and Arabic lines' first words
// are of 4 and 5 letters, of two bytes each.
const char* const HEBREW =
    "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d, "
    "\xd7\x9e\xd7\x94 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9e\xd7\x9a "
    "\xd7\x94\xd7\x99\xd7\x95\xd7\x9d";
const char* const ARABIC =
    "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 "
    "\xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85"
    "\xd8\x8c \xd9\x83\xd9\x8a\xd9\x81 \xd8\xad\xd8\xa7\xd9\x84\xd9\x83";
const char* const BOTH_WAYS =
    "ab \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d cd 123 \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 "
    "\xd9\xa1\xd9\xa2 ef";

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
  explicit Renderer(const QString& folder)
      : folder_(folder),
        positions_(open(positionsFile_, "positions.txt")),
        hits_(open(hitsFile_, "hits.txt")),
        selections_(open(selectionsFile_, "selections.txt")),
        columns_(open(columnsFile_, "columns.txt")) {
    configure();
  }

  ScintillaEditBase& editor() { return editor_; }
  long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) {
    return static_cast<long>(editor_.send(message, wParam, lParam));
  }

  // The face that the views from now on are drawn in, and their names' prefix.
  void useFace(const Face& face) {
    tag_ = face.tag;
    editor_.sends(SCI_STYLESETFONT, STYLE_DEFAULT, face.family);
    send(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT, FONT_HUNDREDTHS);
    send(SCI_STYLESETFORE, STYLE_DEFAULT, 0x000000);
    send(SCI_STYLESETBACK, STYLE_DEFAULT, 0xFFFFFF);
    send(SCI_STYLECLEARALL);
    setSelectionColours(0xFFFFFF, 0x9C5A2B);
  }

  // The selection's colours, the same whether the window is active or not.
  void setSelectionColours(long fore, long back) {
    send(SCI_SETSELFORE, 1, fore);
    send(SCI_SETSELBACK, 1, back);
    send(SCI_SETELEMENTCOLOUR, SC_ELEMENT_SELECTION_INACTIVE_TEXT, fore | 0xFF000000L);
    send(SCI_SETELEMENTCOLOUR, SC_ELEMENT_SELECTION_INACTIVE_BACK, back | 0xFF000000L);
  }

  void setText(const std::string& text) {
    editor_.sends(SCI_SETTEXT, 0, text.c_str());
    send(SCI_SETXOFFSET, 0);
  }

  // The picture of the view, unless `picture` is false, and the place of
  // every character from `from` to `to`; for views of right-to-left text also
  // what clicks inside each character find, and the selection, if any.
  void record(const char* view, long from, long to, bool picture = true) {
    const QString name = QStringLiteral("%1-%2").arg(QLatin1String(tag_), QLatin1String(view));
    if (picture) {
      // Drawn without the window's background, over a colour no text has.
      QImage image(editor_.viewport()->size(), QImage::Format_RGB32);
      image.fill(UNPAINTED);
      editor_.viewport()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
      image.convertToFormat(QImage::Format_RGB888)
          .save(folder_ + QStringLiteral("/%1.ppm").arg(name), "PPM");
    }
    const std::string kind(view);
    const bool bothWays = kind.rfind("rtl-", 0) == 0 || kind.rfind("bidi-", 0) == 0;
    const char* text = reinterpret_cast<const char*>(editor_.send(SCI_GETCHARACTERPOINTER));
    for (long position = from; position <= to;) {
      const long x = send(SCI_POINTXFROMPOSITION, 0, position);
      const long y = send(SCI_POINTYFROMPOSITION, 0, position);
      positions_ << name << ' ' << position << ' ' << x << ' ' << y << '\n';
      const long next = send(SCI_POSITIONAFTER, position);
      if (next <= position) break;
      const long nextX = send(SCI_POINTXFROMPOSITION, 0, next);
      if (bothWays && send(SCI_LINEFROMPOSITION, next) == send(SCI_LINEFROMPOSITION, position) &&
          std::abs(nextX - x) >= 4 && std::min(x, nextX) >= 0 && std::max(x, nextX) < VIEW_WIDTH) {
        // Clicks a quarter in from either edge and in the middle, taking the
        // carets before and after the character for its edges.
        const long quarter = (nextX - x) / 4;
        hits_ << name << ' ' << position << ' ' << direction(text + position, next - position)
              << ' ' << x << ' ' << nextX << ' '
              << send(SCI_POSITIONFROMPOINTCLOSE, x + quarter, y + 2) << ' '
              << send(SCI_CHARPOSITIONFROMPOINTCLOSE, (x + nextX) / 2, y + 2) << ' '
              << send(SCI_POSITIONFROMPOINTCLOSE, nextX - quarter, y + 2) << '\n';
      }
      position = next;
    }
    if (bothWays && send(SCI_GETSELECTIONEMPTY) == 0) {
      const long start = send(SCI_GETSELECTIONSTART);
      const long y = send(SCI_POINTYFROMPOSITION, 0, start);
      selections_ << name << ' ' << start << ' ' << send(SCI_GETSELECTIONEND) << ' ' << y << '\n';
      columns_ << name;
      for (int column = 0; column < VIEW_WIDTH; ++column)
        columns_ << ' ' << send(SCI_CHARPOSITIONFROMPOINTCLOSE, column, y + 2);
      columns_ << '\n';
    }
  }

  // Scrolls so that `position` shows `margin` pixels from the view's left edge.
  void showAt(long position, long margin = 100) {
    send(SCI_SETXOFFSET, 0);
    const long x = send(SCI_POINTXFROMPOSITION, 0, position);
    send(SCI_SETXOFFSET, std::max(0L, x - margin));
  }

 private:
  QFile* open(QFile& file, const char* name) {
    file.setFileName(folder_ + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
      std::fprintf(stderr, "cannot write into %s\n", qPrintable(folder_));
      std::exit(2);
    }
    return &file;
  }

  // R for a character written right to left, L for one written left to
  // right, N for any other (spaces, digits, punctuation, marks).
  static char direction(const char* bytes, long length) {
    const QString character = QString::fromUtf8(bytes, static_cast<qsizetype>(length));
    if (character.isEmpty()) return 'N';
    switch (QChar::direction(character.toUcs4().value(0))) {
      case QChar::DirR:
      case QChar::DirAL:
        return 'R';
      case QChar::DirL:
        return 'L';
      default:
        return 'N';
    }
  }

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
    editor_.resize(VIEW_WIDTH, VIEW_HEIGHT);
    editor_.show();
    (void)QTest::qWaitForWindowExposed(&editor_);
    // Focused, whatever the display's window manager does, so that the
    // caret is drawn; it never blinks.
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&editor_, &focus);
  }

  QString folder_;
  QFile positionsFile_;
  QFile hitsFile_;
  QFile selectionsFile_;
  QFile columnsFile_;
  QTextStream positions_;
  QTextStream hits_;
  QTextStream selections_;
  QTextStream columns_;
  const char* tag_ = "";
  ScintillaEditBase editor_;
};

std::string lines(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += text + "\r\n";
  return joined;
}

// Short lines: the mixed ones with a selection from the second into the
// fourth, and the kerned pairs with selections that part them.
void renderShortLines(Renderer& renderer) {
  std::vector<std::string> texts(std::begin(MIXED), std::end(MIXED));
  texts.emplace_back(KERNING);
  renderer.setText(lines(texts));
  const long end = renderer.send(SCI_GETLENGTH);
  const long selectionStart = renderer.send(SCI_POSITIONFROMLINE, 1) + 25;
  const long selectionEnd = renderer.send(SCI_POSITIONFROMLINE, 3) + 12;
  renderer.send(SCI_SETSEL, selectionStart, selectionEnd);
  renderer.record("mixed", 0, end);
  renderer.send(SCI_SETXOFFSET, 150);
  renderer.record("mixed-scrolled", 0, end);
  const long kerning = renderer.send(SCI_POSITIONFROMLINE, static_cast<long>(texts.size()) - 1);
  renderer.send(SCI_SETXOFFSET, 0);
  renderer.send(SCI_SETSEL, kerning + 1, kerning + 8);
  renderer.record("kerning-selected", kerning, kerning + static_cast<long>(std::strlen(KERNING)));
}

// A line of more than 2 MB, then a short one: its start, its end, a
// selection there, and after changes at its end, its start and its middle.
void renderLongLine(Renderer& renderer) {
  const std::string block = longBlock();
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
}

// Right-to-left text. Lines of only Hebrew and only Arabic and one of both
// ways, which upstream does not show as written, with the caret inside the
// Arabic word; with a selection inside that word, drawn also in the colours of
// unselected text so that the picture must be the one without it; and with a
// selection from Latin letters into the Hebrew word. The same lines between
// Latin letters, which upstream lays out right, with the caret inside the
// Hebrew word and inside the Arabic one, and with a selection inside the
// Hebrew word, which upstream does not draw. A long Hebrew line with a selection
// that starts inside a word at the view's left edge.
void renderRightToLeft(Renderer& renderer) {
  renderer.setText(lines({HEBREW, ARABIC, BOTH_WAYS}));
  const long end = renderer.send(SCI_GETLENGTH);
  const long arabic = renderer.send(SCI_POSITIONFROMLINE, 1);
  renderer.send(SCI_SETEMPTYSELECTION, arabic + 8);
  renderer.record("rtl-lines", 0, end);
  renderer.setSelectionColours(0x000000, 0xFFFFFF);
  renderer.send(SCI_SETSEL, arabic + 4, arabic + 8);
  renderer.record("rtl-lines-parted", 0, end);
  renderer.setSelectionColours(0xFFFFFF, 0x9C5A2B);
  renderer.record("rtl-lines-selected", 0, end);
  // "b " and the Hebrew word's first two letters.
  const long both = renderer.send(SCI_POSITIONFROMLINE, 2);
  renderer.send(SCI_SETSEL, both + 1, both + 7);
  renderer.record("rtl-lines-selected-across", 0, end);

  renderer.setText(lines({std::string("a ") + HEBREW + " z", std::string("a ") + ARABIC + " z",
                          std::string("a ") + BOTH_WAYS + " z"}));
  const long endBetween = renderer.send(SCI_GETLENGTH);
  renderer.send(SCI_SETEMPTYSELECTION, 2 + 4);
  renderer.record("bidi-caret-hebrew", 0, endBetween);
  renderer.send(SCI_SETEMPTYSELECTION, renderer.send(SCI_POSITIONFROMLINE, 1) + 2 + 6);
  renderer.record("bidi-caret-arabic", 0, endBetween);
  // The Hebrew word's second and third letters.
  renderer.send(SCI_SETSEL, 2 + 2, 2 + 6);
  renderer.record("rtl-between-selected", 0, endBetween);

  std::string hebrew;
  while (hebrew.size() < 6000) hebrew += std::string(HEBREW) + " ";
  renderer.setText(hebrew + "\r\n" + HEBREW + "\r\n");
  // After the first letter of the word around 4000 bytes in.
  const long wordEnd = renderer.send(SCI_WORDENDPOSITION, 4000, 1);
  const long start =
      renderer.send(SCI_POSITIONAFTER, renderer.send(SCI_WORDSTARTPOSITION, wordEnd - 1, 1));
  renderer.send(SCI_SETSEL, start, start + 1500);
  renderer.showAt(start, 3);
  renderer.record("rtl-long-selected", start - 600, start + 1800);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_lines OUTDIR\n");
    return 2;
  }
  kit::qt::substituteMissingFaces();
  const QString instead = QFontInfo(QFont(QString::fromLatin1(PROGRAM_FACE))).family();
  if (instead != QLatin1String(PROGRAM_FACE) && instead != QLatin1String(PROGRAM_FACE_INSTEAD)) {
    std::fprintf(stderr, "%s comes out as %s: is fonts-comic-neue installed?\n", PROGRAM_FACE,
                 qPrintable(instead));
    return 3;
  }
  Renderer renderer(QString::fromLocal8Bit(argv[1]));
  for (const Face& face : FACES) {
    renderer.useFace(face);
    renderShortLines(renderer);
    renderLongLine(renderer);
    renderRightToLeft(renderer);
  }
  return 0;
}
