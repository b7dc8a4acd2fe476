#pragma once

#include <QLineEdit>

#include <functional>

namespace vantro::window {

// A read-only field that opens its link on a double click and shows the hand cursor while the
// pointer is over it; without a link it is a plain field.
class ClickEdit final : public QLineEdit {
    Q_OBJECT

public:
    using Opener = std::function<void(const QString& link)>;

    ClickEdit(Opener opener, QWidget* parent = nullptr);

    void SetLink(const QString& link);
    [[nodiscard]] const QString& Link() const { return link_; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Opener opener_;
    QString link_;
};

}  // namespace vantro::window
