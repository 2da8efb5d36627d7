// The real main window, built as the program builds it, on the Qt backend.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <string>
#include <vector>

#include "kit/core/events.h"
#include "kit/qt/editor_widget.h"
#include "kit/qt/qt_kit.h"

namespace kit::qt::testing {

// Far past what the slowest machine needs: only a fault runs into it.
constexpr int WAIT_LIMIT_MILLISECONDS = 60000;

// Runs Qt's events until `done` holds; fails naming what it waited for.
::testing::AssertionResult waitUntil(const std::function<bool()>& done, const std::string& what);

// Returns once Qt has delivered everything posted before the call: a
// marker posted behind it has come back.
void settle();

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  KitWindow& window() const { return *window_; }
  KitEditor& editor() const { return *editor_; }

  // Settles, then takes every queued event.
  std::vector<core::Event> events();
  // Takes queued events into `taken` until one with `code` is among them:
  // for what comes from the X server, which settling cannot wait for.
  ::testing::AssertionResult takeEventsUntil(int code, std::vector<core::Event>& taken);
  void focusEditor();

 private:
  KitWindow* window_ = nullptr;
  KitEditor* editor_ = nullptr;
};

}  // namespace kit::qt::testing
