// The real main window, built as the program builds it, on the Qt backend.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <vector>

#include "kit/backend.h"
#include "kit/qt/editor_widget.h"
#include "kit/qt/qt_kit.h"

namespace kit::qt::testing {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  KitWindow& window() const { return *window_; }
  KitEditor& editor() const { return *editor_; }

  // Lets Qt handle whatever is pending, then takes every queued event.
  std::vector<core::Event> events();
  void pump(int milliseconds = 30);
  void focusEditor();

 private:
  KitWindow* window_ = nullptr;
  KitEditor* editor_ = nullptr;
};

}  // namespace kit::qt::testing
