// The main window's geometry, menu bar, status bar and font.
#include <QKeySequence>
#include <QScreen>
#include <QTest>
#include <cstdlib>

#include "shared/ids.h"
#include "tests/kit/qt/qt_fixture.h"

namespace kit::qt::testing {
namespace {

using Window = MainWindowTest;

TEST_F(Window, ClientAreaIsTheInnerSizeLessTheMenuBar) {
  // The height of the menu bar depends on the widget style, so it is read, not assumed. The client
  // area starts right below the bar and gets what is left of the 700 pixels: a 25-pixel bar would
  // leave 675.
  const int menuHeight = window().menuBar()->height();
  EXPECT_GT(menuHeight, 0);
  EXPECT_EQ(window().size(), QSize(900, 700));
  EXPECT_EQ(window().client()->geometry(), QRect(0, menuHeight, 900, 700 - menuHeight));
  EXPECT_EQ(window().frameGeometry().topLeft(), QPoint(100, 100));  // no window manager here
  // The editor's position is relative to the client area, so it holds whatever the menu bar's
  // height.
  EXPECT_EQ(editor().geometry(), QRect(10, 10, 880, 647));
  EXPECT_EQ(editor().parentWidget(), window().client());
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Ruvo - a simple notepad"));
}

TEST_F(Window, StatusBarFollowsResizesAndTheEditorDoesNot) {
  KitStatusBar* bar = window().client()->statusBar;
  ASSERT_NE(bar, nullptr);
  QLabel* field = bar->field(0);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->width(), 100);
  EXPECT_EQ(field->x(), 0);
  EXPECT_EQ(field->text(), QStringLiteral("Welcome!"));
  EXPECT_EQ(field->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(bar->field(1), nullptr);

  // One size above and one below the initial 900 by 700. At 500 by 300 the editor reaches past the
  // client area on both sides and must still keep its size.
  for (const QSize size : {QSize(1200, 900), QSize(500, 300)}) {
    window().resize(size);
    ASSERT_TRUE(waitUntil([&] { return window().client()->width() == size.width(); },
                          "the window to take its new size"));
    // The wait looks at the client's width alone; settling delivers the events still posted behind
    // the resize before the status bar is measured.
    settle();
    const QRect client = window().client()->rect();
    EXPECT_EQ(bar->geometry().bottom(), client.bottom()) << size.width();
    EXPECT_EQ(bar->width(), client.width()) << size.width();
    EXPECT_EQ(field->width(), 100);
    EXPECT_EQ(editor().geometry(), QRect(10, 10, 880, 647));
  }
}

TEST_F(Window, BackgroundIsPaintedAroundTheControls) {
  // The editor ends at x = 10 + 880 = 890, so a 1100-pixel window leaves bare background at x =
  // 1000. The point (3, 3) lies in the 10-pixel margin above and left of the editor.
  window().resize(1100, 900);
  ASSERT_TRUE(waitUntil([&] { return window().client()->width() == 1100; },
                        "the window to take its new size"));
  settle();
  const QImage shot = window().client()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(3, 3), QColor(23, 201, 232));
  EXPECT_EQ(shot.pixelColor(1000, 400), QColor(23, 201, 232));  // right of the editor
  // Red goes in the lowest byte: 23 is 0x17, 201 is 0xC9 and 232 is 0xE8.
  EXPECT_EQ(packRgb(23, 201, 232), 0x00E8C917u);
}

struct MenuItem {
  QString text;  // empty for a separator
  // The 0 given for separators is never compared, as the loop moves on before it reaches the
  // command.
  int command;
};

// Triggers each command in turn, Quit included, so a command may do no more than queue its event:
// the loop still needs the window and its menus afterwards. Identifiers do not follow menu order;
// Info is 4 but comes after About, 8.
TEST_F(Window, MenuBarHasTheTextsOrderAndIdentifiers) {
  const std::vector<std::pair<QString, std::vector<MenuItem>>> expected = {
      {"File", {{"Open...", 1}, {"Save", 2}, {"", 0}, {"Quit", 3}}},
      {"Edit", {{"Copy All", 5}, {"Paste", 6}, {"Date", 7}}},
      {"Help", {{"About", 8}, {"", 0}, {"Info", 4}}},
  };
  const QList<QAction*> headings = window().menuBar()->actions();
  // The counts are asserted, not just expected, because the loops index both lists by the same
  // positions.
  ASSERT_EQ(headings.size(), 3);
  for (int h = 0; h < 3; ++h) {
    const auto& [title, items] = expected[static_cast<std::size_t>(h)];
    EXPECT_EQ(headings[h]->text(), title);
    EXPECT_TRUE(QKeySequence::mnemonic(headings[h]->text()).isEmpty());
    const QList<QAction*> actions = headings[h]->menu()->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size())) << title.toStdString();
    for (int i = 0; i < actions.size(); ++i) {
      const MenuItem& item = items[static_cast<std::size_t>(i)];
      QAction* action = actions[i];
      EXPECT_TRUE(action->isEnabled());
      EXPECT_TRUE(action->shortcut().isEmpty());
      if (item.text.isEmpty()) {
        EXPECT_TRUE(action->isSeparator());
        continue;
      }
      EXPECT_EQ(action->text(), item.text);
      // Leaves the queue empty, so that the single event required below can only come from this
      // trigger.
      core::clearEvents();
      action->trigger();
      const std::vector<core::Event> chosen = events();
      ASSERT_EQ(chosen.size(), 1u) << item.text.toStdString();
      EXPECT_EQ(chosen[0].code, EVENT_MENU);
      EXPECT_EQ(chosen[0].object, item.command);
    }
  }
}

