// A message box's own title row, where the window system's title bar cannot
// be asked for a close button alone.
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

#include "kit/qt/qt_kit.h"

namespace kit::qt {

namespace {

// The box's title and one close button across the top of the box; a drag
// on the row moves the box, as a drag on a title bar does.
class TitleRow : public QWidget {
 public:
  explicit TitleRow(QWidget& box) : QWidget(&box), title_(new QLabel(box.windowTitle(), this)) {
    setObjectName(QStringLiteral("ruvo_title_row"));
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("ruvo_title_close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    close->setAutoRaise(true);
    // The box's own button keeps the keyboard, as on a system title bar.
    close->setFocusPolicy(Qt::NoFocus);
    // The way the title bar's close button goes: the box decides what a
    // close means (its escape button), and runModal sees that result.
    connect(close, &QToolButton::clicked, &box, &QWidget::close);
    auto* layout = new QHBoxLayout(this);
    const int gap = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
    layout->setContentsMargins(qMax(gap, 6), 2, 2, 2);
    layout->addWidget(title_, 1);
    layout->addWidget(close);
    box.installEventFilter(this);
  }

  // The box's layout keeps below the row and inside the border.
  void reserveRoom() {
    QWidget& box = *parentWidget();
    const int height = sizeHint().height();
    box.setContentsMargins(BORDER, BORDER + height, BORDER, BORDER);
    setGeometry(BORDER, BORDER, box.width() - 2 * BORDER, height);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != parentWidget()) return false;
    switch (event->type()) {
      case QEvent::Show:
        // Before the box sizes itself for its layout: the style may have
        // changed the row's font or metrics since.
        reserveRoom();
        break;
      case QEvent::Resize:
        setGeometry(BORDER, BORDER, parentWidget()->width() - 2 * BORDER, height());
        break;
      case QEvent::WindowTitleChange:
        title_->setText(parentWidget()->windowTitle());
        break;
      case QEvent::Paint: {
        // Nothing else outlines a window that has no frame.
        QPainter painter(parentWidget());
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(parentWidget()->rect().adjusted(0, 0, -1, -1));
        break;
      }
      default:
        break;
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
  }

  void mousePressEvent(QMouseEvent* event) override {
    QWindow* window = this->window()->windowHandle();
    if (event->button() == Qt::LeftButton && window && window->startSystemMove()) {
      event->accept();
      return;
    }
    QWidget::mousePressEvent(event);
  }

 private:
  static constexpr int BORDER = 1;
  QLabel* title_;
};

}  // namespace

bool boxNeedsOwnTitleRow() {
  // NOTE: Qt 6.4's one decoration for Wayland windows draws close, maximise
  // and minimise whatever the window asks, and weston draws none of its own.
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void addOwnTitleRow(QDialog& box) {
  box.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  auto* row = new TitleRow(box);
  row->reserveRoom();
}

}  // namespace kit::qt
