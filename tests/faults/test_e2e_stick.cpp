// The real program run from a stick (a tmpfs of the test's own) on a private X server: the
// stick is pulled while the window is open, ">" meets the not-found state, and once the stick
// is back at the same path ">" shows the picture again, in the same run.
#include "Mounts.h"
#include "ProgramOnX.h"

using pixaro::test::ProgramOnX;
using pixaro::test::Tmpfs;

class StickEndToEndTest : public QObject {
    Q_OBJECT
  public:
    explicit StickEndToEndTest(bool mounts)
        : mounts_(mounts), stick_(program_.Content.path(), "512m") {}

  private:
    bool mounts_;
    ProgramOnX program_;
    Tmpfs stick_;

    void ClickNext() {
        program_.Run("xdotool", program_.MoveTo({160, 275}) + QStringList{"click", "1"});
    }

    void WritePictures() {
        program_.Picture("1.BMP", {200, 100}, Qt::red);
        program_.Picture("2.BMP", {100, 300}, Qt::blue);
    }

    // The preview is empty: the window's background, not the white of a drawing surface, lies
    // in its corner.
    bool PreviewEmpty() {
        const QImage screen = program_.Screen();
        return !screen.isNull() &&
               screen.pixelColor(program_.Window + QPoint(276 + 2, 11 + 2)) != QColor(Qt::white);
    }

  private slots:
    void initTestCase() {
        const QString missing = ProgramOnX::MissingTool();
        if (!missing.isEmpty()) QSKIP(qPrintable(missing + " is not installed"));
        if (!mounts_) QSKIP("mounting is not allowed here, so no stick can be pulled");
        QVERIFY(stick_.Plug());
        WritePictures();
        program_.Start();
        QTRY_VERIFY_WITH_TIMEOUT(program_.PreviewShows(QRect(0, 143, 338, 169), Qt::red), 10000);
    }

    void cleanupTestCase() { program_.Stop(); }
    void cleanup() {
        if (QTest::currentTestFailed()) program_.ReportFailure();
    }

    void pulledAndPluggedBack() {
        stick_.Pull();
        ClickNext();
        QTRY_VERIFY_WITH_TIMEOUT(PreviewEmpty(), 10000);
        QVERIFY(program_.ProgramId() != 0);

        QVERIFY(stick_.Plug());
        WritePictures();
        ClickNext();
        QTRY_VERIFY_WITH_TIMEOUT(program_.PreviewShows(QRect(93, 0, 152, 456), Qt::blue), 10000);
    }
};

int main(int argc, char** argv) {
    const bool mounts = pixaro::test::EnterPrivateMountNamespace();
    QCoreApplication app(argc, argv);
    StickEndToEndTest test(mounts);
    return QTest::qExec(&test, argc, argv);
}

#include "test_e2e_stick.moc"