// Qt reads a single & as marking the next character as the access key, so a literal one has to
// reach it doubled. Unescaped, "S&ave" would answer to Alt+A.
TEST_F(Window, AnAmpersandIsShownNotMadeAnAccessKey) {
  beginMenuBar(1, nativeWindowHandle(ruvo::MAIN_WINDOW));
  addMenuHeading(u"S&ave");
  addMenuCommand(9, u"Fish & Chips");
  // Building a bar again must replace the old headings: the first one has to be the new heading,
  // or the item found below would be "Open...". On an empty list value(0) gives null, which the
  // assertion catches.
  QAction* heading = window().menuBar()->actions().value(0);
  ASSERT_NE(heading, nullptr);
  EXPECT_TRUE(QKeySequence::mnemonic(heading->text()).isEmpty());
  QAction* item = heading->menu()->actions().value(0);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty());
  // Qt derives the icon text by dropping access-key marks and turning && into &, so this shows
  // that the ampersand survived as text.
  EXPECT_EQ(item->iconText(), QStringLiteral("Fish & Chips"));
}

// The pixel height is 15 points rounded to the nearest pixel; adding 36, half of 72, does the
// rounding. Scintilla reports hundredths of a point, so the height is converted back: 20 pixels at
// 96 dpi give 1500, but 21 pixels at 100 dpi give 1512.
TEST_F(Window, FontHeightFollowsTheScreenResolution) {
  const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
  // Optional: a run that sets the variable also checks that the screen really has the resolution
  // it was meant to test.
  if (const char* expected = std::getenv("RUVO_FONT_DPI")) {
    EXPECT_EQ(dpi, std::atoi(expected));
  }
  const auto* font = static_cast<const QFont*>(nativeFontHandle(ruvo::TEXT_FONT));
  ASSERT_NE(font, nullptr);
  // MulDiv(15, dpi, 72): 20 at 96, 25 at 120, 30 at 144.
  EXPECT_EQ(font->pixelSize(), (15 * dpi + 36) / 72);
  EXPECT_EQ(font->family(), QStringLiteral("Comic Sans MS"));
  EXPECT_EQ(font->weight(), QFont::Normal);
  // The editor shows it at that size: 15 points.
  EXPECT_EQ(
      editor().SendScintilla(SCI_STYLEGETSIZEFRACTIONAL, static_cast<unsigned long>(STYLE_DEFAULT)),
      std::lround((15 * dpi + 36) / 72 * 7200.0 / dpi));
  EXPECT_EQ(nativeFontHandle(77), nullptr);
}

TEST_F(Window, CloseRequestIsQueuedAndClosesNothing) {
  // Goes through Qt's own close path, with no X server involved, so events() is enough to collect
  // the result.
  window().close();
  const std::vector<core::Event> requested = events();
  ASSERT_EQ(requested.size(), 1u);
  EXPECT_EQ(requested[0].code, EVENT_CLOSE_WINDOW);
  EXPECT_EQ(requested[0].object, ruvo::MAIN_WINDOW);
  EXPECT_TRUE(window().isVisible());
  EXPECT_EQ(nativeWindowHandle(ruvo::MAIN_WINDOW), &window());
}

TEST_F(Window, CaptionChanges) {
  setCaption(ruvo::MAIN_WINDOW, u"/tmp/list.txt-Ruvo");
  EXPECT_EQ(window().windowTitle(), QStringLiteral("/tmp/list.txt-Ruvo"));
  // No window has the number 5: the call must pass without effect and must not register one.
  setCaption(5, u"nobody");
  EXPECT_EQ(nativeWindowHandle(5), nullptr);
}

}  // namespace
}  // namespace kit::qt::testing
