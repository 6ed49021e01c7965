// Paths beyond Windows' 260 characters: how the file system layer marks them, and the layer
// at work in a folder that deep. Prints each failure; the exit status is their number.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/platform/WideText.h"
#include "catalogue/ContentFolder.h"
#include "catalogue/FileIdentity.h"
#include "catalogue/FileSystem.h"

using namespace pixaro;

namespace {

int failures = 0;

void Expect(bool holds, const std::string& what) {
    if (holds) return;
    ++failures;
    std::printf("FAIL: %s\n", what.c_str());
}

// A path of `length` characters below C:\, in parts of 50.
std::string LongPath(std::size_t length) {
    std::string path = "C:";
    while (path.size() < length)
        path.append(1, '\\').append(std::min<std::size_t>(50, length - path.size()), 'a');
    return path;
}

void WidePathMarksFullyQualifiedPaths() {
    struct Case {
        std::string path;
        std::wstring expected;
    };
    const std::string deep = LongPath(300);
    const std::vector<Case> cases = {
        {"C:\\Bilder\\1.JPG", L"\\\\?\\C:\\Bilder\\1.JPG"},
        // The mark turns off Windows' tidying, so the helper tidies as Windows would.
        {"C:/Bilder/./Neu/../1.JPG", L"\\\\?\\C:\\Bilder\\1.JPG"},
        {"C:\\Bilder\\1.JPG. .", L"\\\\?\\C:\\Bilder\\1.JPG"},
        {"d:\\Bilder\\", L"\\\\?\\d:\\Bilder\\"},
        {"\\\\server\\share\\Bilder\\1.JPG", L"\\\\?\\UNC\\server\\share\\Bilder\\1.JPG"},
        {"//server/share/1.JPG", L"\\\\?\\UNC\\server\\share\\1.JPG"},
        {"C:\\Katalog für Győr\\1.JPG", L"\\\\?\\C:\\Katalog f\u00fcr Gy\u0151r\\1.JPG"},
        {deep, L"\\\\?\\" + WideText(deep)},
        // Marked already, a device, or not fully qualified: left as they are.
        {"\\\\?\\C:\\Bilder\\..\\1.JPG", L"\\\\?\\C:\\Bilder\\..\\1.JPG"},
        {"\\\\.\\COM1", L"\\\\.\\COM1"},
        {"Bilder\\1.JPG", L"Bilder\\1.JPG"},
        {"C:Bilder\\1.JPG", L"C:Bilder\\1.JPG"},
        {"\\Bilder\\1.JPG", L"\\Bilder\\1.JPG"},
        {"", L""},
    };
    for (const Case& c : cases)
        Expect(WidePath(c.path) == c.expected, "WidePath(\"" + c.path + "\") is \"" +
                                                   Utf8Text(WidePath(c.path)) + "\", not \"" +
                                                   Utf8Text(c.expected) + "\"");
}

// The temporary folder of this run, then `depth` folders of 50 characters below it; each
// made is added to `made`.
std::string MakeDeepFolder(std::size_t depth, std::vector<std::string>& made) {
    std::wstring temp(MAX_PATH + 1, L'\0');
    temp.resize(GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
    std::string folder =
        Utf8Text(temp) + "pixaro-long-paths-" + std::to_string(GetCurrentProcessId());
    for (std::size_t i = 0; i <= depth; ++i) {
        if (i > 0) folder += "\\" + std::string(49, static_cast<char>('a' + i)) + "\u00e4";
        Expect(CreateDirectoryW(WidePath(folder).c_str(), nullptr) != 0, "make " + folder);
        made.push_back(folder);
    }
    return folder + "\\";
}

void WriteNewFile(const std::string& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    Expect(file != INVALID_HANDLE_VALUE, "create " + path);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// A content folder deeper than 260 characters, as the catalogue reads one.
void CatalogueReadsADeepFolder() {
    std::vector<std::string> made;
    const std::string folder = MakeDeepFolder(6, made);
    Expect(folder.size() > 300, "the folder is " + std::to_string(folder.size()) + " long");
    Expect(KindAt(folder) == PathKind::Folder, "KindAt sees the deep folder");
    const std::string pictures = folder + "Bilder";
    CreateDirectoryW(WidePath(pictures).c_str(), nullptr);
    made.push_back(pictures);
    WriteNewFile(pictures + "\\1.JPG", "\xFF\xD8\xFF");
    WriteNewFile(pictures + "\\2.gif", "GIF89a");
    Expect(CatalogueFolderOnDisk(folder) == pictures + "\\", "the picture folder is found");
    Expect(CountPictures(folder) == 2, "both pictures are counted");
    Expect(FileExists(pictures + "\\2.GIF"), "2.gif answers to 2.GIF");
    Expect(AbsolutePath(pictures + "\\.\\..\\Bilder") == pictures, "AbsolutePath keeps the length");
    std::vector<std::string> listed;
    Expect(
        ListFolder(pictures, [&](std::string_view name, ListedKind) { listed.emplace_back(name); }),
        "the picture folder is listed");
    Expect(listed.size() == 2, "both files are listed");
    const auto identity = IdentityOf(pictures + "\\1.JPG");
    Expect(identity && identity->Size == 3, "the file's size is read");

    for (const char* name : {"\\1.JPG", "\\2.gif"}) DeleteFileW(WidePath(pictures + name).c_str());
    for (auto entry = made.rbegin(); entry != made.rend(); ++entry)
        RemoveDirectoryW(WidePath(*entry).c_str());
}

}  // namespace

int main() {
    WidePathMarksFullyQualifiedPaths();
    CatalogueReadsADeepFolder();
    std::printf("%d failures\n", failures);
    return failures;
}
