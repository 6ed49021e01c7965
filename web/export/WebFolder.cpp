/*
 * Exports a content folder as a folder holding a web page. ExportWebFolder checks both paths, lets
 * an Exporter fill a staging folder beside the target, and renames it only when everything is
 * written. Exporter::Run collects the page's data in one JSON object while its helpers write the
 * files that data names. Pictures are exported in parallel, and their entries are then split over
 * several scripts. An exception from any step ends the export and removes the staging folder.
 */
#include "web/export/WebFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "assets/Assets.h"
#include "base/Error.h"
#include "catalogue/Browsing.h"
#include "catalogue/ContentFolder.h"
#include "catalogue/WindowDesign.h"
#include "picture/Picture.h"
#include "picture/SlideShowFile.h"
#include "web/export/Encoding.h"
#include "web/export/FolderWriter.h"
#include "web/export/PageData.h"
#include "web/export/PagePicture.h"
#include "web/export/TextPage.h"

// The page's files are resources of the exporter; their registration is pulled in by hand,
// from the global namespace.
static void RegisterPageResources() { Q_INIT_RESOURCE(page); }

namespace pixaro::web {

namespace {

// Entries a data script holds: a catalogue of 65,535 pictures loads in pieces the page asks
// for as it pages, and opens as fast as a small one.
constexpr int ChunkSize = 256;

// One picture to export, with the key that names its files: its number, or "prize".
struct PictureJob {
    PictureFile file;
    QString key;
};

QString WithSlash(QString folder) { return folder.endsWith('/') ? folder : folder + '/'; }

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Runs `work(i)` for i in [0, count) on `threads` threads; the first exception stops the rest
// and is rethrown here.
template <typename Work>
void ForEachInParallel(std::size_t count, unsigned threads, const Work& work) {
    // The next index to hand out. fetch_add gives each index to exactly one thread, so the threads
    // share the work without a fixed split, and a slow picture holds up only its own thread.
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                // Only the first failure is kept; others can still come from calls that were
                // already running.
                if (!failure) failure = std::current_exception();
                // Each later fetch_add now returns count or more, which ends the loops. Work
                // already begun runs to its end.
                next = count;
            }
        }
    };
    std::vector<std::jthread> workers;
    // Counts from 1 because the calling thread works too: 4 threads mean 3 started here and the
    // run() below.
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(run);
    run();
    // Destroying a jthread joins it. After this no thread can touch `failure`, so it is read
    // without the lock, and the references captured by `run` were valid for as long as they were
    // used.
    workers.clear();
    if (failure) std::rethrow_exception(failure);
}

// Builds one call statement, such as `Pixaro.pictures(1, [...]);` when `first` is "1". `first`
// goes in as it stands, unquoted and unescaped, so it must already be valid script.
QByteArray Script(const QString& call, const QJsonValue& argument, const QString& first = {}) {
    // QJsonDocument takes only an array or an object at the top, so the value is wrapped in an
    // array and the two brackets are cut off again. This lets any JSON value be an argument.
    QJsonArray wrapped{argument};
    QByteArray json = QJsonDocument(wrapped).toJson(QJsonDocument::Compact);
    json = json.mid(1, json.size() - 2);  // the value alone
    // No "</script>" or comment opener can come out of a text, wherever the script lands.
    json.replace("<", "\\u003c");
    return (call + '(' + (first.isEmpty() ? QString() : first + ", ")).toUtf8() + json + ");\n";
}

// A content picture drawn as the window draws it, at 1 and 2 device pixels a window pixel: the
// background centred in the stage, the splash at the top left of its window and cut to it
// (the page shows the window's colour around a smaller one).
struct StagePicture {
    // Index 0 is the picture at one device pixel a window pixel, index 1 at two.
    QImage pixels[2];
    bool jpeg = false;
};

