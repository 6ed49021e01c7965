#include "ProgramOnX.h"

using pixaro::test::ProgramOnX;

// Starts pixaro from a content folder on a private X server (no window manager), clicks ">",
// chooses list entries, and checks the preview in screenshots.
class BrowseTest : public QObject {
    Q_OBJECT

  private:
    ProgramOnX program_;

    void ClickAt(QPoint client) {
        program_.Run("xdotool", program_.MoveTo(client) + QStringList{"click", "1"});
    }

  private slots:
    void initTestCase() {
        const QString missing = ProgramOnX::MissingTool();
        if (!missing.isEmpty()) QSKIP(qPrintable(missing + " is not installed"));
        program_.Picture("1.BMP", {200, 100}, Qt::red);
        program_.Picture("2.BMP", {100, 300}, Qt::blue);
        program_.Start();
    }

    void cleanupTestCase() { program_.Stop(); }
    void cleanup() {
        if (QTest::currentTestFailed()) program_.ReportFailure();
    }

    // Picture 1 (200 x 100) is enlarged to the preview's width: 338 x 169 from y 143.
    void firstPictureOnStart() {
        QTRY_VERIFY_WITH_TIMEOUT(program_.PreviewShows(QRect(0, 143, 338, 169), Qt::red), 10000);
    }

    // ">" shows picture 2 (100 x 300): 152 x 456 from x 93, white bands beside it.
    void nextLabelButton() {
        ClickAt({160, 275});
        QTRY_VERIFY_WITH_TIMEOUT(program_.PreviewShows(QRect(93, 0, 152, 456), Qt::blue), 10000);
    }

    // The list's first entry "Bild 1" brings picture 1 back; the arrow key then shows 2.
    void listEntryAndArrowKey() {
        ClickAt({120, 296 + 8});
        QTRY_VERIFY_WITH_TIMEOUT(program_.PreviewShows(QRect(0, 143, 338, 169), Qt::red), 10000);
        program_.Run("xdotool", {"key", "Down"});
        QTRY_VERIFY_WITH_TIMEOUT(program_.PreviewShows(QRect(93, 0, 152, 456), Qt::blue), 10000);
    }
};

QTEST_GUILESS_MAIN(BrowseTest)
#include "test_browse.moc"
