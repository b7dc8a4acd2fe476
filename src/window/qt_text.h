#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace vantro::window {

// The core keeps every text and path as UTF-8 bytes; the window's controls hold QStrings. Bytes
// that are not UTF-8 become U+FFFD, as Qt's own decoder does; the length counts, not a NUL.
[[nodiscard]] inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

[[nodiscard]] inline std::string ToUtf8(const QString& text) {
    return text.toStdString();
}

// Each control's and menu command's objectName is its resource number (ui/resource_numbers.h), so
// the interface-text table and the tests find it by number.
[[nodiscard]] inline QString IdName(int number) {
    return QString::number(number);
}

template <typename Widget>
Widget* Named(Widget* widget, int number) {
    widget->setObjectName(IdName(number));
    return widget;
}

}  // namespace vantro::window
