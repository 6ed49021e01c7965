#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <fstream>

#include "catalogue/ContentFolder.h"

using namespace pixaro;

class ContentFolderTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void programFolderIsTheExecutablesFolder();
    void latestTypeWins();
    void countStopsAtFirstGap_data();
    void countStopsAtFirstGap();
    void directoriesAndLinksToThemAreNoPictures();
    void caseIsIgnoredButPathIsAsBuilt();
    void exactSpellingPreferred();
    void seesFilesAddedAfterAListing();
    void countsTheLargestCatalogue();

  private:
    std::string folder() const { return dir_->path().toStdString() + "/"; }
    void touch(const std::string& relative) const {
        const std::string path = folder() + relative;
        QDir().mkpath(QString::fromStdString(path.substr(0, path.find_last_of('/'))));
        std::ofstream(path) << "x";
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

void ContentFolderTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void ContentFolderTest::programFolderIsTheExecutablesFolder() {
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
    const std::string programFolder = ProgramFolder();
    QDir::setCurrent(previous);
    // The executable's folder, not the current directory it was started from.
    QCOMPARE(QString::fromStdString(programFolder), QCoreApplication::applicationDirPath() + "/");
    QVERIFY(programFolder != folder());
}

void ContentFolderTest::latestTypeWins() {
    touch("Splash.JPG");
    touch("Splash.BMP");
    QCOMPARE(FindPictureFile(SplashBase(folder())).Path, folder() + "Splash.BMP");
    touch("Bilder/3.GIF");
    touch("Bilder/3.WMF");
    touch("Bilder/3.JPG");
    const PictureFile third = FindPictureFile(PictureBase(folder(), 3));
    QCOMPARE(third.Path, folder() + "Bilder/3.WMF");
    QCOMPARE(third.Type, std::optional<std::size_t>(3));
    QCOMPARE(FindPictureFile(BackgroundBase(folder())), PictureFile());
    QVERIFY(!FileExists(""));
}

void ContentFolderTest::countStopsAtFirstGap_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("count");
    QTest::newRow("1, 2 and 4") << QStringList{"1.JPG", "2.GIF", "4.BMP"} << 2;
    QTest::newRow("01 is not picture 1") << QStringList{"01.JPG", "2.JPG"} << 0;
    QTest::newRow("no number 1") << QStringList{"Gewinn.JPG", "2.JPG"} << 0;
    QTest::newRow(".jpeg is never probed") << QStringList{"1.jpeg"} << 0;
    QTest::newRow("mixed types and case") << QStringList{"1.wmf", "2.Bmp", "3.gif"} << 3;
}

void ContentFolderTest::countStopsAtFirstGap() {
    QFETCH(QStringList, files);
    QFETCH(int, count);
    for (const QString& file : files) touch("Bilder/" + file.toStdString());
    QCOMPARE(int{CountPictures(folder())}, count);
}

void ContentFolderTest::directoriesAndLinksToThemAreNoPictures() {
    QVERIFY(QDir().mkpath(QString::fromStdString(folder() + "Backg.JPG")));
    QVERIFY(QDir().mkpath(QString::fromStdString(folder() + "BESTLLG.TXT")));
    QCOMPARE(FindPictureFile(BackgroundBase(folder())), PictureFile());
    QVERIFY(!FileExists(OrderFormPath(folder())));

    touch("Bilder/target.JPG");
    QVERIFY(QDir().mkpath(QString::fromStdString(folder() + "Bilder/folder")));
    QCOMPARE(symlink("target.JPG", (folder() + "Bilder/1.JPG").c_str()), 0);
    QCOMPARE(symlink("folder", (folder() + "Bilder/2.jpg").c_str()), 0);
    QCOMPARE(symlink("missing", (folder() + "Bilder/3.JPG").c_str()), 0);
    QCOMPARE(int{CountPictures(folder())}, 1);
    QVERIFY(!FileExists(folder() + "Bilder/3.JPG"));
}

void ContentFolderTest::caseIsIgnoredButPathIsAsBuilt() {
    touch("bilder/1.jpg");
    touch("bilder/gewinn.Gif");
    touch("bestllg.txt");
    QCOMPARE(int{CountPictures(folder())}, 1);
    const PictureFile found = FindPictureFile(PictureBase(folder(), 1));
    QCOMPARE(found.Path, folder() + "Bilder/1.JPG");
    QCOMPARE(ResolveOnDisk(found.Path), folder() + "bilder/1.jpg");
    QCOMPARE(found.OnDisk, folder() + "bilder/1.jpg");
    QCOMPARE(PictureFileAt(found.Path), found);
    QCOMPARE(FindPictureFile(PrizeBase(folder())).Path, folder() + "Bilder/Gewinn.GIF");
    QVERIFY(FileExists(OrderFormPath(folder())));
    QCOMPARE(ResolveOnDisk(folder() + "Bilder/2.JPG"), std::string());
}

void ContentFolderTest::exactSpellingPreferred() {
    touch("Bilder/1.jpg");
    touch("Bilder/1.JPG");
    touch("Bilder/1.Jpg");
    QCOMPARE(ResolveOnDisk(folder() + "Bilder/1.JPG"), folder() + "Bilder/1.JPG");
    QCOMPARE(ResolveOnDisk(folder() + "Bilder/1.jPG"), folder() + "Bilder/1.JPG");
}

void ContentFolderTest::seesFilesAddedAfterAListing() {
    touch("bilder/1.jpg");
    // Age the folder so that its listing is kept.
    const std::string pictures = folder() + "bilder";
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    QCOMPARE(utimensat(AT_FDCWD, pictures.c_str(), old, 0), 0);
    QCOMPARE(int{CountPictures(folder())}, 1);
    touch("bilder/2.jpg");
    QCOMPARE(int{CountPictures(folder())}, 2);
    QVERIFY(FileExists(folder() + "Bilder/2.JPG"));
    QVERIFY(QFile::remove(QString::fromStdString(pictures + "/2.jpg")));
    QVERIFY(!FileExists(folder() + "Bilder/2.JPG"));
}

void ContentFolderTest::countsTheLargestCatalogue() {
    touch("Bilder/1.JPG");
    for (int number = 1; number <= 65536; ++number)
        std::ofstream(folder() + "Bilder/" + std::to_string(number) + ".GIF");
    QCOMPARE(int{CountPictures(folder())}, 65535);
}

QTEST_GUILESS_MAIN(ContentFolderTest)
#include "test_contentfolder.moc"
