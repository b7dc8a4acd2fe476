#include "window/dialogs/click_edit.h"

#include <QMouseEvent>

namespace vantro::window {

ClickEdit::ClickEdit(Opener opener, QWidget* parent) : QLineEdit(parent), opener_(std::move(opener)) {
    setReadOnly(true);
    setFrame(false);
    setMouseTracking(true);
}

void ClickEdit::SetLink(const QString& link) {
    link_ = link;
    if (link_.isEmpty()) {
        unsetCursor();
    } else {
        setCursor(Qt::PointingHandCursor);
    }
}

void ClickEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!link_.isEmpty() && opener_) opener_(link_);
    QLineEdit::mouseDoubleClickEvent(event);
}

void ClickEdit::mouseMoveEvent(QMouseEvent* event) {
    // QLineEdit puts its text cursor back as the pointer moves; the link keeps the hand.
    if (!link_.isEmpty() && cursor().shape() != Qt::PointingHandCursor) setCursor(Qt::PointingHandCursor);
    QLineEdit::mouseMoveEvent(event);
}

}  // namespace vantro::window
