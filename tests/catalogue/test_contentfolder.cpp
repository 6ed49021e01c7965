#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QtTest>
#include <cstring>
#include <fstream>
#include <map>

#include "catalogue/ContentFolder.h"
#include "catalogue/FileSystem.h"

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
    void listingNamesEveryEntryOnce();
    void listingTellsAnEmptyFolderFromNone();
    void kindAtFollowsLinks();
    void kindAtTellsWhatIsNoFile();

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

void ContentFolderTest::listingNamesEveryEntryOnce() {
    touch("Splash.JPG");
    QVERIFY(QDir().mkpath(QString::fromStdString(folder() + "Bilder")));
    QCOMPARE(symlink("Splash.JPG", (folder() + "Backg.JPG").c_str()), 0);
    std::map<std::string, ListedKind> listed;
    QVERIFY(ListFolder(folder(), [&listed](std::string_view name, ListedKind kind) {
        QVERIFY(listed.emplace(name, kind).second);
    }));
    QCOMPARE(listed.size(), std::size_t{3});
    // A listing may leave any kind unknown, but never names a wrong one; a link it never knows.
    QVERIFY(listed.at("Splash.JPG") != ListedKind::Folder);
    QVERIFY(listed.at("Bilder") != ListedKind::File);
    QVERIFY(listed.at("Backg.JPG") == ListedKind::Unknown);
}

void ContentFolderTest::listingTellsAnEmptyFolderFromNone() {
    int entries = 0;
    const auto count = [&entries](std::string_view, ListedKind) { ++entries; };
    QVERIFY(ListFolder(folder(), count));
    QVERIFY(!ListFolder(folder() + "Bilder", count));
    QVERIFY(!ListFolder("", count));
    QCOMPARE(entries, 0);
}

void ContentFolderTest::kindAtFollowsLinks() {
    touch("Bilder/1.JPG");
    QCOMPARE(symlink("Bilder", (folder() + "pictures").c_str()), 0);
    QCOMPARE(symlink("Bilder/1.JPG", (folder() + "first").c_str()), 0);
    QCOMPARE(symlink("missing", (folder() + "nowhere").c_str()), 0);
    QCOMPARE(KindAt(folder() + "Bilder/1.JPG"), PathKind::File);
    QCOMPARE(KindAt(folder() + "Bilder"), PathKind::Folder);
    QCOMPARE(KindAt(folder() + "pictures"), PathKind::Folder);
    QCOMPARE(KindAt(folder() + "first"), PathKind::File);
    QCOMPARE(KindAt(folder() + "nowhere"), PathKind::Nothing);
    QCOMPARE(KindAt(folder() + "missing"), PathKind::Nothing);
    QCOMPARE(KindAt(""), PathKind::Nothing);
}

void ContentFolderTest::kindAtTellsWhatIsNoFile() {
    const std::string fifo = folder() + "fifo";
    QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
    QCOMPARE(KindAt(fifo), PathKind::Fifo);
    QCOMPARE(KindAt("/dev/null"), PathKind::Device);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = folder() + "socket";
    QVERIFY(socketPath.size() < sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(listening >= 0);
    const int bound = bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    close(listening);
    QCOMPARE(bound, 0);
    QCOMPARE(KindAt(socketPath), PathKind::Socket);
}

QTEST_GUILESS_MAIN(ContentFolderTest)
#include "test_contentfolder.moc"
