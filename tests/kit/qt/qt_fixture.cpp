#include "tests/kit/qt/qt_fixture.h"

#include <QTest>
#include <algorithm>
#include <memory>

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

::testing::AssertionResult waitUntil(const std::function<bool()>& done, const std::string& what) {
  if (QTest::qWaitFor(done, WAIT_LIMIT_MILLISECONDS)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "waited " << WAIT_LIMIT_MILLISECONDS / 1000 << " s for " << what;
}

void settle() {
  // Shared, so that a marker that comes back after a failed wait has a
  // flag to set.
  const auto delivered = std::make_shared<bool>(false);
  QMetaObject::invokeMethod(
      qApp, [delivered] { *delivered = true; }, Qt::QueuedConnection);
  ASSERT_TRUE(waitUntil([&] { return *delivered; }, "Qt to deliver what was posted before"));
}

void MainWindowTest::SetUp() {
  if (!KitEnvironment::started) {
    ASSERT_NE(initKit(), 0) << "the kit found no display";
    KitEnvironment::started = true;
  }
  // Building again replaces the window and everything in it.
  ruvo::buildMainWindow();
  window_ = findWindow(ruvo::MAIN_WINDOW);
  editor_ = findEditor(ruvo::EDITOR_GADGET);
  ASSERT_NE(window_, nullptr);
  ASSERT_NE(editor_, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_, WAIT_LIMIT_MILLISECONDS))
      << "the main window to show";
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_, WAIT_LIMIT_MILLISECONDS))
      << "the main window to become active";
  settle();
  core::clearEvents();
}

void MainWindowTest::TearDown() { core::clearEvents(); }

std::vector<core::Event> MainWindowTest::events() {
  settle();
  std::vector<core::Event> taken;
  core::Event event;
  while (core::takeEvent(event)) taken.push_back(event);
  return taken;
}

::testing::AssertionResult MainWindowTest::takeEventsUntil(int code,
                                                           std::vector<core::Event>& taken) {
  return waitUntil(
      [&] {
        core::Event event;
        while (core::takeEvent(event)) taken.push_back(event);
        return std::ranges::any_of(taken, [&](const core::Event& e) { return e.code == code; });
      },
      "event " + std::to_string(code) + " to be queued");
}

void MainWindowTest::focusEditor() {
  editor_->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == editor_; },
                        "the editor to take the focus"));
  settle();
  core::clearEvents();
}

}  // namespace kit::qt::testing
