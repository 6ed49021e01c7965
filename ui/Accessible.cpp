#include "ui/Accessible.h"

#include <QAccessibleWidget>
#include <QPointer>

#include "ui/Controls.h"
#include "ui/DefaultErrorDialog.h"

namespace pixaro {

namespace {

class GraphicControlAccessible : public QAccessibleWidget {
  public:
    explicit GraphicControlAccessible(DrawnControl* control) : QAccessibleWidget(control) {}

    // Asked each time: the interface may be made before the window has described its controls.
    QAccessible::Role role() const override {
        const QAccessible::Role role = Control()->AccessibleRole;
        return role == QAccessible::NoRole ? QAccessibleWidget::role() : role;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (const auto* label = dynamic_cast<const TextLabel*>(widget()))
                return label->Caption();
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
        QPointer<DrawnControl> control = Control();
        QMetaObject::invokeMethod(
            control,
            [control] {
                if (control) HandleEvent([&] { control->OnPress(control); });
            },
            Qt::QueuedConnection);
    }

  private:
    DrawnControl* Control() const { return static_cast<DrawnControl*>(widget()); }
};

QAccessibleInterface* ControlAccessibleFactory(const QString&, QObject* object) {
    auto* control = dynamic_cast<DrawnControl*>(object);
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
