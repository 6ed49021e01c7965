#include "check/CatalogueCheck.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "base/Error.h"
#include "catalogue/ContentFolder.h"
#include "catalogue/FitRect.h"
#include "picture/Picture.h"

namespace pixaro::check {

namespace {

// A picture the viewer would load, and what it is for.
struct Job {
    std::string role;
    std::optional<std::uint16_t> number;
    PictureFile file;
    bool examine = true;  // false for what is no regular file, reported by its name already
};

struct Outcome {
    int width = 0;
    int height = 0;
    double seconds = 0;
    std::optional<Fault> fault;  // set when the load or the first draw failed
    std::string message;         // the viewer's error text
    QImage cell;
};

std::string Describe(const Job& job) {
    if (job.number) return "picture " + std::to_string(*job.number);
    return "the " + job.role + " picture";
}

std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What a name that should be a file is instead; empty for a regular file.
std::string NotAFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return "a link that leads nowhere";
    if (S_ISREG(info.st_mode)) return {};
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    return "not a regular file";
}

std::int64_t FileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}

// A content name as the viewer builds it, in one of the two folders.
struct ContentName {
    std::string built;  // the spelling the viewer asks for
    std::optional<std::uint16_t> number;
};

// The name the viewer builds for an entry of the program folder, if it builds one.
std::optional<ContentName> RootContentName(const std::string& name) {
    for (const std::string_view fixed :
         {content::OrderForm, content::PrizeText, content::PictureFolder})
        if (EqualsIgnoringCase(name, fixed)) return ContentName{std::string(fixed), std::nullopt};
    const auto type = PictureTypeOf(name);
    if (!type) return std::nullopt;
    const std::string stem = name.substr(0, name.size() - FileExtension(name).size());
    for (const std::string_view base : {content::Splash, content::Background})
        if (EqualsIgnoringCase(stem, base))
            return ContentName{std::string(base) + std::string(PictureTypes[*type].Ext),
                               std::nullopt};
    return std::nullopt;
}

// The name the viewer builds for an entry of the catalogue's folder, if it builds one.
std::optional<ContentName> CatalogueContentName(const std::string& name) {
    if (const auto parsed = ParseCatalogueName(name))
        return ContentName{
            std::to_string(parsed->number) + std::string(PictureTypes[parsed->type].Ext),
            parsed->number};
    const auto type = PictureTypeOf(name);
    const std::string stem = name.substr(0, name.size() - FileExtension(name).size());
    if (type && EqualsIgnoringCase(stem, content::Prize))
        return ContentName{std::string(content::Prize) + std::string(PictureTypes[*type].Ext),
                           std::nullopt};
    return std::nullopt;
}

// Case twins and entries that are no files, among the names the viewer would look up in
// one folder. `shownFolder` is the folder as the viewer spells it, `diskFolder` as found.
void CheckNames(const std::string& shownFolder, const std::string& diskFolder,
                std::optional<ContentName> (*contentName)(const std::string&),
                std::vector<Finding>& findings) {
    std::map<std::string, std::vector<std::string>> byBuiltName;
    std::map<std::string, std::optional<std::uint16_t>> numbers;
    for (const std::string& name : Listing(diskFolder)) {
        const auto content = contentName(name);
        if (!content) continue;
        byBuiltName[content->built].push_back(name);
        numbers[content->built] = content->number;
        if (content->built == content::PictureFolder) continue;
        if (const std::string what = NotAFile(diskFolder + name); !what.empty())
            findings.push_back({Severity::Error, "not-a-file", content->number, shownFolder + name,
                                name + " is " + what + ", not a picture or text file"});
    }
    for (const auto& [built, names] : byBuiltName) {
        if (names.size() < 2) continue;
        const std::string winner = NameOf(ResolveOnDisk(diskFolder + built));
        std::string list;
        for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
        findings.push_back({Severity::Warning, "case-twin", numbers[built], shownFolder + built,
                            list + " differ only in case; " + winner + " is used"});
    }
}

// Files named for numbers the count never reaches.
void CheckGap(const std::string& root, std::uint16_t count, std::vector<Finding>& findings) {
    const std::string disk = CatalogueFolderOnDisk(root);
    std::vector<std::pair<std::uint16_t, std::string>> beyond;
    for (const std::string& name : Listing(disk)) {
        const auto parsed = ParseCatalogueName(name);
        if (parsed && parsed->number > count + 1 && NotAFile(disk + name).empty())
            beyond.emplace_back(parsed->number, name);
    }
    std::sort(beyond.begin(), beyond.end());
    const std::string missing = std::to_string(count + 1);
    for (const auto& [number, name] : beyond)
        findings.push_back({Severity::Error, "gap", number, PictureFolderPath(root) + name,
                            name + " is never shown: the catalogue ends before number " + missing +
                                ", which is missing"});
}

