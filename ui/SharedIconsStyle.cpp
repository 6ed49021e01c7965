#include "ui/SharedIconsStyle.h"

#include <QApplication>
#include <QStyleOption>
#include <QWidget>

namespace pixaro {

QIcon SharedIconsStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                     const QWidget* widget) const {
    // Arrows and the like point the other way from right to left; nothing else in an icon
    // depends on the widget asking.
    const Qt::LayoutDirection direction = option   ? option->direction
                                          : widget ? widget->layoutDirection()
                                                   : QGuiApplication::layoutDirection();
    const std::pair<int, int> key{standardIcon, direction};
    const auto kept = icons_.constFind(key);
    if (kept != icons_.constEnd()) return *kept;
    return icons_[key] = QProxyStyle::standardIcon(standardIcon, option, widget);
}

void UseSharedIcons() {
    QApplication::setStyle(new SharedIconsStyle(QApplication::style()->name()));
}

}  // namespace pixaro
