// Paging ahead: while the user looks at a picture, the pictures around it are drawn on a
// worker, so that the next step only reads its file and shows what was drawn.
#include "ui/MainWindow.h"

namespace pixaro {

bool MainWindow::PreparedReady(const PictureFile& file) const {
    return PreviewAtHome() &&
           prepared_->Ready(file, PreviewHome.size(), ui_.preview->devicePixelRatioF());
}

std::optional<PreparedPicture> MainWindow::TakePrepared(const PictureFile& file) {
    if (!PreviewAtHome()) return std::nullopt;
    return prepared_->Take(file, PreviewHome.size(), ui_.preview->devicePixelRatioF());
}

void MainWindow::PrepareNeighbours() {
    const Numbering& numbers = browsing_.Numbers();
    const int current = numbers.CurrentNumber;
    const int direction = current < preparedAround_ ? -1 : 1;
    preparedAround_ = numbers.CurrentNumber;
    // Two ahead, one behind: a few preview surfaces, never whole pictures.
    std::vector<PictureFile> files;
    for (const int offset : {direction, 2 * direction, -direction}) {
        const int number = current + offset;
        if (number < 1 || number > numbers.PictureCount) continue;
        PictureFile file =
            FindPictureFile(PictureBase(browsing_.Folder(), static_cast<std::uint16_t>(number)));
        if (file.Exists()) files.push_back(std::move(file));
    }
    prepared_->Prepare(files, PreviewHome.size(), ui_.preview->devicePixelRatioF());
}

}  // namespace pixaro
