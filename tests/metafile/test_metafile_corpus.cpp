// The public metafile corpus: natural sizes, refusals, damaged files and closeness to
// renderings made by the system's own GDI and by a peer.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

#include "base/Error.h"
#include "harness/Corpus.h"
#include "picture/Graphic.h"
#include "tests/harness/Agreement.h"

using namespace pixaro::test;

namespace {

const QString Kind = QStringLiteral("metafile");

pixaro::Bytes ReadCorpusFile(const QString& name) {
    return pixaro::test::ReadCorpusFile(Kind, name);
}

struct ManifestRow {
    QString file;
    QString naturalSize;  // "WxH" or "-"
    QString expected;
};

QList<ManifestRow> Manifest() {
    QList<ManifestRow> rows;
    for (const QStringList& fields : ReadManifest(Kind))
        if (fields.size() >= 6) rows.append({fields[0], fields[4], fields[5]});
    return rows;
}

QSize ParseSize(const QString& text) {
    const QStringList parts = text.split('x');
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize(-1, -1);
}

QString RefusalOf(const QString& name) {
    try {
        pixaro::DecodeMetafile(ReadCorpusFile(name));
    } catch (const pixaro::Error& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

QImage Render(const pixaro::Graphic& graphic, QSize surface, const QRect& target) {
    QImage image(surface, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    graphic.Draw(painter, target);
    return image;
}

bool AllWhiteOutside(const QImage& image, const QRect& inside) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!inside.contains(x, y) && image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
}

}  // namespace

class MetafileCorpusTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void naturalSize_data();
    void naturalSize();
    void refused_data();
    void refused();
    void emptyBoundingBoxIsZeroByZero();
    void damagedBody_data();
    void damagedBody();
    void hugeNaturalSizeDrawsOnlyIntoTheTarget();
    void closeToReference_data();
    void closeToReference();
};

void MetafileCorpusTest::initTestCase() { PIXARO_SKIP_WITHOUT_CORPUS(); }

void MetafileCorpusTest::naturalSize_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    int rows = 0;
    for (const ManifestRow& row : Manifest()) {
        if (!row.file.startsWith("wmf/") && !row.file.startsWith("emf/")) continue;
        QTest::newRow(qPrintable(row.file)) << row.file << ParseSize(row.naturalSize);
        ++rows;
    }
    QCOMPARE(rows, 120);
}

void MetafileCorpusTest::naturalSize() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    const auto graphic = pixaro::DecodeMetafile(ReadCorpusFile(file));
    QCOMPARE(QSize(graphic->Width(), graphic->Height()), size);
}

void MetafileCorpusTest::refused_data() {
    QTest::addColumn<QString>("file");
    for (const ManifestRow& row : Manifest()) {
        if (row.file.startsWith("wmf-nonplaceable/") || row.expected.startsWith("reject"))
            QTest::newRow(qPrintable(row.file)) << row.file;
    }
}

void MetafileCorpusTest::refused() {
    QFETCH(QString, file);
    QCOMPARE(RefusalOf(file), QStringLiteral("Metadatei ist ungültig"));
}

void MetafileCorpusTest::emptyBoundingBoxIsZeroByZero() {
    const auto graphic =
        pixaro::DecodeMetafile(ReadCorpusFile("malformed/synthetic-empty-bbox.wmf"));
    QCOMPARE(graphic->Width(), 0);
    QCOMPARE(graphic->Height(), 0);
    const QImage image = Render(*graphic, QSize(20, 20), QRect(0, 0, 20, 20));
    QVERIFY(AllWhiteOutside(image, QRect()));
}

void MetafileCorpusTest::damagedBody_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    for (const ManifestRow& row : Manifest()) {
        if (!row.file.startsWith("malformed/") || row.expected.startsWith("reject") ||
            row.expected.startsWith("judgement"))
            continue;
        QTest::newRow(qPrintable(row.file)) << row.file << ParseSize(row.naturalSize);
    }
}

// A file whose records are damaged draws what it can or is refused; it never crashes and
// never paints outside the target rectangle.
void MetafileCorpusTest::damagedBody() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    std::unique_ptr<pixaro::Graphic> graphic;
    try {
        graphic = pixaro::DecodeMetafile(ReadCorpusFile(file));
    } catch (const pixaro::Error& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Metadatei ist ungültig"));
        return;
    }
    QCOMPARE(QSize(graphic->Width(), graphic->Height()), size);
    const QRect target(20, 30, 298, 396);
    QVERIFY(AllWhiteOutside(Render(*graphic, QSize(338, 456), target), target));
}

