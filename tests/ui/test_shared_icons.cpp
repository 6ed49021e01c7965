#include <QApplication>
#include <QStyleOption>
#include <QtTest>

#include "ui/SharedIconsStyle.h"

using namespace pixaro;

// Every dialog asks the style for its icons anew; with the shared icons style it gets the same
// icons each time, so the pixmaps the toolkit caches under an icon's identity are found again
// instead of piling up one set per dialog.
class SharedIconsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        const QString toolkitStyle = QApplication::style()->name();
        UseSharedIcons();
        const auto* shared = dynamic_cast<SharedIconsStyle*>(QApplication::style());
        QVERIFY(shared);
        QCOMPARE(shared->baseStyle()->name(), toolkitStyle);
    }

    void dialogIconsAreMadeOnce_data() {
        QTest::addColumn<QStyle::StandardPixmap>("icon");
        QTest::newRow("OK button") << QStyle::SP_DialogOkButton;
        QTest::newRow("cancel button") << QStyle::SP_DialogCancelButton;
        QTest::newRow("error message") << QStyle::SP_MessageBoxCritical;
        QTest::newRow("information message") << QStyle::SP_MessageBoxInformation;
        QTest::newRow("new folder") << QStyle::SP_FileDialogNewFolder;
        QTest::newRow("folder") << QStyle::SP_DirIcon;
        QTest::newRow("file") << QStyle::SP_FileIcon;
    }
    void dialogIconsAreMadeOnce() {
        QFETCH(QStyle::StandardPixmap, icon);
        const QIcon first = QApplication::style()->standardIcon(icon);
        QVERIFY(!first.isNull());
        QCOMPARE(QApplication::style()->standardIcon(icon).cacheKey(), first.cacheKey());
    }

    void iconsAreKeptPerLayoutDirection() {
        QStyleOption leftToRight, rightToLeft;
        leftToRight.direction = Qt::LeftToRight;
        rightToLeft.direction = Qt::RightToLeft;
        QStyle* style = QApplication::style();
        const QIcon back = style->standardIcon(QStyle::SP_ArrowBack, &leftToRight);
        QCOMPARE(style->standardIcon(QStyle::SP_ArrowBack, &leftToRight).cacheKey(),
                 back.cacheKey());
        QVERIFY(style->standardIcon(QStyle::SP_ArrowBack, &rightToLeft).pixmap(16).toImage() !=
                back.pixmap(16).toImage());
    }
};

QTEST_MAIN(SharedIconsTest)
#include "test_shared_icons.moc"