// Draws the file at its natural size on both surfaces. Throws when the picture cannot be loaded or
// drawn, which DrawOrReport turns into the start-up error.
StagePicture DrawStagePicture(const PictureFile& file, QSize area, bool centred, bool opaque) {
    Picture picture;
    picture.LoadFromFile(file);
    const QSize natural(picture.Width(), picture.Height());
    // A picture larger than the area gets a negative origin and is cropped evenly: 1000 wide in an
    // area of 800 starts at -100 and loses 100 on either side.
    const QPoint origin = centred ? QPoint((area.width() - natural.width()) / 2,
                                           (area.height() - natural.height()) / 2)
                                  : QPoint(0, 0);
    // Not centred, the surface shrinks to a smaller picture: one of 300 x 200 in an area of 400 x
    // 250 gives 300 x 200, while one of 500 x 200 gives 400 x 200.
    const QSize surfaceSize = centred ? area : natural.boundedTo(area);
    StagePicture drawn;
    drawn.jpeg = PictureTypes[*file.Type].Format == PictureFormat::Jpeg;
    for (int scale = 1; scale <= 2; ++scale) {
        QImage& surface = drawn.pixels[scale - 1];
        surface = QImage(surfaceSize * scale,
                         opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        surface.fill(opaque ? Qt::white : Qt::transparent);
        // With the ratio set, the painter counts in window pixels, so the same rectangle fills
        // twice as many device pixels at scale 2. The painter is gone before the ratio is set back
        // to 1.
        surface.setDevicePixelRatio(scale);
        {
            QPainter painter(&surface);
            picture.graphic()->Draw(painter, QRect(origin, natural));
        }
        surface.setDevicePixelRatio(1);
    }
    return drawn;
}

// Holds what the steps of one export share: the content folder's path ending in a slash, the
// writer for the staging folder and the number of threads. 0 threads means as many as the machine
// reports, but at least one, since hardware_concurrency may return 0.
class Exporter {
  public:
    Exporter(const std::string& content, const QString& staging, unsigned threads)
        : folder_(WithSlash(QString::fromStdString(content)).toStdString()),
          out_(staging),
          threads_(threads ? threads : std::max(1u, std::thread::hardware_concurrency())) {}

    // The folders come first, because writing a file does not create its parent. WriteData comes
    // after the steps that add to `data`, since it writes that object out.
    void Run() {
        for (const QString& folder :
             {paths::Originals, paths::Previews, paths::Naturals, paths::Copies})
            out_.MakeFolder(folder);
        Browsing browsing(folder_);
        browsing.FindContent();
        const std::uint16_t count = browsing.Numbers().PictureCount;
        QJsonObject data = WindowData();
        data["count"] = count;
        data["chunkSize"] = ChunkSize;
        data["slideShow"] = SlideShowData(ReadSlideShowFile(folder_));
        ExportStartUpPictures(data);
        ExportTexts(data, browsing.HasPrize());
        const std::vector<QJsonObject> entries = ExportPictures(browsing, count);
        // ExportPictures queues the prize last, so its entry is the last one; without a prize the
        // value is null.
        data["prize"] = browsing.HasPrize() ? QJsonValue(entries.back()) : QJsonValue();
        WriteData(data, entries, count);
        WritePage(count > 0 ? entries.front() : QJsonObject());
    }

  private:
    std::vector<QJsonObject> ExportPictures(const Browsing& browsing, std::uint16_t count) {
        std::vector<PictureJob> jobs;
        // The counter is an int on purpose: a 16-bit one would wrap from 65,535 to 0 and never
        // pass a count of 65,535.
        for (int number = 1; number <= count; ++number)
            jobs.push_back({NumberedPicture(folder_, static_cast<std::uint16_t>(number)),
                            QString::number(number)});
        if (browsing.HasPrize()) jobs.push_back({browsing.PrizePicture(), QStringLiteral("prize")});
        // Sized before the threads start. Each call writes only the element of its own index, so
        // no lock is needed and the order stays that of the jobs.
        std::vector<QJsonObject> entries(jobs.size());
        ForEachInParallel(jobs.size(), threads_, [&](std::size_t i) {
            entries[i] = ExportPicture(jobs[i].file, jobs[i].key, out_.Folder());
        });
        return entries;
    }

    // The splash and the background as the start-up sequence loads them. The first that fails
    // is reported when the page opens, as the window reports it; the page then goes on as a
    // window whose start-up did not stop there: without the splash, on the built-in background.
    void ExportStartUpPictures(QJsonObject& data) {
        // Null stands for no splash; it stays when the file does not exist or cannot be drawn.
        data["splash"] = QJsonValue();
        const PictureFile splash = SplashPicture(folder_);
        if (splash.Exists()) {
            const auto drawn = DrawOrReport(splash, {design::SplashWidth, design::SplashHeight},
                                            false, false, data);
            if (drawn) data["splash"] = WriteStagePicture(*drawn, QStringLiteral("splash"));
        }
        const PictureFile background = BackgroundPicture(folder_);
        std::optional<StagePicture> drawn;
        if (background.Exists())
            drawn = DrawOrReport(background, {design::StageWidth, design::StageHeight}, true, true,
                                 data);
        data["background"] = drawn ? WriteStagePicture(*drawn, QStringLiteral("background"))
                                   : WriteBuiltInBackground();
    }

    // Catches only failures to load or draw. Writing happens in the caller, outside this try, so a
    // file that cannot be written still ends the export.
    std::optional<StagePicture> DrawOrReport(const PictureFile& file, QSize area, bool centred,
                                             bool opaque, QJsonObject& data) {
        try {
            return DrawStagePicture(file, area, centred, opaque);
        } catch (const std::exception& error) {
            // The splash is tried before the background, so when both fail the splash's message
            // stays.
            if (!data.contains("startUpError"))
                data["startUpError"] = QString::fromStdString(WithFullStop(ErrorText(error)));
            return std::nullopt;
        }
    }

    // Returns the paths of both files, relative to the exported folder, with the size of the
    // smaller image, which is the size in window pixels.
    QJsonObject WriteStagePicture(const StagePicture& drawn, const QString& name) {
        const QString extension = drawn.jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png");
        const QString one = paths::Assets + '/' + name + extension;
        const QString two = paths::Assets + '/' + name + "@2x" + extension;
        const auto encode = [&](const QImage& image) {
            // The splash is drawn on a surface with alpha; when its file is a JPEG, EncodeJpeg
            // converts that surface to RGB32 first.
            return drawn.jpeg ? EncodeJpeg(image, 90) : EncodePng(image);
        };
        out_.Write(one, encode(drawn.pixels[0]));
        out_.Write(two, encode(drawn.pixels[1]));
        return {{"src", one},
                {"src2x", two},
                {"width", drawn.pixels[0].width()},
                {"height", drawn.pixels[0].height()}};
    }

    QJsonObject WriteBuiltInBackground() {
        const QString one = paths::Assets + "/background.jpg";
        const QString two = paths::Assets + "/background@2x.jpg";
        out_.Write(one, BuiltInBackgroundJpeg(1));
        out_.Write(two, BuiltInBackgroundJpeg(2));
        return {{"src", one},
                {"src2x", two},
                {"width", design::StageWidth},
                {"height", design::StageHeight}};
    }

    // The order form and the prize text as pages of their own; the prize text only where the
    // prize game can open it.
    void ExportTexts(QJsonObject& data, bool hasPrize) {
        data["orderForm"] = ExportText(OrderFormPath(folder_), content::OrderForm,
                                       QStringLiteral("bestellung.html"));
        data["prizeText"] = hasPrize ? ExportText(PrizeTextPath(folder_), content::PrizeText,
                                                  QStringLiteral("gewinn.html"))
                                     : QJsonValue();
    }

    // Returns null when the file does not exist, and otherwise the new page's path relative to the
    // exported folder. A file that exists but cannot be opened ends the export.
    QJsonValue ExportText(const std::string& path, std::string_view name, const QString& page) {
        if (!FileExists(path)) return {};
        QFile file(QString::fromStdString(ResolveOnDisk(path)));
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path);
        const QString relative = paths::Assets + '/' + page;
        out_.Write(relative, TextPage(Text(name), DecodeContentText(file.readAll())));
        return relative;
    }

    void WriteData(QJsonObject& data, const std::vector<QJsonObject>& entries,
                   std::uint16_t count) {
        // The entries of chunk k. For 600 pictures, chunk 0 holds pictures 1 to 256, chunk 1 holds
        // 257 to 512 and chunk 2 the last 88. The bound is `count` and not the size of `entries`,
        // which may have the prize at its end.
        const auto chunk = [&](int k) {
            QJsonArray pictures;
            for (int i = k * ChunkSize; i < std::min<int>(count, (k + 1) * ChunkSize); ++i)
                pictures.append(entries[static_cast<std::size_t>(i)]);
            return pictures;
        };
        data["pictures"] = chunk(0);
        out_.Write(paths::Assets + "/catalogue.js",
                   Script(QStringLiteral("Pixaro.catalogue"), data));
        // Chunk 0 is already in the catalogue script, so the files begin at 1: 256 pictures need
        // none, and 257 need pictures-1.js with a single entry.
        for (int k = 1; k * ChunkSize < count; ++k)
            out_.Write(paths::Assets + QStringLiteral("/pictures-%1.js").arg(k),
                       Script(QStringLiteral("Pixaro.pictures"), chunk(k), QString::number(k)));
    }

    void WritePage(const QJsonObject& first) {
        // Must run before Resource reads the first page file.
        RegisterPageResources();
        for (const QString& name : {QStringLiteral("pixaro.js"), QStringLiteral("pixaro.css")})
            out_.Write(paths::Assets + '/' + name, Resource(name));
        out_.Write(QStringLiteral("index.html"),
                   Resource(QStringLiteral("index.html"))
                       .replace("<!-- pixaro:preload -->", PreloadFor(first).toUtf8()));
    }

    // Picture 1's preview named in the page's head: the browser fetches it while the scripts
    // are still on their way.
    static QString PreloadFor(const QJsonObject& first) {
        // Empty when there is no first picture, when it failed to load or when its preview is
        // null. The marker in the page is then replaced by nothing.
        const QString extension = first["preview"].toString();
        if (extension.isEmpty()) return {};
        // Must match the names ExportPicture gives the previews; picture 1 has the key "1".
        const QString base = paths::Previews + "/1";
        return QStringLiteral(
                   "<link rel=\"preload\" as=\"image\" href=\"%1.%2\" "
                   "imagesrcset=\"%1.%2 1x, %1@2x.%2 2x\">")
            .arg(base, extension);
    }

    static QByteArray Resource(const QString& name) {
        QFile file(":/page/" + name);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("the page's " + name.toStdString() + " is missing");
        return file.readAll();
    }

    std::string folder_;
    FolderWriter out_;
    unsigned threads_;
};

}  // namespace