// Other types present for the same base as the file the viewer picks.
void CheckShadowed(const std::string& base, const Job& job, std::vector<Finding>& findings) {
    std::string hidden;
    for (std::size_t type = 0; type < *job.file.Type; ++type) {
        const std::string candidate = base + std::string(PictureTypes[type].Ext);
        if (FileExists(candidate)) hidden += (hidden.empty() ? "" : ", ") + NameOf(candidate);
    }
    if (hidden.empty()) return;
    findings.push_back(
        {Severity::Warning, "shadowed", job.number, job.file.Path,
         NameOf(job.file.Path) + " is shown for " + Describe(job) + "; " + hidden + " never"});
}

Outcome Examine(const PictureFile& file, QSize cell) {
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    Picture picture;
    QImage preview(PreviewBoxWidth, PreviewBoxHeight, QImage::Format_RGB32);
    preview.fill(Qt::white);
    try {
        picture.LoadFromFile(file);
        outcome.width = picture.Width();
        outcome.height = picture.Height();
        QPainter painter(&preview);
        DrawCentred(picture, painter, preview.width(), preview.height());
    } catch (const std::exception& error) {
        const auto* own = dynamic_cast<const Error*>(&error);
        outcome.fault = own ? own->Reason() : Fault::Unspecified;
        outcome.message = WithFullStop(ErrorText(error));
    }
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (cell.isEmpty()) return outcome;
    if (cell == preview.size() || outcome.fault) {
        outcome.cell = cell == preview.size() ? preview : QImage(cell, QImage::Format_RGB32);
        if (cell != preview.size()) outcome.cell.fill(Qt::white);
        return outcome;
    }
    outcome.cell = QImage(cell, QImage::Format_RGB32);
    outcome.cell.fill(Qt::white);
    try {
        QPainter painter(&outcome.cell);
        DrawCentred(picture, painter, cell.width(), cell.height());
    } catch (const std::exception&) {
        // Drawn once already at the preview's size; a smaller cell shows what it got.
    }
    return outcome;
}

Outcome Unexamined(QSize cell) {
    Outcome outcome;
    outcome.fault = Fault::CannotOpen;
    outcome.cell = QImage(cell, QImage::Format_RGB32);
    outcome.cell.fill(Qt::white);
    return outcome;
}

// Examines every job on `threads` threads, reporting progress on the calling thread.
std::vector<Outcome> ExamineAll(const std::vector<Job>& jobs, QSize cell, const Options& options) {
    std::vector<Outcome> outcomes(jobs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto threads = std::min<std::size_t>(options.threads ? options.threads : cores,
                                               std::max<std::size_t>(jobs.size(), 1));
    {
        std::vector<std::jthread> workers;
        for (std::size_t t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (std::size_t i = next++; i < jobs.size(); i = next++) {
                    outcomes[i] = jobs[i].examine ? Examine(jobs[i].file, cell) : Unexamined(cell);
                    if (++done == jobs.size()) {
                        const std::lock_guard lock(mutex);
                        finished.notify_all();
                    }
                }
            });
        std::unique_lock lock(mutex);
        while (done < jobs.size()) {
            if (options.progress) options.progress(done, jobs.size());
            finished.wait_for(lock, std::chrono::milliseconds(100));
        }
    }
    if (options.progress) options.progress(jobs.size(), jobs.size());
    return outcomes;
}

void AddOutcomeFindings(const Job& job, const Outcome& outcome, const Options& options,
                        std::vector<Finding>& findings) {
    const std::string subject = Describe(job);
    if (outcome.fault) {
        std::string kind = "damaged";
        if (*outcome.fault == Fault::CannotOpen) kind = "unreadable";
        if (*outcome.fault == Fault::TooLarge) kind = "too-large";
        if (*outcome.fault == Fault::NotThisType &&
            PictureTypes[*job.file.Type].Format == PictureFormat::Metafile)
            kind = "not-placeable";
        findings.push_back(
            {Severity::Error, kind, job.number, job.file.Path,
             subject + " cannot be shown; the viewer reports \"" + outcome.message + "\""});
        return;
    }
    if (outcome.seconds > options.slowSeconds) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", outcome.seconds);
        findings.push_back({Severity::Warning, "slow", job.number, job.file.Path,
                            subject + " takes " + seconds + " s to load and draw here"});
    }
    if (job.role == "background" &&
        (outcome.width != StageWidth || outcome.height != StageHeight)) {
        const bool covers = outcome.width >= StageWidth && outcome.height >= StageHeight;
        findings.push_back({Severity::Warning, "background-size", std::nullopt, job.file.Path,
                            "the background is " + std::to_string(outcome.width) + " × " +
                                std::to_string(outcome.height) + ", not 640 × 480: " +
                                (covers ? "it is cropped" : "it does not cover the window")});
    }
}

}  // namespace

