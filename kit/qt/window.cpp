// makeWindow, nativeWindowHandle, setCaption, setBackgroundColor, and the
// window's layout: menu bar on top, client area below it.
#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <optional>

#include "kit/core/events.h"
#include "kit/qt/qt_kit.h"

namespace kit::qt {
namespace {

// Builds a top-level window and keeps its parts in place. makeWindow creates the widget, records
// it under its number and shows it. A resize of the window runs layOut, which places the menu bar
// and gives the client area the rest; the client area's own resize then docks the status bar.
// Close requests leave as queued events, and the focused control is remembered across
// deactivation.
QIcon programIcon() {
  static const char* const sizes[] = {"16", "20", "24", "32", "40", "48", "64", "256"};
  QIcon icon;
  for (const char* size : sizes) {
    const QString path = QStringLiteral(":/ruvo/icon/%1.png").arg(QLatin1String(size));
    // Sizes absent from the resources are skipped; with none present the icon stays null, which
    // makeWindow tests for.
    if (QFile::exists(path)) icon.addFile(path);
  }
  return icon;
}

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
QColor colourOf(std::uint32_t value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

}  // namespace

ClientArea::ClientArea(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(false);
  // Qt no longer clears the area before painting, so paintEvent has to fill every pixel that the
  // children leave free.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

bool ClientArea::setColour(std::uint32_t colour) {
  if (!background_.change(colour)) return false;
  update();
  return true;
}

void ClientArea::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const std::optional<std::uint32_t> colour = background_.value();
  // Until a colour is set, the palette's window colour is used.
  const QColor fill = colour ? colourOf(*colour) : palette().color(QPalette::Window);
  // The children paint themselves: fill only what they leave uncovered.
  QRegion uncovered = event->region();
  for (QObject* object : children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (child && child->isVisible() && !child->isWindow()) uncovered -= child->geometry();
  }
  for (const QRect& rect : uncovered) painter.fillRect(rect, fill);
}

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  dockStatusBar();
}

void ClientArea::dockStatusBar() {
  if (!statusBar) return;
  const int barHeight = statusBar->height();
  // In a client area 300 high, a bar of 24 starts at 276.
  statusBar->setGeometry(0, height() - barHeight, width(), barHeight);
  statusBar->layOutFields();
}

KitWindow::KitWindow(int number, int innerWidth, int innerHeight)
    : number_(number), client_(new ClientArea(this)) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(innerWidth, innerHeight);
  // Qt holds back the resize event of a hidden widget until it is shown, so the first layout is
  // done by hand.
  layOut();
}

QMenuBar* KitWindow::ensureMenuBar() {
  if (!menuBar_) {
    menuBar_ = new QMenuBar(this);
    // Keeps the bar inside the window, where layOut reserves room for it, instead of in a
    // desktop-wide menu bar.
    menuBar_->setNativeMenuBar(false);
    menuBar_->setAccessibleName(QStringLiteral("Menu bar"));
    menuBar_->show();
  }
  layOut();
  return menuBar_;
}

void KitWindow::layOut() {
  int barHeight = 0;
  if (menuBar_) {
    // An empty bar takes no room; it shows from its first heading on.
    barHeight = menuBar_->actions().isEmpty() ? 0 : menuBar_->heightForWidth(width());
    // Falls back to the size hint when headings exist but no height for this width is given;
    // otherwise the bar would be hidden.
    if (barHeight <= 0 && !menuBar_->actions().isEmpty()) barHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), barHeight);
    menuBar_->setVisible(barHeight > 0);
  }
  // With a window of 640 by 480 and a bar of 22, the client area starts at 22 and is 458 high.
  client_->setGeometry(0, barHeight, width(), height() - barHeight);
}

void KitWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

void KitWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open; the program learns of the request from the queue.
  event->ignore();
  core::postEvent({EVENT_CLOSE_WINDOW, number_, number_, 0});
}

void KitWindow::rememberFocus() {
  QWidget* focused = focusWidget();
  // When no child has the focus, the previously remembered one is kept.
  if (focused && focused != this) rememberedFocus_ = focused;
}

void KitWindow::restoreFocus() {
  // The pointer turns null if the control was destroyed meanwhile; a disabled or hidden control is
  // passed over.
  if (rememberedFocus_ && rememberedFocus_->isEnabled() && rememberedFocus_->isVisible())
    rememberedFocus_->setFocus(Qt::ActiveWindowFocusReason);
}

bool KitWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate) rememberFocus();
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::WindowActivate) restoreFocus();
  // Qt posts this when a child's size needs change, as the menu bar's do when headings are added.
  if (event->type() == QEvent::LayoutRequest) layOut();
  return handled;
}

}  // namespace kit::qt

namespace kit {

// The flags go unread: every Qt window has the one frame that they name.
NativeHandle makeWindow(int window, int x, int y, int innerWidth, int innerHeight,
                        const Text& caption, std::uint32_t) {
  auto record = std::make_unique<qt::WindowRecord>();
  auto* widget = new qt::KitWindow(window, innerWidth, innerHeight);
  record->window = widget;
  widget->setWindowTitle(qt::toQString(caption));
  const QIcon icon = qt::programIcon();
  if (!icon.isNull()) widget->setWindowIcon(icon);
  // No control has the focus at first: the window holds it itself until the
  // user clicks into the editor or presses Tab.
  widget->setFocusPolicy(Qt::NoFocus);
  widget->setFocus(Qt::OtherFocusReason);
  widget->move(x, y);
  auto& kitState = qt::state();
  // Entered in the table before show, so that handlers running while the window appears can find
  // it by number or handle.
  kitState.windows.put(window, std::move(record));
  kitState.makeWindowCurrent(window);
  widget->show();
  widget->activateWindow();
  widget->raise();
  return widget;
}

NativeHandle nativeWindowHandle(int window) { return qt::findWindow(window); }

void setCaption(int window, const Text& caption) {
  if (qt::KitWindow* widget = qt::findWindow(window))
    widget->setWindowTitle(qt::toQString(caption));
}

void setBackgroundColor(int window, std::uint32_t colour) {
  if (qt::KitWindow* widget = qt::findWindow(window)) widget->client()->setColour(colour);
}

}  // namespace kit
