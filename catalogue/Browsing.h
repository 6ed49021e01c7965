#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "catalogue/ContentFolder.h"
#include "catalogue/Numbering.h"

namespace pixaro {

// What the main window browses, without the window: the content folder's numbered pictures,
// the prize picture and the picture on show. It answers which file to show next; the window
// only loads and draws it.
class Browsing {
  public:
    enum class Step { First, Previous, Next, Last };
    // How showing a file ended.
    enum class Outcome { NotFound, Loaded, AlreadyOnShow };

    // `programFolder` ends in "/"; every content name is built from it.
    explicit Browsing(std::string programFolder);

    // The start-up probe: the prize picture, then the count; picture 1 becomes current.
    void FindContent();

    // Moves the current number by the step's rule and returns the file of the new number.
    PictureFile Go(Step step);
    // The list's selected row, -1 when none. No file when the row leads to the prize game:
    // number 0 reached through the list stands for the prize, not for a picture.
    std::optional<PictureFile> ChooseListRow(int row);
    // Makes `number` current without a rule, as a checker walking the catalogue does.
    PictureFile GoToNumber(std::uint16_t number);

    // The file of the current number, looked up now; absent when no picture type exists.
    PictureFile CurrentPicture() const;
    // The prize picture, looked up now; absent when there is none.
    PictureFile PrizePicture() const;
    std::string Counter() const;
    // The counter the prize game shows, whatever the current number.
    std::string PrizeCounter() const;

    // Shows `file`: an existing file not already on show goes to `load`, and becomes the
    // picture on show once `load` returns. Should `load` throw, the picture on show stays
    // what it was, so that showing the file again retries. A missing file forgets the
    // picture on show.
    Outcome Show(const PictureFile& file, const std::function<void(const PictureFile&)>& load);

    const std::string& Folder() const { return folder_; }
    const Numbering& Numbers() const { return numbers_; }
    // Empty when the content folder has no prize picture.
    const std::string& PrizePath() const { return prizePath_; }
    bool HasPrize() const { return !prizePath_.empty(); }
    // Empty when nothing is on show.
    const std::string& PathOnShow() const { return pathOnShow_; }

  private:
    std::string folder_;
    Numbering numbers_;
    std::string prizePath_;
    std::string pathOnShow_;
};

}  // namespace pixaro
