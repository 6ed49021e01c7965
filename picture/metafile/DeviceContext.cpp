#include "picture/metafile/DeviceContext.h"

namespace pixaro::metafile {

Brush LogicalBrush(int style, const QColor& color, int hatch) {
    constexpr int LastHatch = 5, LastSolidHatch = 11;
    if (style == BsHatched && hatch > LastHatch && hatch <= LastSolidHatch)
        return Brush{BsSolid, color, 0, {}};
    return Brush{style, color, hatch, {}};
}

void ObjectTable::AddAtLowestFree(GdiObject object) {
    while (lowestFree_ < slots_.size() && slots_[lowestFree_]) ++lowestFree_;
    if (lowestFree_ >= MaxObjects) return;
    if (lowestFree_ == slots_.size()) slots_.emplace_back();
    slots_[lowestFree_++] = std::move(object);
}

void ObjectTable::Put(std::uint32_t index, GdiObject object) {
    if (index >= MaxObjects) return;
    if (index >= slots_.size()) slots_.resize(index + 1);
    slots_[index] = std::move(object);
}

const GdiObject* ObjectTable::Find(std::uint32_t index) const {
    if (index >= slots_.size() || !slots_[index]) return nullptr;
    return &*slots_[index];
}

void ObjectTable::Erase(std::uint32_t index) {
    if (index >= slots_.size()) return;
    slots_[index].reset();
    if (index < lowestFree_) lowestFree_ = index;
}

}  // namespace pixaro::metafile
