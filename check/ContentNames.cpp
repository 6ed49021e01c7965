#include "check/ContentNames.h"

#include <algorithm>
#include <map>
#include <optional>

#include "catalogue/ContentFolder.h"
#include "catalogue/FileSystem.h"
#include "check/FileSignature.h"

namespace pixaro::check {

namespace {

// The content names as the viewer builds them, taken from the catalogue layer.
std::string FileNameOf(const std::string& path) { return std::string(FileNamePart(path)); }
const std::string CatalogueFolder(content::PictureFolder);
const std::string SplashName(content::Splash);
const std::string BackgroundName(content::Background);
const std::string PrizeName(content::Prize);

std::string StemOf(const std::string& name) {
    return name.substr(0, name.size() - FileExtension(name).size());
}

std::string AsList(const std::vector<std::string>& names, std::size_t most) {
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < most; ++i)
        list += (list.empty() ? "" : ", ") + names[i];
    if (names.size() > most) list += " and " + std::to_string(names.size() - most) + " more";
    return list;
}

// ".JPG, .GIF, .BMP and .WMF" with "and", "or" as asked
std::string ProbedExtensions(const std::string& conjunction) {
    std::string list;
    for (std::size_t type = 0; type < PictureTypes.size(); ++type)
        list += std::string(type == 0                         ? ""
                            : type + 1 == PictureTypes.size() ? " " + conjunction + " "
                                                              : ", ") +
                std::string(PictureTypes[type].Ext);
    return list;
}

// A content name as the viewer builds it, in one of the two folders.
struct ContentName {
    std::string built;  // the spelling the viewer asks for
    std::optional<std::uint16_t> number;
};

// The name the viewer builds for an entry of the program folder, if it builds one.
std::optional<ContentName> RootContentName(const std::string& name) {
    for (const std::string& fixed :
         {std::string(content::OrderForm), std::string(content::PrizeText),
          std::string(content::SlideShow), CatalogueFolder})
        if (EqualsIgnoringCase(name, fixed)) return ContentName{fixed, std::nullopt};
    const auto type = PictureTypeOf(name);
    if (!type) return std::nullopt;
    for (const std::string& base : {SplashName, BackgroundName})
        if (EqualsIgnoringCase(StemOf(name), base))
            return ContentName{base + std::string(PictureTypes[*type].Ext), std::nullopt};
    return std::nullopt;
}

// The name the viewer builds for an entry of "Bilder", if it builds one.
std::optional<ContentName> CatalogueContentName(const std::string& name) {
    if (const auto parsed = ParseCatalogueName(name))
        return ContentName{
            std::to_string(parsed->number) + std::string(PictureTypes[parsed->type].Ext),
            parsed->number};
    const auto type = PictureTypeOf(name);
    if (type && EqualsIgnoringCase(StemOf(name), PrizeName))
        return ContentName{PrizeName + std::string(PictureTypes[*type].Ext), std::nullopt};
    return std::nullopt;
}

// Case twins and entries that are no files, among the names the viewer would look up in
// one folder. `shownFolder` is the folder as the viewer spells it, `diskFolder` as found.
void CheckLookedUpNames(const std::string& shownFolder, const std::string& diskFolder,
                        std::optional<ContentName> (*contentName)(const std::string&),
                        std::vector<Finding>& findings) {
    std::map<std::string, std::vector<std::string>> byBuiltName;
    std::map<std::string, std::optional<std::uint16_t>> numbers;
    for (const std::string& name : Listing(diskFolder)) {
        const auto content = contentName(name);
        if (!content) continue;
        byBuiltName[content->built].push_back(name);
        numbers[content->built] = content->number;
        if (content->built == CatalogueFolder) continue;
        if (const std::string what = NotAFile(diskFolder + name); !what.empty())
            findings.push_back({Severity::Error, "not-a-file", content->number, shownFolder + name,
                                name + " is " + what + ", not a picture or text file"});
    }
    for (const auto& [built, names] : byBuiltName) {
        if (names.size() < 2) continue;
        const std::string winner = FileNameOf(ResolveOnDisk(diskFolder + built));
        findings.push_back(
            {Severity::Warning, "case-twin", numbers[built], shownFolder + built,
             AsList(names, names.size()) + " differ only in case; " + winner + " is used"});
    }
}

// What a name that the viewer never looks up was evidently meant as.
struct MeantAs {
    std::string subject;  // "picture 7", "the splash picture"
    std::string base;     // the name without extension the viewer builds: "7", "Splash"
    std::optional<std::uint16_t> number;
    bool inCatalogue = false;  // its place is "Bilder"
};

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A number with leading zeros or spaces around it, or a fixed base name spaced or with
// another extension. Text files are the order form's and the prize text's business.
std::optional<MeantAs> Meaning(const std::string& name) {
    if (EqualsIgnoringCase(FileExtension(name), ".txt")) return std::nullopt;
    const std::string stem = Trimmed(StemOf(name));
    if (stem.empty()) return std::nullopt;
    if (std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const auto first = stem.find_first_not_of('0');
        if (first == std::string::npos || stem.size() - first > 5) return std::nullopt;
        const unsigned long number = std::stoul(stem.substr(first));
        if (number > 0xFFFF) return std::nullopt;
        const auto n = static_cast<std::uint16_t>(number);
        return MeantAs{"picture " + std::to_string(n), std::to_string(n), n, true};
    }
    if (EqualsIgnoringCase(stem, SplashName))
        return MeantAs{"the splash picture", SplashName, std::nullopt, false};
    if (EqualsIgnoringCase(stem, BackgroundName))
        return MeantAs{"the background picture", BackgroundName, std::nullopt, false};
    if (EqualsIgnoringCase(stem, PrizeName))
        return MeantAs{"the prize picture", PrizeName, std::nullopt, true};
    return std::nullopt;
}

// Why the viewer never looks up `name` in the folder it lies in.
std::string WhyNeverShown(const std::string& name, const MeantAs& meant, bool inCatalogue) {
    if (meant.inCatalogue != inCatalogue)
        return meant.inCatalogue
                   ? "the viewer looks for it in " + CatalogueFolder
                   : "the viewer looks for it beside the program, not in " + CatalogueFolder;
    if (!PictureTypeOf(name)) return "the viewer tries only " + ProbedExtensions("and");
    const std::string stem = StemOf(name);
    if (stem.find(' ') != std::string::npos) return "its name has a space";
    return "the viewer writes its numbers without leading zeros";
}

// One finding for a file meant as content that the viewer never looks up, in the program
// folder or in "Bilder" (`inCatalogue`).
void CheckMeantAsContent(const std::string& root, bool inCatalogue, const std::string& name,
                         std::vector<Finding>& findings) {
    const auto meant = Meaning(name);
    if (!meant) return;
    const std::string diskFolder = inCatalogue ? CatalogueFolderOnDisk(root) : root;
    const bool lookedUp = meant->inCatalogue == inCatalogue && PictureTypeOf(name) &&
                          StemOf(name) == Trimmed(StemOf(name)) &&
                          (meant->number ? ParseCatalogueName(name).has_value()
                                         : EqualsIgnoringCase(StemOf(name), meant->base));
    if (lookedUp || !NotAFile(diskFolder + name).empty()) return;

    const std::string shownFolder = inCatalogue ? PictureFolderPath(root) : root;
    const std::string home = meant->inCatalogue ? PictureFolderPath(root) : root;
    // "rename it to 7.JPG", "move it to Bilder/7.JPG", "move it beside the program as Splash.JPG"
    const auto destination = [&](const std::string& verbless) {
        if (meant->inCatalogue == inCatalogue) return "rename it to " + verbless;
        if (meant->inCatalogue) return "move it to " + CatalogueFolder + PathSeparator + verbless;
        return "move it beside the program as " + verbless;
    };
    std::string message = name + " is never shown as " + meant->subject + ": " +
                          WhyNeverShown(name, *meant, inCatalogue);

    const PictureFile shown = FindPictureFile(home + meant->base);
    const auto kind = IdentifyFile(diskFolder + name);
    Severity severity = Severity::Error;
    if (shown.Exists()) {
        severity = Severity::Warning;
        message += "; " + meant->subject + " is " + FileNameOf(shown.Path) + " already";
    } else if (kind && kind->empty) {
        message += "; it is an empty file";
    } else if (kind && !kind->type) {
        message += "; it is " + kind->what + ", a type the viewer cannot show: convert it to " +
                   "JPEG and " + destination(meant->base + std::string(PictureTypes[0].Ext));
    } else {
        const auto type = kind ? kind->type : PictureTypeOf(name);
        message += "; " + destination(meant->base + (type ? std::string(PictureTypes[*type].Ext)
                                                          : " with the extension of its type (" +
                                                                ProbedExtensions("or") + ")"));
    }
    findings.push_back({severity, "misnamed", meant->number, shownFolder + name, message});
}

// Whether the program folder holds numbered pictures but no "Bilder": it is probably the
// catalogue folder itself, or its pictures were never put into one.
bool PicturesWithoutCatalogueFolder(const std::string& root) {
    if (!CatalogueFolderOnDisk(root).empty()) return false;
    const auto names = Listing(root);
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& name) { return ParseCatalogueName(name); });
}

