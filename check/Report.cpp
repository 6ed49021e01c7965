#include "check/Report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>

namespace pixaro::check {

namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

QJsonValue Number(const std::optional<std::uint16_t>& number) {
    return number ? QJsonValue(int{*number}) : QJsonValue(QJsonValue::Null);
}

const char* SeverityName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

std::string Format(const char* format, auto... values) {
    char text[64];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// "1 error", "2 warnings"
std::string Counted(std::ptrdiff_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string Subject(const FoundFile& file) {
    return file.number ? "picture " + std::to_string(*file.number) : file.role;
}

std::string Size(std::int64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    if (bytes < 1024 * 1024) return Format("%.1f KiB", static_cast<double>(bytes) / 1024);
    return Format("%.1f MiB", static_cast<double>(bytes) / (1024 * 1024));
}

// The path below the checked folder, which every path starts with.
std::string Relative(const Report& report, const std::string& path) {
    return path.rfind(report.folder, 0) == 0 ? path.substr(report.folder.size()) : path;
}

}  // namespace

QByteArray ReportJson(const Report& report) {
    QJsonArray findings;
    for (const Finding& finding : report.findings)
        findings.append(QJsonObject{{"severity", SeverityName(finding.severity)},
                                    {"kind", Text(finding.kind)},
                                    {"number", Number(finding.number)},
                                    {"path", Text(finding.path)},
                                    {"message", Text(finding.message)}});
    QJsonArray files;
    for (const FoundFile& file : report.files)
        files.append(QJsonObject{{"role", Text(file.role)},
                                 {"number", Number(file.number)},
                                 {"path", Text(file.path)},
                                 {"type", Text(file.type)},
                                 {"bytes", static_cast<double>(file.bytes)},
                                 {"width", file.width},
                                 {"height", file.height},
                                 {"seconds", file.seconds},
                                 {"shows", file.shows}});
    return QJsonDocument(QJsonObject{{"folder", Text(report.folder)},
                                     {"pictures", int{report.pictures}},
                                     {"findings", findings},
                                     {"files", files}})
        .toJson(QJsonDocument::Indented);
}

std::string ReportText(const Report& report) {
    std::string text = "Catalogue folder " + report.folder + "\n" +
                       std::to_string(report.pictures) + " numbered pictures\n\nFound:\n";
    for (const FoundFile& file : report.files) {
        text += Format("  %-14s ", Subject(file).c_str()) + Relative(report, file.path) + "  " +
                file.type;
        if (file.width || file.height)
            text += "  " + std::to_string(file.width) + " × " + std::to_string(file.height);
        text +=
            "  " + Size(file.bytes) + (file.shows || file.type == "text" ? "" : "  (fails)") + "\n";
    }
    const auto errors =
        std::count_if(report.findings.begin(), report.findings.end(),
                      [](const Finding& f) { return f.severity == Severity::Error; });
    const auto warnings = static_cast<std::ptrdiff_t>(report.findings.size()) - errors;
    // Two appends: GCC 12 warns falsely of overlap on a literal put before a temporary.
    text += '\n';
    text += Counted(errors, "error") + ", " + Counted(warnings, "warning") + "\n";
    for (const Severity severity : {Severity::Error, Severity::Warning})
        for (const Finding& finding : report.findings)
            if (finding.severity == severity)
                text += Format("  %-7s %-15s ", SeverityName(severity), finding.kind.c_str()) +
                        Relative(report, finding.path) + ": " + finding.message + "\n";
    return text;
}

}  // namespace pixaro::check
