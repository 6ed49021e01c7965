#include "check/CatalogueCheck.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "base/Error.h"
#include "catalogue/ContentFolder.h"
#include "catalogue/FileIdentity.h"
#include "catalogue/FileSystem.h"
#include "catalogue/FitRect.h"
#include "catalogue/SlideShowSetting.h"
#include "catalogue/WindowDesign.h"
#include "check/ContentNames.h"
#include "check/FileSignature.h"
#include "picture/DecodeWarnings.h"
#include "picture/Picture.h"
#include "picture/SlideShowFile.h"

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
    std::optional<Fault> fault;  // set when the load, the first draw or the whole read failed
    std::string message;         // the viewer's error text
    std::vector<DecodeWarning> warnings;
    QImage cell;
};

std::string Describe(const Job& job) {
    if (job.number) return "picture " + std::to_string(*job.number);
    return "the " + job.role + " picture";
}

std::string NameOf(const std::string& path) { return std::string(FileNamePart(path)); }

// "/c/Bilder/1" -> "/c/Bilder/"
std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find_last_of(FolderSeparators) + 1);
}

std::string WithSeparator(std::string folder) {
    if (folder.empty() || FolderSeparators.find(folder.back()) == std::string_view::npos)
        folder += PathSeparator;
    return folder;
}

std::int64_t FileSize(const std::string& path) {
    const auto identity = IdentityOf(path);
    return identity ? identity->Size : 0;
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

// Loads and draws the picture as the preview does, timed, then reads what of the file the
// preview's decode left unread (a progressive JPEG's later scans), listening for damage.
Outcome Examine(const PictureFile& file, QSize cell) {
    Outcome outcome;
    const DecodeWarningListener listener;
    Picture picture;
    QImage preview(design::PreviewBoxWidth, design::PreviewBoxHeight, QImage::Format_RGB32);
    preview.fill(Qt::white);
    const auto start = std::chrono::steady_clock::now();
    try {
        picture.LoadFromFile(file);
        outcome.width = picture.Width();
        outcome.height = picture.Height();
        {
            QPainter painter(&preview);
            DrawCentred(picture, painter, preview.width(), preview.height());
        }
        outcome.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        picture.graphic()->ReadWhole();
    } catch (const std::exception& error) {
        const auto* own = dynamic_cast<const Error*>(&error);
        outcome.fault = own ? own->Reason() : Fault::Unspecified;
        outcome.message = WithFullStop(ErrorText(error));
    }
    outcome.warnings = listener.Warnings();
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

// The file's kind by its signature, when that is not the type its extension names: "; 4.JPG
// is a PNG picture, a type the viewer cannot show".
std::string WhatItIsInstead(const Job& job) {
    const auto kind = IdentifyFile(job.file.OnDisk);
    if (!kind || kind->type == job.file.Type) return {};
    std::string text = "; " + NameOf(job.file.Path) + " is " + kind->what;
    if (kind->empty) return text;
    if (!kind->type) return text + ", a type the viewer cannot show";
    const std::string path = job.file.Path;
    return text + ": name it " + NameOf(path.substr(0, path.size() - FileExtension(path).size())) +
           std::string(PictureTypes[*kind->type].Ext);
}

void AddFailureFinding(const Job& job, const Outcome& outcome, std::vector<Finding>& findings) {
    std::string kind = "damaged";
    std::string instead;
    if (*outcome.fault == Fault::CannotOpen) {
        kind = "unreadable";
    } else if (*outcome.fault == Fault::TooLarge) {
        kind = "too-large";
    } else {
        instead = WhatItIsInstead(job);
        if (*outcome.fault == Fault::NotThisType &&
            PictureTypes[*job.file.Type].Format == PictureFormat::Metafile)
            kind = "not-placeable";
        else if (!instead.empty())
            kind = "wrong-type";
    }
    findings.push_back({Severity::Error, kind, job.number, job.file.Path,
                        Describe(job) + " cannot be shown; the viewer reports \"" +
                            outcome.message + "\"" + instead});
}

// One finding for the damage the picture shows: data that ends early over corrupt data.
void AddDamageFinding(const Job& job, const Outcome& outcome, std::vector<Finding>& findings) {
    if (outcome.warnings.empty()) return;
    const bool endsEarly = std::any_of(
        outcome.warnings.begin(), outcome.warnings.end(),
        [](const DecodeWarning& w) { return w.kind == DecodeWarning::Kind::EndsEarly; });
    const auto wanted = endsEarly ? DecodeWarning::Kind::EndsEarly : DecodeWarning::Kind::Corrupt;
    std::string said;
    for (const DecodeWarning& warning : outcome.warnings)
        if (warning.kind == wanted) said += (said.empty() ? "" : "; ") + warning.text;
    findings.push_back({Severity::Error, endsEarly ? "truncated" : "corrupt", job.number,
                        job.file.Path,
                        Describe(job) +
                            (endsEarly ? " is cut short and shows only in part: "
                                       : " holds corrupt data and shows damaged: ") +
                            said});
}

// A picture shown at its natural size in a window of a fixed size: the background in the
// main window, the splash picture in the splash window.
void AddWindowSizeFinding(const Job& job, const Outcome& outcome, std::vector<Finding>& findings) {
    struct Window {
        const char* role;
        const char* kind;
        int width;
        int height;
    };
    static const Window Windows[] = {
        {"background", "background-size", design::StageWidth, design::StageHeight},
        {"splash", "splash-size", design::SplashWidth, design::SplashHeight}};
    for (const Window& window : Windows) {
        if (job.role != window.role) continue;
        if (outcome.width == window.width && outcome.height == window.height) return;
        std::string effect;
        if (outcome.width > window.width || outcome.height > window.height)
            effect =
                std::string("it is cropped at the ") +
                (outcome.width > window.width && outcome.height > window.height ? "right and bottom"
                 : outcome.width > window.width                                 ? "right"
                                                                                : "bottom");
        if (outcome.width < window.width || outcome.height < window.height)
            effect += (effect.empty() ? "" : " and ") + std::string("it does not cover the window");
        findings.push_back({Severity::Warning, window.kind, std::nullopt, job.file.Path,
                            "the " + job.role + " is " + std::to_string(outcome.width) + " × " +
                                std::to_string(outcome.height) + ", not " +
                                std::to_string(window.width) + " × " +
                                std::to_string(window.height) + ": " + effect});
    }
}

void AddOutcomeFindings(const Job& job, const Outcome& outcome, const Options& options,
                        std::vector<Finding>& findings) {
    AddDamageFinding(job, outcome, findings);
    if (outcome.fault) return AddFailureFinding(job, outcome, findings);
    const std::string subject = Describe(job);
    if (outcome.seconds > options.slowSeconds) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", outcome.seconds);
        findings.push_back({Severity::Warning, "slow", job.number, job.file.Path,
                            subject + " takes " + seconds + " s to load and draw here"});
    }
    AddWindowSizeFinding(job, outcome, findings);
}

}  // namespace