// Files named for numbers the count never reaches, in one finding at the first missing number.
void CheckGap(const std::string& root, std::uint16_t count, std::vector<Finding>& findings) {
    const std::string disk = CatalogueFolderOnDisk(root);
    std::vector<std::pair<std::uint16_t, std::string>> beyond;
    for (const std::string& name : Listing(disk)) {
        const auto parsed = ParseCatalogueName(name);
        if (parsed && parsed->number > count + 1 && NotAFile(disk + name).empty())
            beyond.emplace_back(parsed->number, name);
    }
    if (beyond.empty()) return;
    std::sort(beyond.begin(), beyond.end());
    std::vector<std::string> names;
    for (const auto& entry : beyond) names.push_back(entry.second);
    const auto missing = static_cast<std::uint16_t>(count + 1);
    const std::string ending =
        count == 0 ? "the catalogue is empty" : "the catalogue ends at " + std::to_string(count);
    findings.push_back({Severity::Error, "gap", missing, PictureFolderPath(root),
                        "number " + std::to_string(missing) + " is missing, so " + ending + ": " +
                            AsList(names, 10) + (names.size() == 1 ? " is" : " are") +
                            " never shown"});
}

}  // namespace

std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    ListFolder(folder, [&names](std::string_view name, ListedKind) { names.emplace_back(name); });
    std::sort(names.begin(), names.end());
    return names;
}