void MetafileCorpusTest::hugeNaturalSizeDrawsOnlyIntoTheTarget() {
    const auto graphic = pixaro::DecodeMetafile(ReadCorpusFile("emf/libuemf-test_libuemf_ref.emf"));
    QCOMPARE(graphic->Width(), 14031);
    const QRect target(0, 108, 338, 239);
    const QImage image = Render(*graphic, QSize(338, 456), target);
    QVERIFY(AllWhiteOutside(image, target));
    QImage white(target.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QVERIFY(PixelDifference(image.copy(target), white, Channels::Rgb).meanGrey > 0.01);
}

void MetafileCorpusTest::closeToReference_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<double>("limit");
    // False where the reference is known to draw something else (see the fidelity tool's
    // expectations): only the mean difference is held then.
    QTest::addColumn<bool>("structureJudged");
    // Ground truth made by the system's GDI.
    QTest::newRow("GDI emf") << "emf/pillow-drawing.emf"
                             << "reference-png/pillow-drawing_emf_ref.png" << 0.01 << true;
    QTest::newRow("GDI emf 72x144")
        << "emf/pillow-drawing.emf"
        << "reference-png/pillow-drawing_emf_ref_72_144.png" << 0.03 << true;
    // A peer's renderings of files whose drawing both agree on.
    const char* oracle = "oracle-libreoffice-7.4/";
    QTest::newRow("placeable wmf")
        << "wmf/synthetic-valid-placeable.wmf"
        << QString(oracle) + "wmf-synthetic-valid-placeable.wmf.png" << 0.03 << true;
    QTest::newRow("offset bounding box")
        << "wmf/synthetic-valid-offset-bbox.wmf"
        << QString(oracle) + "wmf-synthetic-valid-offset-bbox.wmf.png" << 0.02 << true;
    QTest::newRow("pillow wmf") << "wmf/pillow-drawing.wmf"
                                << QString(oracle) + "wmf-pillow-drawing.wmf.png" << 0.02 << true;
    QTest::newRow("300 dpi reference device")
        << "emf/synthetic-valid-300dpi-ref.emf"
        << QString(oracle) + "emf-synthetic-valid-300dpi-ref.emf.png" << 0.02 << true;
    QTest::newRow("car") << "wmf/rtfjs-car-1.wmf" << QString(oracle) + "wmf-rtfjs-car-1.wmf.png"
                         << 0.02 << true;
    QTest::newRow("lometric map mode")
        << "emf/libuemf-test_mm_lometric_ref.emf"
        << QString(oracle) + "emf-libuemf-test_mm_lometric_ref.emf.png" << 0.02 << false;
    // Drawn in EMF+ records only; GDI alone leaves it white (13 % off). The reference
    // leaves out the bitmaps we draw and draws the stars of the clip panels, which we do not.
    QTest::newRow("EMF+ only") << "emf/libuemf-test_libuemf_p_ref.emf"
                               << QString(oracle) + "emf-libuemf-test_libuemf_p_ref.emf.png" << 0.07
                               << false;
}

void MetafileCorpusTest::closeToReference() {
    QFETCH(QString, file);
    QFETCH(QString, reference);
    QFETCH(double, limit);
    QFETCH(bool, structureJudged);
    const QImage expected(CorpusPath(Kind + u'/' + reference));
    QVERIFY(!expected.isNull());
    const auto graphic = pixaro::DecodeMetafile(ReadCorpusFile(file));
    const QImage ours = Render(*graphic, expected.size(), expected.rect());
    const double difference = PixelDifference(ours, expected, Channels::Rgb).meanGrey;
    if (difference >= limit)
        QFAIL(qPrintable(QString::number(difference * 100) + " %; " +
                         KeepRendering(QTest::currentDataTag(), ours)));
    if (!structureJudged) return;
    const double structure = AlignedAgreement(ours, expected).structure;
    if (structure < 0.95)
        QFAIL(qPrintable(QString("structure %1; ").arg(structure) +
                         KeepRendering(QTest::currentDataTag(), ours)));
}

QTEST_MAIN(MetafileCorpusTest)
#include "test_metafile_corpus.moc"
