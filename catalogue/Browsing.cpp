/*
 * Keeps the current picture number and the path of the picture on show, and decides which file
 * comes next and whether it must be loaded. FindContent sets the count, prize path and starting
 * number that the moves work from. A move changes only the number and returns a file; the path on
 * show changes once that file goes to Show, or on Reload.
 */
#include "catalogue/Browsing.h"

#include <utility>

namespace pixaro {

Browsing::Browsing(std::string programFolder) : folder_(std::move(programFolder)) {}

void Browsing::FindContent() {
    prizePath_ = pixaro::PrizePicture(folder_).Path;
    numbers_.PictureCount = CountPictures(folder_);
    numbers_.CurrentNumber = 1;
}

PictureFile Browsing::Go(Step step) {
    switch (step) {
        case Step::First:
            numbers_.GoFirst();
            break;
        case Step::Previous:
            numbers_.GoPrevious();
            break;
        case Step::Next:
            numbers_.GoNext();
            break;
        case Step::Last:
            numbers_.GoLast();
            break;
    }
    return CurrentPicture();
}

std::optional<PictureFile> Browsing::ChooseListRow(int row) {
    numbers_.NumberForListIndex(row, HasPrize());
    // The number stays 0 after this return, so a later Go starts from 0.
    if (numbers_.CurrentNumber == 0) return std::nullopt;
    return CurrentPicture();
}

PictureFile Browsing::GoToNumber(std::uint16_t number) {
    numbers_.CurrentNumber = number;
    return CurrentPicture();
}

PictureFile Browsing::CurrentPicture() const {
    return NumberedPicture(folder_, numbers_.CurrentNumber);
}

PictureFile Browsing::PrizePicture() const { return PictureFileAt(prizePath_); }

std::string Browsing::Counter() const {
    return CounterText(numbers_.CurrentNumber, numbers_.PictureCount);
}

std::string Browsing::PrizeCounter() const { return CounterText(0, numbers_.PictureCount); }

Browsing::Outcome Browsing::Show(const PictureFile& file,
                                 const std::function<void(const PictureFile&)>& load) {
    if (!file.Exists()) {
        pathOnShow_.clear();
        return Outcome::NotFound;
    }
    // Compared as text, case included: the same picture under another spelling loads again.
    if (file.Path == pathOnShow_) return Outcome::AlreadyOnShow;
    LoadOnShow(file, load);
    return Outcome::Loaded;
}

void Browsing::Reload(const std::function<void(const PictureFile&)>& load) {
    // Skips Show's path comparison, so the same path loads again; the lookup happens before
    // LoadOnShow clears that path.
    LoadOnShow(PictureFileAt(pathOnShow_), load);
}

void Browsing::LoadOnShow(const PictureFile& file,
                          const std::function<void(const PictureFile&)>& load) {
    // Loading empties the preview first, so until it has succeeded nothing is on show.
    pathOnShow_.clear();
    // If this throws, the path stays empty and a later Show of the same file loads it instead of
    // returning AlreadyOnShow.
    load(file);
    pathOnShow_ = file.Path;
}

}  // namespace pixaro
