// A picture whose bytes cannot all be read (EIO at the start, in the middle, at the end), of
// each type, met through the window: the error box, nothing drawn of what was half read, and a
// neighbour drawn ahead never hides the fault. Once the medium reads again, the step shows it.
#include <QtTest>

#include "Encode.h"
#include "MediumFaults.h"
#include "OutputFixture.h"
#include "metafile/MetafileWriters.h"
#include "picture/Messages.h"
#include "picture/metafile/DeviceContext.h"
#include "ui/DefaultErrorDialog.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// Where in the file's bytes reading fails.
enum class Place { Start, Middle, End };

// When the fault comes: before the neighbour is drawn ahead, so that the worker meets it too,
// or only after.
enum class Onset { BeforePreparing, AfterPreparing };

QByteArray AsBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// A picture of some kilobytes of the type the name's extension says.
void WriteSecondPicture(const ContentFolder& content, const QString& name) {
    if (name.endsWith(".WMF")) {
        WmfWriter wmf;
        wmf.Brush(metafile::BsSolid, 0x0000FF, 0).Select(0);
        for (std::int16_t i = 0; i < 200; ++i) wmf.Rect(i, i, 900 - i, 700 - i);
        content.Bytes(name, AsBytes(wmf.Build()));
    } else if (name.endsWith(".GIF")) {
        GifFrame frame{0, 0, 300, 200, false, std::vector<std::uint8_t>(300 * 200)};
        for (std::size_t i = 0; i < frame.pixels.size(); ++i)
            frame.pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
        content.Bytes(name, AsBytes(EncodeGif(300, 200, {frame})));
    } else {
        content.Picture(name, {300, 200}, Qt::red);
    }
}

qint64 Offset(const QString& path, Place place) {
    const qint64 size = QFileInfo(path).size();
    return place == Place::Start ? 0 : place == Place::Middle ? size / 2 : size - 1;
}

AnsweringDialogs::Box CannotOpenBox(const QString& path) {
    return {ApplicationTitle(QCoreApplication::applicationFilePath()),
            QString::fromStdString(messages::CannotOpenFile(path.toStdString())) + ".",
            MessageIcon::Stop};
}

// Waits until the worker has drawn, or given up on, the neighbour the window wants.
bool Settled(MainWindow& form, const QString& neighbour) {
    PreparedPictures& prepared = form.Session().Prepared();
    return QTest::qWaitFor(
        [&] {
            return prepared.WantedPaths() == std::vector{neighbour.toStdString()} &&
                   prepared.Settled();
        },
        10'000);
}

bool Ready(MainWindow& form, const QString& path) {
    const std::vector<std::string> ready = form.Session().Prepared().ReadyPaths();
    return std::find(ready.begin(), ready.end(), path.toStdString()) != ready.end();
}

}  // namespace

Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Onset)

class ReadFaultsTest : public QObject {
    Q_OBJECT

  private slots:
    void stepMeetsReadError_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Place>("place");
        QTest::addColumn<Onset>("onset");
        const std::pair<const char*, Place> places[] = {
            {"start", Place::Start}, {"middle", Place::Middle}, {"end", Place::End}};
        const std::pair<const char*, Onset> onsets[] = {
            {"before preparing", Onset::BeforePreparing},
            {"after preparing", Onset::AfterPreparing}};
        for (const char* name : {"Bilder/2.JPG", "Bilder/2.GIF", "Bilder/2.BMP", "Bilder/2.WMF"})
            for (const auto& [placeName, place] : places)
                for (const auto& [onsetName, onset] : onsets)
                    QTest::addRow("%s, %s, %s", name + 7, placeName, onsetName)
                        << QString(name) << place << onset;
    }
    void stepMeetsReadError() {
        QFETCH(QString, name);
        QFETCH(Place, place);
        QFETCH(Onset, onset);
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {40, 30}, Qt::green);
        WriteSecondPicture(content, name);
        const QString first = content.Path("Bilder/1.BMP");
        const QString second = content.Path(name);
        const QByteArray rule =
            QStringLiteral("read %1 EIO at=%2").arg(second).arg(Offset(second, place)).toUtf8();

        std::optional<MediumFaults> faults;
        if (onset == Onset::BeforePreparing) faults.emplace(rule.constData());
        StartedWindow started(content);
        MainWindow& form = started.form;
        QVERIFY(Settled(form, second));
        if (onset == Onset::BeforePreparing) {
            QVERIFY(faults->Struck() > 0);
            QVERIFY(!Ready(form, second));
        } else {
            QVERIFY(Ready(form, second));
            faults.emplace(rule.constData());
        }

        Press(form, ">");
        QVERIFY(faults->Struck() > 0);
        QCOMPARE(started.dialogs.Boxes, std::vector{CannotOpenBox(second)});
        const SessionView& view = form.Session().View();
        QVERIFY(view.Surface.isNull());
        QCOMPARE(view.Caption, first.toStdString());
        QCOMPARE(view.Counter, "2 / 2");
        // Nothing is on show after a failed load: neither the half-read picture nor the last.
        QVERIFY(form.Session().PathOnShow().empty());
        QVERIFY(form.Session().PictureOnShow().Empty());

        // The medium reads again: the same step shows the picture whole.
        faults.reset();
        started.dialogs.Boxes.clear();
        Press(form, ">");
        QVERIFY(started.dialogs.Boxes.empty());
        QCOMPARE(form.Session().PathOnShow(), second.toStdString());
        QVERIFY(!form.Session().View().Surface.isNull());
    }

    // Zoom reads the picture on show again: a read error there is reported the same way, and
    // zoom works once the medium reads again.
    void zoomMeetsReadError() {
        ContentFolder content;
        content.Picture("Bilder/1.BMP", {500, 400}, Qt::green);
        const QString first = content.Path("Bilder/1.BMP");
        StartedWindow started(content);
        MainWindow& form = started.form;
        {
            const MediumFaults faults(("read " + first + " EIO at=1000").toUtf8().constData());
            HandleEvent([&] { form.Run(Command::Zoom); });
            QVERIFY(faults.Struck() > 0);
        }
        QCOMPARE(started.dialogs.Boxes, std::vector{CannotOpenBox(first)});
        QVERIFY(form.Session().View().Surface.isNull());
        QVERIFY(form.Session().PictureOnShow().Empty());

        started.dialogs.Boxes.clear();
        Press(form, "<<");
        HandleEvent([&] { form.Run(Command::Zoom); });
        QVERIFY(started.dialogs.Boxes.empty());
        QVERIFY(form.Session().AtNaturalSize());
        QCOMPARE(form.Session().View().Surface.deviceIndependentSize().toSize(), QSize(500, 400));
    }
};

QTEST_MAIN(ReadFaultsTest)
#include "test_read_faults.moc"