bool Report::HasError() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::Error; });
}

QSize CellSizeFor(std::size_t pictures) {
    // About 200 previews at full size; beyond that every cell shrinks alike.
    constexpr double Budget = 200.0 * PreviewBoxWidth * PreviewBoxHeight;
    const double scale =
        std::min(1.0, std::sqrt(Budget / (static_cast<double>(std::max<std::size_t>(pictures, 1)) *
                                          PreviewBoxWidth * PreviewBoxHeight)));
    return {std::max(1, static_cast<int>(PreviewBoxWidth * scale)),
            std::max(1, static_cast<int>(PreviewBoxHeight * scale))};
}

Report CheckFolder(const std::string& folder, const Options& options) {
    // The viewer names its content by absolute paths; so does the report.
    const std::string root =
        WithSlash(std::filesystem::absolute(folder).lexically_normal().string());
    struct stat info {};
    if (stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw std::runtime_error(folder + " is not a folder");
    if (const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(root.c_str()), closedir); !dir)
        throw std::runtime_error(folder + " cannot be read");

    Report report;
    report.folder = root;
    CheckNames(root, root, RootContentName, report.findings);
    CheckNames(PictureFolderPath(root), CatalogueFolderOnDisk(root), CatalogueContentName,
               report.findings);

    report.pictures = CountPictures(root);
    if (report.pictures == 0)
        report.findings.push_back({Severity::Error, "empty", std::nullopt, PictureFolderPath(root),
                                   "there is no picture 1: the catalogue is empty"});
    CheckGap(root, report.pictures, report.findings);

    const bool prizeText = FileExists(PrizeTextPath(root));
    std::vector<Job> jobs;
    const auto addJob = [&](std::string role, std::optional<std::uint16_t> number,
                            const std::string& base) {
        Job job{std::move(role), number, FindPictureFile(base)};
        if (!job.file.Exists()) return false;
        CheckShadowed(base, job, report.findings);
        job.examine = NotAFile(job.file.OnDisk).empty();
        jobs.push_back(std::move(job));
        return true;
    };
    addJob("splash", std::nullopt, SplashBase(root));
    addJob("background", std::nullopt, BackgroundBase(root));
    const bool prizePicture = addJob("prize", std::nullopt, PrizeBase(root));
    for (std::uint32_t number = 1; number <= report.pictures; ++number)
        addJob("picture", static_cast<std::uint16_t>(number),
               PictureBase(root, static_cast<std::uint16_t>(number)));

    if (prizePicture && !prizeText)
        report.findings.push_back(
            {Severity::Warning, "prize-text", std::nullopt, PrizeTextPath(root),
             "there is a prize picture but no " + std::string(content::PrizeText)});
    if (!prizePicture && prizeText)
        report.findings.push_back(
            {Severity::Warning, "prize-text", std::nullopt, PrizeTextPath(root),
             std::string(content::PrizeText) + " is never opened: there is no prize picture"});

    const QSize cell = options.cells ? CellSizeFor(report.pictures) : QSize();
    const std::vector<Outcome> outcomes = ExamineAll(jobs, cell, options);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[i];
        const Outcome& outcome = outcomes[i];
        if (job.examine) AddOutcomeFindings(job, outcome, options, report.findings);
        report.files.push_back({job.role, job.number, job.file.Path,
                                std::string(PictureTypes[*job.file.Type].Name),
                                FileSize(job.file.OnDisk), outcome.width, outcome.height,
                                outcome.seconds, !outcome.fault, outcome.cell});
    }
    if (FileExists(OrderFormPath(root))) {
        const std::string orderForm = ResolveOnDisk(OrderFormPath(root));
        report.files.push_back({"order form",
                                std::nullopt,
                                OrderFormPath(root),
                                "text",
                                FileSize(orderForm),
                                0,
                                0,
                                0,
                                NotAFile(orderForm).empty(),
                                {}});
    }
    return report;
}

}  // namespace pixaro::check
