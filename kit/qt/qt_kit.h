// The Qt backend's shared state: the kit's objects by number, and the
// widget classes behind windows, status bars and editors.
#pragma once

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "kit/backend.h"
#include "kit/core/colour.h"
#include "kit/core/font_size.h"
#include "kit/core/object_tables.h"
#include "kit/core/shortcuts.h"
#include "kit/core/status_fields.h"

namespace kit::qt {

// Kit texts are UTF-16 code units; a zero unit ends them.
QString toQString(const Text& text);
Text fromQString(const QString& text);

class KitEditor;
class KitStatusBar;

// The area below the menu bar: it paints the window's background colour
// around its children and keeps the status bar docked at its bottom.
class ClientArea : public QWidget {
 public:
  explicit ClientArea(QWidget* parent);
  bool setColour(std::uint32_t colour);
  void dockStatusBar();
  QPointer<KitStatusBar> statusBar;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  core::BackgroundColour background_;
};

// A top-level kit window: the menu bar at the top, the client area under it.
// A close request is queued for the program and closes nothing.
class KitWindow : public QWidget {
 public:
  KitWindow(int number, int innerWidth, int innerHeight);
  int number() const { return number_; }
  ClientArea* client() const { return client_; }
  QMenuBar* ensureMenuBar();
  QMenuBar* menuBar() const { return menuBar_; }
  void layOut();
  void rememberFocus();
  void restoreFocus();
  // While a box or dialog is up the window takes no input from the user
  // (runModal keeps it away); it is not disabled, which would paint it
  // greyed and disable the dialogs it owns as well.
  void setInputEnabled(bool enabled) { inputEnabled_ = enabled; }
  bool inputEnabled() const { return inputEnabled_; }

  core::ShortcutTable shortcuts;
  std::vector<QPointer<QWidget>> tabStops;  // in creation order

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int number_;
  ClientArea* client_;
  QPointer<QMenuBar> menuBar_;
  QPointer<QWidget> rememberedFocus_;
  bool inputEnabled_ = true;
};

// The status bar: fields side by side from the left edge, each a sunken
// panel of a fixed width.
class KitStatusBar : public QWidget {
 public:
  explicit KitStatusBar(QWidget* parent);
  bool addField(int width);
  QLabel* field(int index) const;
  void layOutFields();

 private:
  core::StatusFields fields_;
  std::vector<QLabel*> labels_;
};

// Records in the object tables. Each owns its widget; a widget already gone
// with its parent window is simply not deleted twice.
struct WindowRecord {
  QPointer<KitWindow> window;
  ~WindowRecord() { delete window.data(); }
};

struct MenuBarRecord {
  QPointer<QMenuBar> bar;
  QPointer<QMenu> dropDown;  // the last heading, which items go into
  int window = 0;
};

struct StatusBarRecord {
  QPointer<KitStatusBar> bar;
  int window = 0;
  ~StatusBarRecord() { delete bar.data(); }
};

struct EditorRecord {
  QPointer<KitEditor> editor;
  int window = 0;
  ~EditorRecord();
};

struct FontRecord {
  QFont font;
};

struct KitState
    : core::ObjectTables<WindowRecord, MenuBarRecord, StatusBarRecord, EditorRecord, FontRecord> {
  int logicalDpiY = core::STANDARD_DPI;
  // The file dialog that closed last, hidden until the event pump lets it go.
  QPointer<QDialog> spentDialog;
};

KitState& state();

KitWindow* findWindow(int number);
KitWindow* windowOfHandle(NativeHandle handle);
// The kit window that is the active window, or null.
KitWindow* activeKitWindow();
KitEditor* findEditor(int control);

// Runs a dialog the way a message box is run: owned by the active kit
// window, the program's other windows taking no input from the user (not
// blocked by Qt's modality, so their close requests still reach the queue),
// and the focus handed back afterwards. Returns the dialog's result code.
int runModal(QDialog& dialog);
QWidget* dialogOwner();
// Lets the file dialog that closed last go: it is kept, hidden, until the
// event pump has handled and drawn what followed it.
void releaseSpentDialog();

// Where the window system's title bar would offer a box more than a close
// button: the box goes frameless and draws a title row of its own.
bool boxNeedsOwnTitleRow();
void addOwnTitleRow(QDialog& box);

// F10: the menu bar takes the keyboard, its first heading chosen, as a tap of
// Alt does; pressed again, it hands the keyboard back.
void toggleMenuKeyboard(KitWindow& window);

// The event filter that turns key presses into the window's shortcuts.
void installShortcutTranslation();
void removeShortcutTranslation();

}  // namespace kit::qt
