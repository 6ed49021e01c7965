// Paging ahead: the pictures around the one on show are drawn while the user looks, and a step
// to one of them shows exactly what loading it afresh would show, faults included.
#include <QtTest>
#include <map>

#include "UiFixture.h"
#include "ui/DefaultErrorDialog.h"
#include "ui/Fonts.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// The colour in the middle of the preview, where every test picture lies.
QColor PreviewMiddle(MainWindow& form) {
    return Preview(form).pixelColor(design::PreviewBoxWidth / 2, design::PreviewBoxHeight / 2);
}

std::vector<std::string> Paths(const ContentFolder& content, const QStringList& relative) {
    std::vector<std::string> paths;
    for (const QString& name : relative) paths.push_back(content.StdPath(name));
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Waits until the worker has drawn what the window wants around the picture on show.
#define WAIT_PREPARED(form, content, ...)                                                        \
    do {                                                                                         \
        QTRY_VERIFY((form).Session().Prepared().WantedPaths() == Paths(content, {__VA_ARGS__})); \
        QTRY_VERIFY((form).Session().Prepared().Settled());                                      \
    } while (false)

void Numbered(const ContentFolder& content, int count) {
    const std::array<QColor, 5> colours{Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta};
    for (int n = 1; n <= count; ++n)
        content.Picture(QStringLiteral("Bilder/%1.BMP").arg(n), {40, 30},
                        colours[static_cast<std::size_t>(n - 1) % colours.size()]);
}

}  // namespace

class PagingTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    // What was drawn ahead is shown by the step, and is what a fresh load draws.
    void stepShowsWhatWasPrepared() {
        ContentFolder content;
        content.Picture("Bilder/1.JPG", {600, 400}, Qt::red);
        QImage varied(500, 700, QImage::Format_RGB32);
        for (int y = 0; y < varied.height(); ++y)
            for (int x = 0; x < varied.width(); ++x)
                varied.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        content.Save("Bilder/2.JPG", varied);
        StartedWindow started(content);
        MainWindow& form = started.form;
        WAIT_PREPARED(form, content, "Bilder/2.JPG");
        QCOMPARE(form.Session().Prepared().ReadyPaths(), Paths(content, {"Bilder/2.JPG"}));
        Press(form, ">");
        QCOMPARE(form.Session().PathOnShow(), content.StdPath("Bilder/2.JPG"));
        QVERIFY(form.Session().Prepared().ReadyPaths().empty());  // taken by the step
        const QImage shown = Preview(form);
        HandleEvent([&] { form.Session().Redraw(); });
        QCOMPARE(shown, Preview(form));
        QVERIFY(started.dialogs.Boxes.empty());
    }

    // A file replaced after it was drawn ahead is read and drawn afresh at the step.
    void replacedFileShowsTheNewOne_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("another file under the name") << false;
        QTest::newRow("rewritten in place") << true;
    }
    void replacedFileShowsTheNewOne() {
        QFETCH(bool, inPlace);
        ContentFolder content;
        Numbered(content, 3);
        StartedWindow started(content);
        MainWindow& form = started.form;
        WAIT_PREPARED(form, content, "Bilder/2.BMP", "Bilder/3.BMP");
        QCOMPARE(form.Session().Prepared().ReadyPaths(),
                 Paths(content, {"Bilder/2.BMP", "Bilder/3.BMP"}));
        if (inPlace) {
            // Another size of file: the same entry, whatever the clock's grain.
            content.Picture("Bilder/2.BMP", {50, 30}, Qt::yellow);
        } else {
            // Same size of file, a new entry renamed over the old one.
            content.Picture("Bilder/new.BMP", {40, 30}, Qt::yellow);
            QVERIFY(std::rename(content.StdPath("Bilder/new.BMP").c_str(),
                                content.StdPath("Bilder/2.BMP").c_str()) == 0);
        }
        Press(form, ">");
        QCOMPARE(form.Session().PathOnShow(), content.StdPath("Bilder/2.BMP"));
        QCOMPARE(PreviewMiddle(form), QColor(Qt::yellow));
        QCOMPARE(form.Session().PictureOnShow().Width(), inPlace ? 50 : 40);
        // The unchanged neighbour still comes from what was drawn ahead.
        Press(form, ">");
        QCOMPARE(PreviewMiddle(form), QColor(Qt::blue));
        QVERIFY(started.dialogs.Boxes.empty());
    }

    // A file that fails when drawn ahead is reported by the step that shows it, as a fresh
    // load would report it, and again on every retry; never before.
    void damagedFileReportsAtTheStep() {
        ContentFolder content;
        Numbered(content, 3);
        content.Remove("Bilder/2.BMP");
        content.Bytes("Bilder/2.JPG", JpegDamagedAfterHeader());
        StartedWindow started(content);
        MainWindow& form = started.form;
        WAIT_PREPARED(form, content, "Bilder/2.JPG", "Bilder/3.BMP");
        QVERIFY(started.dialogs.Boxes.empty());
        const QString message = DefaultErrorText(LoadError(content.StdPath("Bilder/2.JPG")));
        QVERIFY(!message.isEmpty());

        Press(form, ">");
        QCOMPARE(started.dialogs.Boxes.size(), std::size_t{1});
        QCOMPARE(started.dialogs.Boxes.back().Text, message);
        QCOMPARE(form.Parts().counterLabel->Caption(), QStringLiteral("2 / 3"));
        QVERIFY(AllPixels(Preview(form), QRect(0, 0, 338, 456), Qt::white));

        // Back to 1 and, once 2 has been tried ahead again, forwards: the retry.
        WAIT_PREPARED(form, content, "Bilder/3.BMP", "Bilder/1.BMP");
        Press(form, "<");
        WAIT_PREPARED(form, content, "Bilder/2.JPG");
        QCOMPARE(started.dialogs.Boxes.size(), std::size_t{1});
        Press(form, ">");
        QCOMPARE(started.dialogs.Boxes.size(), std::size_t{2});
        QCOMPARE(started.dialogs.Boxes.back().Text, message);
    }

    // A jump drops what was drawn, or is being drawn, around the place left.
    void jumpDropsThePreparation() {
        ContentFolder content;
        Numbered(content, 5);
        StartedWindow started(content);
        MainWindow& form = started.form;
        WAIT_PREPARED(form, content, "Bilder/2.BMP", "Bilder/3.BMP");
        Press(form, ">");
        // The jump comes while the worker is on the pictures around 2, or done with them.
        QTRY_VERIFY(form.Session().Prepared().WantedPaths() ==
                    Paths(content, {"Bilder/3.BMP", "Bilder/4.BMP", "Bilder/1.BMP"}));
        Press(form, ">>");
        WAIT_PREPARED(form, content, "Bilder/4.BMP");
        QCOMPARE(form.Session().Prepared().ReadyPaths(), Paths(content, {"Bilder/4.BMP"}));
        Press(form, "<");
        QCOMPARE(PreviewMiddle(form), QColor(Qt::cyan));
        QVERIFY(started.dialogs.Boxes.empty());
    }

    // Backwards, the pictures before the one on show are drawn first.
    void directionOfTravel() {
        ContentFolder content;
        Numbered(content, 5);
        StartedWindow started(content);
        MainWindow& form = started.form;
        Press(form, ">>");
        WAIT_PREPARED(form, content, "Bilder/4.BMP");
        Press(form, "<");
        WAIT_PREPARED(form, content, "Bilder/3.BMP", "Bilder/2.BMP", "Bilder/5.BMP");
        Press(form, ">");
        WAIT_PREPARED(form, content, "Bilder/4.BMP");
    }
};

QTEST_MAIN(PagingTest)
#include "test_paging.moc"