void ExportWebFolder(const std::string& content, const std::string& out,
                     const ExportOptions& options) {
    const QFileInfo target(QString::fromStdString(out));
    // exists() follows links and is false for one whose target is gone, so links are asked for
    // separately.
    if (target.exists() || target.isSymLink())
        throw std::runtime_error(out + " exists already; not replacing it");
    if (!QFileInfo(QString::fromStdString(content)).isDir())
        throw std::runtime_error("no content folder " + content);
    QDir parent = target.absoluteDir();
    // Lies in the target's own parent folder, so the final rename does not have to cross file
    // systems. For a target "site" and process 42 it is ".site.partial-42"; the process number
    // keeps exports running at the same time apart.
    const QString staging = parent.filePath(QStringLiteral(".%1.partial-%2")
                                                .arg(target.fileName())
                                                .arg(QCoreApplication::applicationPid()));
    if (!parent.mkpath(staging)) throw std::runtime_error("cannot create " + staging.toStdString());
    try {
        Exporter(content, staging, options.threads).Run();
        if (!parent.rename(staging, target.absoluteFilePath()))
            throw std::runtime_error("cannot rename " + staging.toStdString() + " to " + out);
    } catch (...) {
        QDir(staging).removeRecursively();
        throw;
    }
}

}  // namespace pixaro::web