bool Report::HasError() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::Error; });
}

QSize CellSizeFor(std::size_t pictures) {
    // About 200 previews at full size; beyond that every cell shrinks alike.
    constexpr double Budget = 200.0 * design::PreviewBoxWidth * design::PreviewBoxHeight;
    const double scale =
        std::min(1.0, std::sqrt(Budget / (static_cast<double>(std::max<std::size_t>(pictures, 1)) *
                                          design::PreviewBoxWidth * design::PreviewBoxHeight)));
    return {std::max(1, static_cast<int>(design::PreviewBoxWidth * scale)),
            std::max(1, static_cast<int>(design::PreviewBoxHeight * scale))};
}

// A slide-show file whose first line is no usable length starts the stand's show at the default.
void CheckSlideShowFile(const std::string& root, std::vector<Finding>& findings) {
    const std::optional<SlideShowSetting> setting = ReadSlideShowFile(root);
    if (!setting || setting->Valid) return;
    findings.push_back({Severity::Warning, "slide-show", std::nullopt, SlideShowPath(root),
                        std::string(content::SlideShow) + " does not begin with a length from " +
                            std::to_string(ShortestSlide) + " to " + std::to_string(LongestSlide) +
                            " seconds: the slide show changes pictures every " +
                            std::to_string(DefaultSlide) + " seconds"});
}

Report CheckFolder(const std::string& folder, const Options& options) {
    // The viewer names its content by absolute paths; so does the report.
    const std::string root = WithSeparator(AbsolutePath(folder));
    if (KindAt(root) != PathKind::Folder) throw std::runtime_error(folder + " is not a folder");
    if (!ListFolder(root, [](std::string_view, ListedKind) {}))
        throw std::runtime_error(folder + " cannot be read");

    Report report;
    report.folder = root;
    report.pictures = CountPictures(root);
    if (report.pictures == 0)
        report.findings.push_back(
            {Severity::Error, "empty", std::nullopt, FolderOf(PictureBase(root, 1)),
             "there is no picture 1: the catalogue is empty" + EmptyCatalogueHint(root)});
    CheckNames(root, report.pictures, report.findings);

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

    CheckSlideShowFile(root, report.findings);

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
