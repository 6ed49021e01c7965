#include "ui/Accessible.h"

#include <QAccessibleWidget>
#include <QPointer>

#include "ui/Controls.h"
#include "ui/DefaultErrorDialog.h"

namespace pixaro {

namespace {

class GraphicControlAccessible : public QAccessibleWidget {
  public:
    explicit GraphicControlAccessible(TGraphicControl* control) : QAccessibleWidget(control) {}

    // Asked each time: the interface may be made before the window has described its controls.
    QAccessible::Role role() const override {
        const QAccessible::Role role = Control()->AccessibleRole;
        return role == QAccessible::NoRole ? QAccessibleWidget::role() : role;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (const auto* label = dynamic_cast<const TLabel*>(widget())) return label->Caption();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (Control()->OnPress) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        if (name != pressAction() || !Control()->OnPress) return QAccessibleWidget::doAction(name);
        // Queued: a press that opens a modal dialog must not keep the screen reader waiting.
        QPointer<TGraphicControl> control = Control();
        QMetaObject::invokeMethod(
            control,
            [control] {
                if (control) HandleEvent([&] { control->OnPress(control); });
            },
            Qt::QueuedConnection);
    }

  private:
    TGraphicControl* Control() const { return static_cast<TGraphicControl*>(widget()); }
};

QAccessibleInterface* ControlAccessibleFactory(const QString&, QObject* object) {
    auto* control = dynamic_cast<TGraphicControl*>(object);
    return control ? new GraphicControlAccessible(control) : nullptr;
}

}  // namespace

void InstallControlAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(ControlAccessibleFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace pixaro
