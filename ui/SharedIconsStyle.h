#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

namespace pixaro {

// The toolkit's style, except that each standard icon is made once and handed out again. The
// toolkit caches an icon's drawn sizes under the icon's identity, so the fresh icons every
// message box, file and print dialog would otherwise get leave pixmaps behind in that cache
// that nothing asks for again, dialog after dialog.
class SharedIconsStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

  private:
    mutable QHash<std::pair<int, int>, QIcon> icons_;  // by standard icon and layout direction
};

// Puts the shared icons style in front of the application's style.
void UseSharedIcons();

}  // namespace pixaro