std::string NotAFile(const std::string& path) {
    switch (KindAt(path)) {
        case PathKind::Nothing:
            return "a link that leads nowhere";
        case PathKind::File:
            return {};
        case PathKind::Folder:
            return "a folder";
        case PathKind::Fifo:
            return "a FIFO";
        case PathKind::Device:
            return "a device";
        case PathKind::Socket:
            return "a socket";
        case PathKind::Other:
            break;
    }
    return "not a regular file";
}

void CheckNames(const std::string& root, std::uint16_t count, std::vector<Finding>& findings) {
    const std::string catalogue = CatalogueFolderOnDisk(root);
    CheckLookedUpNames(root, root, RootContentName, findings);
    CheckLookedUpNames(PictureFolderPath(root), catalogue, CatalogueContentName, findings);
    // Without "Bilder" the pictures meant for it get one hint (EmptyCatalogueHint), not one
    // finding each.
    const bool hinted = PicturesWithoutCatalogueFolder(root);
    for (const std::string& name : Listing(root)) {
        const auto meant = Meaning(name);
        if (!hinted || !meant || !meant->inCatalogue)
            CheckMeantAsContent(root, false, name, findings);
    }
    for (const std::string& name : Listing(catalogue))
        CheckMeantAsContent(root, true, name, findings);
    CheckGap(root, count, findings);
}

std::string EmptyCatalogueHint(const std::string& root) {
    if (!PicturesWithoutCatalogueFolder(root)) return {};
    std::string folder = root.substr(0, root.size() - 1);
    if (EqualsIgnoringCase(FileNamePart(folder), CatalogueFolder))
        return "; this folder is itself a " + CatalogueFolder +
               " folder: check the folder above it, " +
               folder.substr(0, folder.find_last_of(FolderSeparators) + 1);
    return "; the numbered pictures lie beside the program: move them into a sub-folder " +
           CatalogueFolder;
}

}  // namespace pixaro::check
