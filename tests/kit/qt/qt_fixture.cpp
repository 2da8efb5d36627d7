#include "tests/kit/qt/qt_fixture.h"

#include <QElapsedTimer>
#include <QTest>

#include "shared/ids.h"
#include "ui/main_window.h"

namespace kit::qt::testing {
namespace {

// One QApplication for the whole binary: the kit starts on the first test
// and is released after the last, which runs the release order once.
class KitEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    if (started) releaseKit();
  }
  static inline bool started = false;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

}  // namespace

void MainWindowTest::SetUp() {
  if (!KitEnvironment::started) {
    initKit();
    KitEnvironment::started = true;
  }
  // Building again replaces the window and everything in it.
  ruvo::buildMainWindow();
  window_ = findWindow(ruvo::MAIN_WINDOW);
  editor_ = findEditor(ruvo::EDITOR_GADGET);
  ASSERT_NE(window_, nullptr);
  ASSERT_NE(editor_, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  pump();
  core::clearEvents();
}

void MainWindowTest::TearDown() { core::clearEvents(); }

void MainWindowTest::pump(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (timer.elapsed() < milliseconds);
}

std::vector<core::Event> MainWindowTest::events() {
  pump();
  std::vector<core::Event> taken;
  core::Event event;
  while (core::takeEvent(event)) taken.push_back(event);
  return taken;
}

void MainWindowTest::focusEditor() {
  editor_->setFocus(Qt::MouseFocusReason);
  pump();
  ASSERT_EQ(QApplication::focusWidget(), editor_);
  core::clearEvents();
}

}  // namespace kit::qt::testing
